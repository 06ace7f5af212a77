// IProvideClassInfo of the coclass: its type information from the driver's own registered type library.

#include "com/driver/DorvexClassInfo.h"

#include "com/interfaces/DorvexLibrary.h"

#include <comlib/comlib.h>
#include <comrt/typeinfo.h>

#include <mutex>

namespace {

// The coclass's type information, loaded from the registered library once per process: later calls hand out the
// same object, so they work whatever becomes of the registration meanwhile. A failed load is tried again next time.
struct ClassInfoCache {
    std::mutex mutex;
    CComPtr<ITypeInfo> info;
};

ClassInfoCache& Cache()
{
    static ClassInfoCache cache;
    return cache;
}

HRESULT LoadFromRegistry(ITypeInfo** ppTI)
{
    ITypeLib* library = nullptr;
    HRESULT hr = LoadRegTypeLib(LIBID_DorvexLib, kDorvexLibMajorVersion, kDorvexLibMinorVersion, 0, &library);
    if (FAILED(hr))
        return hr;
    hr = library->GetTypeInfoOfGuid(CLSID_Dorvex, ppTI);
    library->Release();
    return hr;
}

} // namespace

HRESULT LoadDorvexClassInfo(ITypeInfo** ppTI)
{
    if (ppTI == nullptr)
        return E_POINTER;
    *ppTI = nullptr;
    ClassInfoCache& cache = Cache();
    const std::lock_guard lock(cache.mutex);
    if (!cache.info) {
        const HRESULT hr = LoadFromRegistry(&cache.info);
        if (FAILED(hr)) {
            cache.info.Release();
            return hr;
        }
    }
    *ppTI = cache.info;
    (*ppTI)->AddRef();
    return S_OK;
}
