#pragma once
// CDriverObject<T, pclsid>: joins the driver core to the COM object machinery (reference
// count and object lock, error-information support, class information). T is the driver
// class; it adds the COM map and interfaces, and the type information of its coclass, which
// lives in the driver's own type library. pclsid is the coclass that T stands for: the
// driver's own identity, never the core's.

#include "core/driver/Driver.h"

#include <comlib/comlib.h>
#include <comrt/com.h>
#include <comrt/typeinfo.h>

template <class T, const CLSID* pclsid>
class CDriverObject : public CDriver,
                      public CComObjectRootEx<CComMultiThreadModel>,
                      public ISupportErrorInfo,
                      public IProvideClassInfo2,
                      public CComCoClass<T, pclsid> {
public:
    // The driver core's life-cycle steps, not the object root's empty ones.
    using CDriver::FinalConstruct;
    using CDriver::FinalRelease;

    // Every interface of the driver object reports through error information.
    HRESULT InterfaceSupportsErrorInfo(REFIID riid) override
    {
        IUnknown* unknown = nullptr;
        if (FAILED(static_cast<T*>(this)->QueryMapInterface(riid, reinterpret_cast<void**>(&unknown))))
            return S_FALSE;
        unknown->Release();
        return S_OK;
    }

    // The core has no type library: the driver class answers with its coclass's type information.
    HRESULT GetClassInfo(ITypeInfo** ppTI) override
    {
        if (ppTI == nullptr)
            return E_POINTER;
        *ppTI = nullptr;
        return TYPE_E_LIBNOTREGISTERED;
    }

    // The coclass has no outgoing interface.
    HRESULT GetGUID(DWORD dwGuidKind, GUID* pGUID) override
    {
        if (pGUID == nullptr)
            return E_POINTER;
        *pGUID = GUID_NULL;
        return dwGuidKind == GUIDKIND_DEFAULT_SOURCE_DISP_IID ? E_FAIL : E_INVALIDARG;
    }
};
