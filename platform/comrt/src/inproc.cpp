// CoCreateInstance's fallback after the run-time class table: the runtime's own classes, then the in-process
// servers named by the class registry.
#include <comrt/catinfo.h>
#include <comrt/com.h>
#include <comrt/git.h>
#include <comrt/inproc.h>
#include <comrt/registry.h>
#include <comrt/trusted_library.h>

#include "inproc_builtin.h"
#include "inproc_failure.h"
#include "module_symbols.h"
#include "registry_class_fallback.h"

#include <cstring>
#include <dlfcn.h>
#include <map>
#include <mutex>
#include <unistd.h>
#include <vector>

namespace {

// Class object of a process-wide instance.
class SingletonFactory : public IClassFactory {
public:
    explicit SingletonFactory(IUnknown* (*instance)()) : instance_(instance) {}
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IClassFactory) {
            *ppv = static_cast<IClassFactory*>(this);
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        return instance_()->QueryInterface(riid, ppv);
    }
    HRESULT LockServer(BOOL) override { return S_OK; }

private:
    IUnknown* (*instance_)();
};

IClassFactory* BuiltinFactory(REFCLSID clsid)
{
    // Never destroyed: creation may still be asked for from static destructors.
    static auto* categories = new SingletonFactory(&ComRtCategoryManager);
    static auto* git = new SingletonFactory(&ComRtGlobalInterfaceTable);
    if (clsid == CLSID_StdComponentCategoriesMgr)
        return categories;
    if (clsid == CLSID_StdGlobalInterfaceTable)
        return git;
    return nullptr;
}

// A server library loaded through the registry. `busy` counts calls into it in progress, during which it is not
// unloaded.
struct Library {
    void* handle = nullptr;
    LPFNGETCLASSOBJECT getClassObject = nullptr;
    LPFNCANUNLOADNOW canUnloadNow = nullptr;
    int busy = 0;
};

std::mutex g_librariesMutex;
std::map<std::string, Library>& Libraries()
{
    static auto* libraries = new std::map<std::string, Library>; // outlives every static destructor
    return *libraries;
}

// Loads the library at `path` once and marks it busy; the caller calls Unbusy when done with its functions.
HRESULT Acquire(REFCLSID clsid, const std::string& path, Library& out)
{
    {
        std::lock_guard<std::mutex> lock(g_librariesMutex);
        auto it = Libraries().find(path);
        if (it != Libraries().end()) {
            ++it->second.busy;
            out = it->second;
            return S_OK;
        }
    }
    // Its code would run in this process: only a library that no other user could have put there or could replace,
    // and that makes the loader load nothing another user could, is loaded. It is loaded by the path that was
    // checked, every link resolved; each step of it belongs to root or to this user, so no one else can change what
    // it names. (Not through the descriptor: the loader would take /proc/self/fd as the library's $ORIGIN and miss
    // what its run path names.)
    ComRtTrustedFile file = ComRtOpenTrustedLibrary(path);
    if (file.outcome == ComRtTrustedFile::Refused)
        return ComRtServerUntrusted(clsid, path, file.refusal);
    if (file.outcome != ComRtTrustedFile::Opened)
        return ComRtServerNotLoaded(clsid, path,
                                    file.outcome == ComRtTrustedFile::NotRegular
                                        ? "it is no regular file"
                                        : std::string(std::strerror(file.error)));
    // Loading runs the library's constructors, which may call back into the runtime: no lock held here.
    void* handle = ::dlopen(file.path.c_str(), RTLD_NOW | RTLD_LOCAL);
    ::close(file.fd);
    if (!handle) {
        const char* reason = ::dlerror();
        return ComRtServerNotLoaded(clsid, path, reason ? reason : "");
    }
    auto get = reinterpret_cast<LPFNGETCLASSOBJECT>(ComRtOwnSymbol(handle, "DllGetClassObject"));
    auto can = reinterpret_cast<LPFNCANUNLOADNOW>(ComRtOwnSymbol(handle, "DllCanUnloadNow"));
    if (!get) {
        ::dlclose(handle);
        return ComRtServerWithoutClassObjects(clsid, path);
    }
    bool duplicate = false;
    {
        std::lock_guard<std::mutex> lock(g_librariesMutex);
        auto [it, inserted] = Libraries().try_emplace(path, Library{handle, get, can, 0});
        duplicate = !inserted;
        ++it->second.busy;
        out = it->second;
    }
    if (duplicate)
        ::dlclose(handle); // another thread loaded it meanwhile; drop our extra reference
    return S_OK;
}

void Unbusy(const std::string& path)
{
    std::lock_guard<std::mutex> lock(g_librariesMutex);
    auto it = Libraries().find(path);
    if (it != Libraries().end())
        --it->second.busy;
}

HRESULT ServerPath(REFCLSID clsid, std::string& path)
{
    LONG s = ComRtRegGetString(HKEY_CLASSES_ROOT, ComRtClsidKey(clsid) + "\\InprocServer32", "", path);
    if (s == ERROR_FILE_NOT_FOUND || s == ERROR_INVALID_DATA || (s == ERROR_SUCCESS && path.empty()))
        return ComRtClassNotRegistered(clsid);
    if (s != ERROR_SUCCESS)
        return REGDB_E_READREGDB; // the registry described what stood in the way
    return S_OK;
}

} // namespace

HRESULT ComRtCheckServerLibrary(const std::string& path)
{
    const ComRtTrustedFile file = ComRtOpenTrustedLibrary(path);
    if (file.fd >= 0)
        ::close(file.fd);
    const std::string subject = "The library '" + path + "' is not registered";
    switch (file.outcome) {
    case ComRtTrustedFile::Opened:
        return S_OK;
    case ComRtTrustedFile::Refused:
        return ComRtLibraryUntrusted(subject, file.refusal);
    case ComRtTrustedFile::NotRegular:
        return ComRtLibraryNotFound(subject, "it is no regular file");
    case ComRtTrustedFile::Failed:
        break;
    }
    return ComRtLibraryNotFound(subject, std::string("it could not be opened (") + std::strerror(file.error) + ")");
}

std::string ComRtClsidKey(REFCLSID clsid)
{
    return "CLSID\\" + GuidToString(clsid);
}

HRESULT ComRtGetRegisteredClassObject(const CLSID& clsid, const IID& riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (IClassFactory* builtin = BuiltinFactory(clsid))
        return builtin->QueryInterface(riid, ppv);

    std::string path;
    if (HRESULT hr = ServerPath(clsid, path); FAILED(hr))
        return hr;
    Library lib;
    if (HRESULT hr = Acquire(clsid, path, lib); FAILED(hr))
        return hr;
    HRESULT hr = lib.getClassObject(clsid, riid, ppv);
    Unbusy(path);
    if (FAILED(hr) && ppv)
        *ppv = nullptr;
    return hr;
}

void CoFreeUnusedLibraries()
{
    // Ask outside the lock (a library may call the runtime); the busy mark keeps each asked library loaded.
    std::vector<std::pair<std::string, LPFNCANUNLOADNOW>> candidates;
    {
        std::lock_guard<std::mutex> lock(g_librariesMutex);
        for (auto& [path, lib] : Libraries()) {
            if (lib.busy == 0 && lib.canUnloadNow) {
                ++lib.busy;
                candidates.emplace_back(path, lib.canUnloadNow);
            }
        }
    }
    std::vector<bool> answers;
    for (auto& [path, can] : candidates)
        answers.push_back(can() == S_OK);

    std::vector<void*> unload;
    {
        std::lock_guard<std::mutex> lock(g_librariesMutex);
        for (std::size_t i = 0; i < candidates.size(); ++i) {
            auto it = Libraries().find(candidates[i].first);
            if (it == Libraries().end())
                continue;
            // A caller that took the library while we asked keeps it.
            if (--it->second.busy == 0 && answers[i]) {
                unload.push_back(it->second.handle);
                Libraries().erase(it);
            }
        }
    }
    for (void* handle : unload)
        ::dlclose(handle);
}

void CoFreeUnusedLibrariesEx(DWORD, DWORD)
{
    CoFreeUnusedLibraries();
}

HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* lplpszProgID)
{
    if (!lplpszProgID)
        return E_INVALIDARG;
    *lplpszProgID = nullptr;
    std::string progId;
    LONG s = ComRtRegGetString(HKEY_CLASSES_ROOT, ComRtClsidKey(clsid) + "\\ProgID", "", progId);
    if (s == ERROR_FILE_NOT_FOUND || s == ERROR_INVALID_DATA || (s == ERROR_SUCCESS && progId.empty()))
        return REGDB_E_CLASSNOTREG;
    if (s != ERROR_SUCCESS)
        return REGDB_E_READREGDB;
    std::u16string wide = WidenLatin1(progId);
    auto* out = static_cast<LPOLESTR>(CoTaskMemAlloc((wide.size() + 1) * sizeof(OLECHAR)));
    if (!out)
        return E_OUTOFMEMORY;
    std::memcpy(out, wide.c_str(), (wide.size() + 1) * sizeof(OLECHAR));
    *lplpszProgID = out;
    return S_OK;
}

HRESULT CLSIDFromProgID(LPCOLESTR lpszProgID, LPCLSID lpclsid)
{
    if (!lpszProgID || !lpclsid)
        return E_INVALIDARG;
    *lpclsid = GUID_NULL;
    std::string progId = NarrowFromOleStr(lpszProgID);
    // A ProgID is one key name; a separator would let it reach other keys of HKCR.
    if (progId.empty() || progId.find('\\') != std::string::npos)
        return CO_E_CLASSSTRING;
    std::string text;
    LONG s = ComRtRegGetString(HKEY_CLASSES_ROOT, progId + "\\CLSID", "", text);
    if (s == ERROR_FILE_NOT_FOUND || s == ERROR_INVALID_DATA)
        return ComRtProgIdNotRegistered(progId);
    if (s != ERROR_SUCCESS)
        return REGDB_E_READREGDB; // the registry described what stood in the way
    GUID clsid;
    if (!GuidFromString(text, clsid))
        return ComRtProgIdWithoutClass(progId, text);
    *lpclsid = clsid;
    return S_OK;
}
