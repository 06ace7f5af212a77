#include "core/config/ConfigStoreAccess.h"

#include <iviconfig/server.h>

// The store's class registers itself when its library is loaded; this reference
// keeps that library loaded with every program that reads the store.
[[maybe_unused]] static HRESULT (*const kConfigServerLink)() = &IviConfigServerRegister;

HRESULT OpenConfigStore(IIviConfigStore** store)
{
    if (!store)
        return E_POINTER;
    if (*store) {
        (*store)->Release();
        *store = nullptr;
    }
    // In-process server, in-process handler, local server, remote server.
    constexpr DWORD kClassContext = 0x17;
    CComPtr<IUnknown> unknown;
    // An in-process object is running once created, so there is no separate run step.
    if (FAILED(CoCreateInstance(CLSID_IviConfigStore, nullptr, kClassContext, IID_IUnknown,
                                reinterpret_cast<void**>(&unknown.p))) ||
        !unknown || FAILED(unknown->QueryInterface(IID_IIviConfigStore, reinterpret_cast<void**>(store)))) {
        *store = nullptr;
        return E_POINTER;
    }
    CComBSTR location;
    HRESULT hr = (*store)->get_ProcessDefaultLocation(&location);
    if (FAILED(hr))
        return hr;
    if (location.Length() == 0) {
        location.Empty();
        hr = (*store)->get_MasterLocation(&location);
        if (FAILED(hr))
            return hr;
    }
    return (*store)->Deserialize(location);
}

HRESULT FindDriverSession(IIviConfigStore* store, LPCOLESTR name, IIviDriverSession** session)
{
    if (!store || !name || !session)
        return E_INVALIDARG;
    if (*session) {
        (*session)->Release();
        *session = nullptr;
    }
    try {
        const CComBSTR sessionName(name);
        if (FAILED(store->GetDriverSession(sessionName, session)) && *session) {
            (*session)->Release();
            *session = nullptr;
        }
    } catch (...) {
        *session = nullptr; // allocation failure: no session found
    }
    return S_OK;
}

CComPtr<IIviSoftwareModule> FindSoftwareModule(IIviConfigStore* store, BSTR moduleName)
{
    CComPtr<IIviSoftwareModule> module;
    if (!store)
        return module;
    CComPtr<IIviSoftwareModuleCollection> modules;
    if (FAILED(store->get_SoftwareModules(&modules)) || !modules)
        return module;
    VARIANT index;
    VariantInit(&index);
    index.vt = VT_BSTR;
    index.bstrVal = moduleName; // borrowed: not cleared
    if (FAILED(modules->get_Item(index, &module)))
        module.Release();
    return module;
}
