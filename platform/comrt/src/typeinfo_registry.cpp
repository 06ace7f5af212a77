// Loading type libraries from modules and the TypeLib registry entries.
#include <comrt/com.h>
#include <comrt/registry.h>
#include <comrt/trusted_library.h>
#include <comrt/typeinfo.h>

#include "inproc_failure.h"
#include "module_symbols.h"

#include <cstdio>
#include <dlfcn.h>
#include <map>
#include <mutex>
#include <unistd.h>

#ifndef TYPE_E_REGISTRYACCESS
// Loads type libraries from shared modules and keeps their entries under the TypeLib registry key.
// LoadRegTypeLib asks QueryPathOfRegTypeLib for a path, has the file checked, and passes the
// resulting path to LoadTypeLib, which opens the module and wraps its exported table through
// ComRtCreateTypeLib. Registration runs through Register and Unregister, where machine and user
// differ only in the root key passed in. Both directions rely on the same key layout: hexadecimal
// major.minor, then a language, then win64.
#define TYPE_E_REGISTRYACCESS COMRT_HR(0x8002801C)
#endif

namespace {

std::string Hex(unsigned v)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%x", v);
    return buf;
}

// Version numbers in key names are hexadecimal without leading zeros, so 1.10 is stored as 1.a.
std::string VersionKey(WORD major, WORD minor)
{
    return Hex(major) + "." + Hex(minor);
}

// Takes one to four digits of either case, so the result fits a WORD: 1f gives 1, then 1 * 16 + 15
// = 31. On failure out may hold a partial value.
bool ParseHex(std::string_view s, unsigned& out)
{
    if (s.empty() || s.size() > 4)
        return false;
    out = 0;
    for (char c : s) {
        int d = (c >= '0' && c <= '9')   ? c - '0'
                : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                         : -1;
        if (d < 0)
            return false;
        out = out * 16 + static_cast<unsigned>(d);
    }
    return true;
}

// The version key under TypeLib\{libid} that serves (major, minor): the same major and the highest minor at least
// the one asked.
bool FindVersion(const std::string& libKey, WORD major, WORD minor, std::string& out)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, libKey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    // Below any real minor, so that a minor of 0 can match. Asked for 1.1 with keys 1.0, 1.2, 1.a
    // and 2.0, the loop takes 1.2 and then 1.a, whose minor is 10.
    int best = -1;
    char name[64];
    for (DWORD i = 0;; ++i) {
        DWORD len = sizeof name;
        LONG s = RegEnumKeyExA(key, i, name, &len, nullptr, nullptr, nullptr, nullptr);
        // A name that overflows the buffer is too long for a version key, so it is skipped rather
        // than ending the enumeration.
        if (s == ERROR_MORE_DATA)
            continue;
        if (s != ERROR_SUCCESS)
            break;
        std::string_view v(name, len);
        auto dot = v.find('.');
        unsigned ma = 0, mi = 0;
        if (dot == std::string_view::npos || !ParseHex(v.substr(0, dot), ma) || !ParseHex(v.substr(dot + 1), mi))
            continue;
        if (ma == major && mi >= minor && static_cast<int>(mi) > best) {
            best = static_cast<int>(mi);
            out.assign(v);
        }
    }
    RegCloseKey(key);
    return best >= 0;
}

// Held while a module is opened and its table fetched, so a module's initialisers must not call
// LoadTypeLib themselves. ComRtCreateTypeLib takes g_libsMutex under it, never the other way
// round.
std::mutex g_loadMutex;

HRESULT Register(HKEY classes, ITypeLib* ptlib, LPCOLESTR szFullPath, LPCOLESTR szHelpDir)
{
    if (!ptlib || !szFullPath)
        return E_INVALIDARG;
    TLIBATTR* attr = nullptr;
    if (HRESULT hr = ptlib->GetLibAttr(&attr); FAILED(hr))
        return hr;
    GUID libid = attr->guid;
    std::string version = VersionKey(attr->wMajorVerNum, attr->wMinorVerNum);
    WORD flags = attr->wLibFlags;
    ptlib->ReleaseTLibAttr(attr);

    BSTR name = nullptr, doc = nullptr;
    ptlib->GetDocumentation(-1, &name, &doc, nullptr, nullptr);
    std::string title = NarrowFromBstr(doc).empty() ? NarrowFromBstr(name) : NarrowFromBstr(doc);
    SysFreeString(name);
    SysFreeString(doc);

    std::string path = NarrowFromOleStr(szFullPath);
    // Defaults to the module's directory with its slash: /opt/a/b.so gives /opt/a/. Without a
    // slash rfind returns npos, npos + 1 wraps to 0 and the result is empty.
    std::string helpDir = szHelpDir ? NarrowFromOleStr(szHelpDir) : path.substr(0, path.rfind('/') + 1);
    std::string base = "Software\\Classes\\TypeLib\\" + GuidToString(libid) + "\\" + version;
    LONG s = ComRtRegSetString(classes, base, "", title);
    // Written under language 0 whatever lcid the library reports; QueryPathOfRegTypeLib falls back
    // to that key for every language. The first failed write skips the rest, and values already
    // written stay.
    if (s == ERROR_SUCCESS)
        s = ComRtRegSetString(classes, base + "\\0\\win64", "", path);
    if (s == ERROR_SUCCESS)
        s = ComRtRegSetString(classes, base + "\\FLAGS", "", std::to_string(flags));
    if (s == ERROR_SUCCESS)
        s = ComRtRegSetString(classes, base + "\\HELPDIR", "", helpDir);
    return s == ERROR_SUCCESS ? S_OK : TYPE_E_REGISTRYACCESS;
}

HRESULT Unregister(HKEY classes, REFGUID libID, WORD major, WORD minor)
{
    std::string libKey = "Software\\Classes\\TypeLib\\" + GuidToString(libID);
    LONG s = RegDeleteTreeA(classes, (libKey + "\\" + VersionKey(major, minor)).c_str());
    if (s != ERROR_SUCCESS)
        return TYPE_E_REGISTRYACCESS;
    HKEY key = nullptr;
    if (RegOpenKeyExA(classes, libKey.c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS) {
        char name[64];
        DWORD len = sizeof name;
        // One subkey is enough to keep the libid key. Any result except ERROR_NO_MORE_ITEMS counts
        // as another version, so an enumeration error deletes nothing more.
        bool others = RegEnumKeyExA(key, 0, name, &len, nullptr, nullptr, nullptr, nullptr) != ERROR_NO_MORE_ITEMS;
        RegCloseKey(key);
        if (!others)
            RegDeleteTreeA(classes, libKey.c_str());
    }
    return S_OK;
}

} // namespace

HRESULT LoadTypeLib(LPCOLESTR szFile, ITypeLib** pptlib)
{
    if (!szFile || !pptlib)
        return E_INVALIDARG;
    *pptlib = nullptr;
    std::string path = NarrowFromOleStr(szFile);
    std::lock_guard<std::mutex> lock(g_loadMutex);
    // The module stays loaded for the life of the process: the library object points into its table.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return TYPE_E_CANTLOADLIBRARY;
    using Export = const TypeLibDesc* (*)();
    auto fn = reinterpret_cast<Export>(ComRtOwnSymbol(handle, "ComRtTypeLibrary"));
    const TypeLibDesc* desc = fn ? fn() : nullptr;
    // Without the export or with a null table there is nothing to wrap, so no library object
    // points into the module and it can be closed again.
    if (!desc) {
        ::dlclose(handle);
        return TYPE_E_UNSUPFORMAT;
    }
    return ComRtCreateTypeLib(*desc, pptlib);
}

HRESULT QueryPathOfRegTypeLib(REFGUID guid, USHORT wMaj, USHORT wMin, LCID lcid, BSTR* lpbstrPathName)
{
    if (!lpbstrPathName)
        return E_INVALIDARG;
    *lpbstrPathName = nullptr;
    std::string libKey = "TypeLib\\" + GuidToString(guid);
    std::string version;
    if (!FindVersion(libKey, wMaj, wMin, version))
        return TYPE_E_LIBNOTREGISTERED;
    std::string path;
    bool found = false;
    // The asked language first, then the neutral entry: lcid 1033 tries 409 and then 0. An empty
    // path counts as missing.
    for (const std::string& lang : {Hex(lcid), std::string("0")}) {
        if (ComRtRegGetString(HKEY_CLASSES_ROOT, libKey + "\\" + version + "\\" + lang + "\\win64", "", path) ==
                ERROR_SUCCESS &&
            !path.empty()) {
            found = true;
            break;
        }
    }
    if (!found)
        return TYPE_E_LIBNOTREGISTERED;
    *lpbstrPathName = SysAllocStringFromNarrow(path);
    return *lpbstrPathName ? S_OK : E_OUTOFMEMORY;
}

HRESULT LoadRegTypeLib(REFGUID rguid, WORD wVerMajor, WORD wVerMinor, LCID lcid, ITypeLib** pptlib)
{
    if (!pptlib)
        return E_INVALIDARG;
    *pptlib = nullptr;
    BSTR path = nullptr;
    if (HRESULT hr = QueryPathOfRegTypeLib(rguid, wVerMajor, wVerMinor, lcid, &path); FAILED(hr))
        return hr;
    // The module is loaded into this process: only one that no other user could have put there or could replace.
    const std::string registered = NarrowFromOleStr(path);
    SysFreeString(path);
    const ComRtTrustedFile file = ComRtOpenTrustedLibrary(registered);
    if (file.fd >= 0)
        ::close(file.fd);
    // A refusal carries a message with the registered path and the reason, while any other outcome
    // short of Opened is reported as a plain load failure.
    if (file.outcome == ComRtTrustedFile::Refused)
        return ComRtLibraryUntrusted("The type library '" + registered + "' that is registered for " +
                                         GuidToString(rguid) + " is not loaded",
                                     file.refusal);
    if (file.outcome != ComRtTrustedFile::Opened)
        return TYPE_E_CANTLOADLIBRARY;
    const std::u16string checked = WidenLatin1(file.path);
    return LoadTypeLib(checked.c_str(), pptlib);
}

HRESULT RegisterTypeLib(ITypeLib* ptlib, LPCOLESTR szFullPath, LPCOLESTR szHelpDir)
{
    return Register(HKEY_LOCAL_MACHINE, ptlib, szFullPath, szHelpDir);
}

HRESULT RegisterTypeLibForUser(ITypeLib* ptlib, OLECHAR* szFullPath, OLECHAR* szHelpDir)
{
    return Register(HKEY_CURRENT_USER, ptlib, szFullPath, szHelpDir);
}

// The language and system kind are ignored: the whole version key goes, with every language
// beneath it.
HRESULT UnRegisterTypeLib(REFGUID libID, WORD wVerMajor, WORD wVerMinor, LCID, SYSKIND)
{
    return Unregister(HKEY_LOCAL_MACHINE, libID, wVerMajor, wVerMinor);
}

HRESULT UnRegisterTypeLibForUser(REFGUID libID, WORD wMajorVerNum, WORD wMinorVerNum, LCID, SYSKIND)
{
    return Unregister(HKEY_CURRENT_USER, libID, wMajorVerNum, wMinorVerNum);
}
