// Class factories, CComCoClass and error-information helpers.
#pragma once

#include <comlib/objects.h>

#include <string_view>

// The class object of a coclass: creates instances through the coclass's creator, with aggregation when the
// creator supports it (an outer object may ask for IUnknown only).
class CComClassFactory : public IClassFactory, public CComObjectRootEx<CComGlobalsThreadModel> {
public:
    typedef HRESULT (*_ATL_CREATORFUNC)(void* pv, REFIID riid, void** ppv);

    BEGIN_COM_MAP(CComClassFactory)
    COM_INTERFACE_ENTRY(IClassFactory)
    END_COM_MAP()

    HRESULT CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppvObj) override
    {
        if (!ppvObj)
            return E_POINTER;
        *ppvObj = nullptr;
        if (pUnkOuter && !IsEqualIID(riid, IID_IUnknown))
            return CLASS_E_NOAGGREGATION;
        if (!m_pfnCreateInstance)
            return E_UNEXPECTED;
        return m_pfnCreateInstance(pUnkOuter, riid, ppvObj);
    }
    HRESULT LockServer(BOOL fLock) override
    {
        if (fLock)
            _pAtlModule->Lock();
        else
            _pAtlModule->Unlock();
        return S_OK;
    }
    // The creator arrives through the creator's pv (see CComCoClass::GetClassObject).
    void SetVoid(void* pv) { m_pfnCreateInstance = reinterpret_cast<_ATL_CREATORFUNC>(pv); }

    _ATL_CREATORFUNC m_pfnCreateInstance = nullptr;
};

#define DECLARE_CLASSFACTORY() \
public:                        \
    typedef CComCreator<CComObjectNoLock<CComClassFactory>> _ClassFactoryCreatorClass;

// Sets the thread's error object: description, interface, help; returns hRes (DISP_E_EXCEPTION when hRes is 0).
inline HRESULT AtlSetErrorInfo(const CLSID& clsid, LPCOLESTR lpszDesc, DWORD dwHelpID, LPCOLESTR lpszHelpFile,
                               const IID& iid, HRESULT hRes) noexcept
{
    (void)clsid;
    if (hRes == 0)
        hRes = DISP_E_EXCEPTION;
    ICreateErrorInfo* pCreate = nullptr;
    if (SUCCEEDED(CreateErrorInfo(&pCreate)) && pCreate) {
        pCreate->SetGUID(iid);
        pCreate->SetDescription(const_cast<LPOLESTR>(lpszDesc));
        if (lpszHelpFile) {
            pCreate->SetHelpFile(const_cast<LPOLESTR>(lpszHelpFile));
            pCreate->SetHelpContext(dwHelpID);
        }
        IErrorInfo* pInfo = nullptr;
        if (SUCCEEDED(pCreate->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&pInfo))) && pInfo) {
            SetErrorInfo(0, pInfo);
            pInfo->Release();
        }
        pCreate->Release();
    }
    return hRes;
}
inline HRESULT AtlReportError(const CLSID& clsid, LPCOLESTR lpszDesc, const IID& iid = GUID_NULL,
                              HRESULT hRes = 0) noexcept
{
    return AtlSetErrorInfo(clsid, lpszDesc, 0, nullptr, iid, hRes);
}
inline HRESULT AtlReportError(const CLSID& clsid, LPCSTR lpszDesc, const IID& iid = GUID_NULL, HRESULT hRes = 0)
{
    std::u16string wide = WidenLatin1(lpszDesc ? std::string_view(lpszDesc) : std::string_view());
    return AtlSetErrorInfo(clsid, wide.c_str(), 0, nullptr, iid, hRes);
}

// Base of a creatable class: its CLSID, class factory and creator (aggregatable by default).
template <class T, const CLSID* pclsid = &CLSID_NULL>
class CComCoClass {
public:
    DECLARE_CLASSFACTORY()
    DECLARE_AGGREGATABLE(T)

    static const CLSID& GetObjectCLSID() { return *pclsid; }

    // The class object (IClassFactory) for this coclass, as DllGetClassObject hands it out.
    static HRESULT GetClassObject(REFIID riid, void** ppv) noexcept
    {
        return T::_ClassFactoryCreatorClass::CreateInstance(reinterpret_cast<void*>(&T::_CreatorClass::CreateInstance),
                                                            riid, ppv);
    }
    template <class Q>
    static HRESULT CreateInstance(IUnknown* punkOuter, Q** pp) noexcept
    {
        return T::_CreatorClass::CreateInstance(punkOuter, uuidof<Q>(), reinterpret_cast<void**>(pp));
    }
    template <class Q>
    static HRESULT CreateInstance(Q** pp) noexcept
    {
        return T::_CreatorClass::CreateInstance(nullptr, uuidof<Q>(), reinterpret_cast<void**>(pp));
    }

    static HRESULT Error(LPCOLESTR lpszDesc, const IID& iid = GUID_NULL, HRESULT hRes = 0) noexcept
    {
        return AtlReportError(GetObjectCLSID(), lpszDesc, iid, hRes);
    }
    static HRESULT Error(LPCSTR lpszDesc, const IID& iid = GUID_NULL, HRESULT hRes = 0)
    {
        return AtlReportError(GetObjectCLSID(), lpszDesc, iid, hRes);
    }
};

// ISupportErrorInfo for an object with one interface that reports errors.
template <const IID* piid>
class ISupportErrorInfoImpl : public ISupportErrorInfo {
public:
    HRESULT InterfaceSupportsErrorInfo(REFIID riid) override { return IsEqualIID(riid, *piid) ? S_OK : S_FALSE; }
};
