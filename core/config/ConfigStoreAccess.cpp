/*
 * Opens the configuration store through COM and looks up driver sessions and software modules in
 * it by name. A caller opens the store first and passes the resulting pointer to the two finders.
 * When a store call fails, DiscardStoreError clears the thread's error object, so that a later,
 * unrelated error report does not pick up the store's text.
 */
#include "core/config/ConfigStoreAccess.h"

#include <iviconfig/server.h>

// The store's class registers itself when its library is loaded; this reference
// keeps that library loaded with every program that reads the store.
__attribute__((used)) static HRESULT (*const kConfigServerLink)() = &IviConfigServerRegister;

std::string DiscardStoreError()
{
    // GetErrorInfo hands over the thread's error object and clears it, so a second call in a row
    // returns an empty string.
    CComPtr<IErrorInfo> info;
    if (GetErrorInfo(0, &info) != S_OK || !info)
        return {};
    CComBSTR description;
    info->GetDescription(&description);
    return NarrowFromBstr(description);
}

namespace {

HRESULT LoadStore(IIviConfigStore* store)
{
    CComBSTR location;
    HRESULT hr = store->get_ProcessDefaultLocation(&location);
    if (FAILED(hr))
        return hr;
    if (location.Length() == 0) {
        // A length of zero can still be an allocated empty string, so it is freed before the
        // getter overwrites the pointer.
        location.Empty();
        hr = store->get_MasterLocation(&location);
        if (FAILED(hr))
            return hr;
    }
    return store->Deserialize(location);
}

} // namespace

HRESULT OpenConfigStore(IIviConfigStore** store, std::string* problem)
{
    if (!store)
        return E_POINTER;
    // On entry *store must be null or a reference the caller owns; an uninitialized pointer would
    // be released here.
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
        const std::string description = DiscardStoreError();
        if (problem)
            *problem = description.empty() ? "The IVI Configuration Store could not be created." : description;
        return E_POINTER;
    }
    // The empty bad_alloc handler below leaves this value standing, so running out of memory
    // during the load returns E_OUTOFMEMORY.
    HRESULT hr = E_OUTOFMEMORY;
    try {
        hr = LoadStore(*store);
    } catch (const std::bad_alloc&) {
    }
    if (FAILED(hr)) {
        const std::string description = DiscardStoreError();
        if (problem)
            *problem = description;
    }
    return hr;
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
        // Any failure counts as not found and the result stays S_OK, so callers must test *session
        // and not the HRESULT.
        if (FAILED(store->GetDriverSession(sessionName, session))) {
            DiscardStoreError();
            if (*session) {
                (*session)->Release();
                *session = nullptr;
            }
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
    if (FAILED(store->get_SoftwareModules(&modules)) || !modules) {
        DiscardStoreError();
        return module;
    }
    VARIANT index;
    VariantInit(&index);
    index.vt = VT_BSTR;
    index.bstrVal = moduleName; // borrowed: not cleared
    if (FAILED(modules->get_Item(index, &module))) {
        DiscardStoreError();
        module.Release();
    }
    return module;
}
