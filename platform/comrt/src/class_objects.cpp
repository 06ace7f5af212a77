// Class objects: the run-time table (CoRegisterClassObject), then the class registry; object creation on top.
#include "registry_class_fallback.h"

#include <comrt/com_api.h>

#include <mutex>
#include <vector>

namespace {

struct Registration {
    DWORD cookie;
    CLSID clsid;
    IUnknown* object;
    DWORD context;
};

struct ClassTable {
    std::mutex mutex;
    std::vector<Registration> entries;
    DWORD nextCookie = 1;
};

ClassTable& Table()
{
    static ClassTable* table = new ClassTable; // never destroyed: registrations may be revoked during exit
    return *table;
}

// The most recent registration of the class for the context, with a reference for the caller.
IUnknown* FindRegistered(REFCLSID rclsid, DWORD context)
{
    ClassTable& t = Table();
    std::lock_guard lock(t.mutex);
    for (auto it = t.entries.rbegin(); it != t.entries.rend(); ++it) {
        if (it->clsid == rclsid && (it->context & context)) {
            it->object->AddRef();
            return it->object;
        }
    }
    return nullptr;
}

} // namespace

__attribute__((weak)) HRESULT ComRtGetRegisteredClassObject(const CLSID&, const IID&, void** ppv)
{
    if (ppv)
        *ppv = nullptr;
    return REGDB_E_CLASSNOTREG;
}

HRESULT CoRegisterClassObject(REFCLSID rclsid, LPUNKNOWN pUnk, DWORD dwClsContext, DWORD flags, LPDWORD lpdwRegister)
{
    (void)flags; // in-process: every registration serves any number of creations
    if (!pUnk || !lpdwRegister)
        return E_INVALIDARG;
    *lpdwRegister = 0;
    ClassTable& t = Table();
    std::lock_guard lock(t.mutex);
    if (t.nextCookie == 0)
        return E_OUTOFMEMORY; // every cookie has been used; they are never handed out twice
    const DWORD cookie = t.nextCookie++;
    t.entries.push_back({cookie, rclsid, pUnk, dwClsContext ? dwClsContext : DWORD(CLSCTX_INPROC_SERVER)});
    pUnk->AddRef();
    *lpdwRegister = cookie;
    return S_OK;
}

HRESULT CoRevokeClassObject(DWORD dwRegister)
{
    IUnknown* object = nullptr;
    {
        ClassTable& t = Table();
        std::lock_guard lock(t.mutex);
        for (auto it = t.entries.begin(); it != t.entries.end(); ++it) {
            if (it->cookie == dwRegister) {
                object = it->object;
                t.entries.erase(it);
                break;
            }
        }
    }
    if (!object)
        return CO_E_OBJNOTREG;
    object->Release(); // outside the lock: the release may register or revoke in turn
    return S_OK;
}

HRESULT CoGetClassObject(REFCLSID rclsid, DWORD dwClsContext, LPVOID pvReserved, REFIID riid, LPVOID* ppv)
{
    (void)pvReserved;
    if (!ppv)
        return E_INVALIDARG;
    *ppv = nullptr;
    if (IUnknown* object = FindRegistered(rclsid, dwClsContext)) {
        HRESULT hr = object->QueryInterface(riid, ppv);
        object->Release();
        return hr;
    }
    if (dwClsContext & (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER))
        return ComRtGetRegisteredClassObject(rclsid, riid, ppv);
    return REGDB_E_CLASSNOTREG;
}

HRESULT CoCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter, DWORD dwClsContext, REFIID riid, LPVOID* ppv)
{
    if (!ppv)
        return E_INVALIDARG;
    *ppv = nullptr;
    // An outer object can only receive the inner object's own IUnknown.
    if (pUnkOuter && !IsEqualIID(riid, IID_IUnknown))
        return CLASS_E_NOAGGREGATION;
    IClassFactory* factory = nullptr;
    HRESULT hr = CoGetClassObject(rclsid, dwClsContext, nullptr, IID_IClassFactory, reinterpret_cast<void**>(&factory));
    if (FAILED(hr))
        return hr;
    hr = factory->CreateInstance(pUnkOuter, riid, ppv);
    factory->Release();
    return hr;
}
