// Component categories: the standard component categories manager with ICatInformation and ICatRegister, over
// HKCR\CLSID\{clsid}\Implemented Categories\{catid} (and Required Categories), and the GUID enumerator.
#pragma once

#include <comrt/guid.h>
#include <comrt/unknown.h>

#include <string>

// COM enumerator of GUIDs. Next returns S_OK when it filled all celt entries and S_FALSE with a shorter (possibly
// empty) final batch; *pceltFetched tells how many. pceltFetched may be null only when celt is 1.
struct IEnumGUID : IUnknown {
    static constexpr IID iid = MakeGuid("{0002E000-0000-0000-C000-000000000046}");
    virtual HRESULT Next(ULONG celt, GUID* rgelt, ULONG* pceltFetched) = 0;
    virtual HRESULT Skip(ULONG celt) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumGUID** ppenum) = 0;
};
typedef IEnumGUID IEnumCLSID;
typedef IEnumGUID IEnumCATID;
inline constexpr const IID& IID_IEnumGUID = IEnumGUID::iid;
inline constexpr const IID& IID_IEnumCLSID = IEnumGUID::iid;
inline constexpr const IID& IID_IEnumCATID = IEnumGUID::iid;

struct CATEGORYINFO {
    CATID catid;
    LCID lcid;
    OLECHAR szDescription[128];
};
typedef CATEGORYINFO* LPCATEGORYINFO;
struct IEnumCATEGORYINFO; // category listing is not offered (EnumCategories gives E_NOTIMPL)

// Class-category queries. EnumClassesOfCategories lists the registered classes that implement at least one of the
// rgcatidImpl categories and require only categories among rgcatidReq; a count of (ULONG)-1 drops that condition.
// The list is taken when the enumerator is created. IsClassOfCategories answers S_OK/S_FALSE by the same rule.
// EnumCategories and GetCategoryDesc return E_NOTIMPL.
struct ICatInformation : IUnknown {
    static constexpr IID iid = MakeGuid("{0002E013-0000-0000-C000-000000000046}");
    virtual HRESULT EnumCategories(LCID lcid, IEnumCATEGORYINFO** ppenumCategoryInfo) = 0;
    virtual HRESULT GetCategoryDesc(REFCATID rcatid, LCID lcid, LPOLESTR* pszDesc) = 0;
    virtual HRESULT EnumClassesOfCategories(ULONG cImplemented, const CATID rgcatidImpl[], ULONG cRequired,
                                            const CATID rgcatidReq[], IEnumGUID** ppenumClsid) = 0;
    virtual HRESULT IsClassOfCategories(REFCLSID rclsid, ULONG cImplemented, const CATID rgcatidImpl[], ULONG cRequired,
                                        const CATID rgcatidReq[]) = 0;
    virtual HRESULT EnumImplCategoriesOfClass(REFCLSID rclsid, IEnumGUID** ppenumCatid) = 0;
    virtual HRESULT EnumReqCategoriesOfClass(REFCLSID rclsid, IEnumGUID** ppenumCatid) = 0;
};
inline constexpr const IID& IID_ICatInformation = ICatInformation::iid;

// Category registration. RegisterCategories stores each description under
// HKCR\Component Categories\{catid}\<lcid in hex>; the class functions add or remove the category keys of a class.
struct ICatRegister : IUnknown {
    static constexpr IID iid = MakeGuid("{0002E012-0000-0000-C000-000000000046}");
    virtual HRESULT RegisterCategories(ULONG cCategories, CATEGORYINFO rgCategoryInfo[]) = 0;
    virtual HRESULT UnRegisterCategories(ULONG cCategories, CATID rgcatid[]) = 0;
    virtual HRESULT RegisterClassImplCategories(REFCLSID rclsid, ULONG cCategories, CATID rgcatid[]) = 0;
    virtual HRESULT UnRegisterClassImplCategories(REFCLSID rclsid, ULONG cCategories, CATID rgcatid[]) = 0;
    virtual HRESULT RegisterClassReqCategories(REFCLSID rclsid, ULONG cCategories, CATID rgcatid[]) = 0;
    virtual HRESULT UnRegisterClassReqCategories(REFCLSID rclsid, ULONG cCategories, CATID rgcatid[]) = 0;
};
inline constexpr const IID& IID_ICatRegister = ICatRegister::iid;

// The standard component categories manager; creatable with CoCreateInstance (one object per process).
inline constexpr CLSID CLSID_StdComponentCategoriesMgr = MakeGuid("{0002E005-0000-0000-C000-000000000046}");

// Plain forms of ICatRegister's class functions, for registration code and tests.
HRESULT ComRtRegisterClassImplCategories(REFCLSID clsid, ULONG count, const CATID* catids);
HRESULT ComRtUnRegisterClassImplCategories(REFCLSID clsid, ULONG count, const CATID* catids);
