// IProvideClassInfo of the coclass: its type information from the driver's own registered type library.

#include "com/driver/DorvexClassInfo.h"

#include "com/interfaces/DorvexLibrary.h"

#include <comrt/typeinfo.h>

HRESULT LoadDorvexClassInfo(ITypeInfo** ppTI)
{
    if (ppTI == nullptr)
        return E_POINTER;
    *ppTI = nullptr;
    ITypeLib* library = nullptr;
    HRESULT hr = LoadRegTypeLib(LIBID_DorvexLib, kDorvexLibMajorVersion, kDorvexLibMinorVersion, 0, &library);
    if (FAILED(hr))
        return hr;
    hr = library->GetTypeInfoOfGuid(CLSID_Dorvex, ppTI);
    library->Release();
    return hr;
}
