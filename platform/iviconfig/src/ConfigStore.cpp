// The store object, its class factory and the class registration with the COM runtime.

#include "StoreLocations.h"
#include "StoreObjects.h"
#include "StoreXmlReader.h"

#include <iviconfig/object.h>
#include <iviconfig/server.h>

#include <mutex>
#include <type_traits>

namespace iviconfig {
namespace {

// Leaves a description of the failure on the calling thread.
HRESULT Fail(HRESULT hr, const std::string& description)
{
    // Best effort: when no error object can be made, the HRESULT still goes back to the caller
    // without a description.
    CComPtr<ICreateErrorInfo> create;
    if (SUCCEEDED(CreateErrorInfo(&create))) {
        CComBSTR text(description.c_str());
        CComBSTR source("IviConfigServer");
        create->SetGUID(IID_IIviConfigStore);
        create->SetDescription(text);
        create->SetSource(source);
        CComQIPtr<IErrorInfo> info(create);
        // Replaces whatever error the thread held. The thread keeps its own reference, so the
        // smart pointers may release theirs afterwards.
        SetErrorInfo(0, info);
    }
    return hr;
}

BSTR WidePath(const std::string& path)
{
    return SysAllocStringFromNarrow(path);
}

// Holds the loaded file as one immutable StoreData behind a shared pointer. Deserialize swaps in a
// new one, while readers copy the pointer through Data() and work on that snapshot, so a reload
// during a call does not change what the call sees.
class CConfigStoreObject final : public CObject<IIviConfigStore> {
public:
    HRESULT get_ProcessDefaultLocation(BSTR* location) override { return Location(ProcessDefaultLocation(), location); }
    HRESULT get_MasterLocation(BSTR* location) override { return Location(MasterLocation(), location); }

    HRESULT Deserialize(BSTR location) override
    {
        const std::string path = NarrowFromBstr(location);
        if (path.empty())
            return Fail(E_INVALIDARG, "No IVI Configuration Store file was named.");
        try {
            // Reading and parsing finish before the lock is taken, so readers do not wait for file
            // access, and an exception from the reader leaves m_data as it was.
            auto data = std::make_shared<const StoreData>(ReadStoreFile(path));
            std::lock_guard lock(m_mutex);
            m_data = std::move(data);
            return S_OK;
        } catch (const StoreFileError& error) {
            // NotFound becomes 0x80070002 and Untrusted 0x80070005; any other cause counts as a
            // malformed file, 0x8007000B.
            const DWORD code = error.Cause() == StoreFileError::NotFound    ? ERROR_FILE_NOT_FOUND
                               : error.Cause() == StoreFileError::Untrusted ? ERROR_ACCESS_DENIED
                                                                           : ERROR_BAD_FORMAT;
            return Fail(HRESULT_FROM_WIN32(code), std::string("IVI Configuration Store: ") + error.what());
        } catch (const std::bad_alloc&) {
            return Fail(E_OUTOFMEMORY, "IVI Configuration Store: out of memory while reading " + path);
        }
    }

    HRESULT GetDriverSession(BSTR name, IIviDriverSession** session) override
    {
        if (!session)
            return E_POINTER;
        *session = nullptr;
        // The session found below points into this snapshot, so the local pointer has to outlive
        // its use and is passed on together with it.
        const StorePtr data = Data();
        const DriverSessionData* found = data->FindDriverSession(std::u16string(BstrView(name)));
        if (!found)
            return Fail(E_INVALIDARG,
                        "The IVI Configuration Store has no driver session '" + NarrowFromBstr(name) + "'.");
        return CreateDriverSessionObject(data, *found, session);
    }

    HRESULT get_DriverSessions(IIviDriverSessionCollection** sessions) override
    {
        return CreateDriverSessionCollection(Data(), sessions);
    }
    HRESULT get_SoftwareModules(IIviSoftwareModuleCollection** modules) override
    {
        return CreateSoftwareModuleCollection(Data(), modules);
    }
    HRESULT get_HardwareAssets(IIviHardwareAssetCollection** assets) override
    {
        return CreateHardwareAssetCollection(Data(), assets);
    }

private:
    static HRESULT Location(const std::string& path, BSTR* out)
    {
        if (!out)
            return E_POINTER;
        *out = WidePath(path);
        // Null is read as a failed allocation. An unset location is no failure: it arrives here as
        // an empty path.
        return *out ? S_OK : E_OUTOFMEMORY;
    }

    StorePtr Data()
    {
        std::lock_guard lock(m_mutex);
        return m_data;
    }

    std::mutex m_mutex;
    // Starts as an empty store rather than null, so Data() can be dereferenced before the first
    // Deserialize; until then GetDriverSession answers E_INVALIDARG.
    StorePtr m_data = std::make_shared<const StoreData>();
};

class CConfigStoreFactory final : public CObject<IClassFactory> {
public:
    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        IIviConfigStore* store = nullptr;
        // The nothrow new covers only the memory of the object itself. The make_shared that
        // initialises m_data can still throw, and an exception must not cross the COM boundary.
        try {
            const HRESULT created = CreateObject<CConfigStoreObject>(&store);
            if (FAILED(created))
                return created;
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
        // On success the caller's new reference outlives the Release below; on failure the count
        // falls from 1 to 0 and the store is destroyed.
        const HRESULT hr = store->QueryInterface(riid, ppv);
        store->Release();
        return hr;
    }
    HRESULT LockServer(BOOL) override { return S_OK; }
};

// A cookie of 0 means not registered. Register and revoke test and change it under the mutex, so a
// repeated call returns S_OK without doing the work twice.
struct Registration {
    std::mutex mutex;
    DWORD cookie = 0;
};

// Constant-initialised and trivially destroyed: usable from the unload hook whatever the order of destructors, and
// nothing on the heap that would be lost when the library is unloaded.
static_assert(std::is_trivially_destructible_v<Registration>);
constinit Registration theRegistration;

Registration& TheRegistration()
{
    return theRegistration;
}

} // namespace
} // namespace iviconfig

using namespace iviconfig;

HRESULT IviConfigServerRegister()
{
    Registration& registration = TheRegistration();
    std::lock_guard lock(registration.mutex);
    if (registration.cookie != 0)
        return S_OK;
    IClassFactory* factory = nullptr;
    HRESULT hr = CreateObject<CConfigStoreFactory>(&factory);
    if (FAILED(hr))
        return hr;
    hr = CoRegisterClassObject(CLSID_IviConfigStore, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                               &registration.cookie);
    // The runtime holds its own reference after a successful registration. Without this Release
    // the factory would outlive its revocation; after a failed one, this destroys it.
    factory->Release();
    return hr;
}

HRESULT IviConfigServerRevoke()
{
    Registration& registration = TheRegistration();
    std::lock_guard lock(registration.mutex);
    if (registration.cookie == 0)
        return S_OK;
    const HRESULT hr = CoRevokeClassObject(registration.cookie);
    // Cleared whatever the runtime answered, so a later IviConfigServerRegister registers anew.
    registration.cookie = 0;
    return hr;
}

namespace {
// The store is available as soon as the library is loaded, and gone before its code is unloaded.
__attribute__((constructor)) void RegisterAtLoad()
{
    // A failure is not reported at load time; an explicit call tries again while the cookie is
    // still 0.
    IviConfigServerRegister();
}
__attribute__((destructor)) void RevokeAtUnload()
{
    IviConfigServerRevoke();
}
} // namespace
