// The global interface table: one per process, creatable with CoCreateInstance(CLSID_StdGlobalInterfaceTable).
//
// RegisterInterfaceInGlobal keeps a reference to the pointer and hands out a cookie that is never handed out again
// in this process; GetInterfaceFromGlobal answers QueryInterface on the kept pointer (the caller receives its own
// reference); RevokeInterfaceFromGlobal drops the kept reference (E_INVALIDARG for a cookie that is not live).
// References are released outside the table's lock, so an object's destructor may use the table.
#pragma once

#include <comrt/guid.h>
#include <comrt/unknown.h>

struct IGlobalInterfaceTable : IUnknown {
    static constexpr IID iid = MakeGuid("{00000146-0000-0000-C000-000000000046}");
    virtual HRESULT RegisterInterfaceInGlobal(IUnknown* pUnk, REFIID riid, DWORD* pdwCookie) = 0;
    virtual HRESULT RevokeInterfaceFromGlobal(DWORD dwCookie) = 0;
    virtual HRESULT GetInterfaceFromGlobal(DWORD dwCookie, REFIID riid, void** ppv) = 0;
};
typedef IGlobalInterfaceTable* LPGLOBALINTERFACETABLE;
inline constexpr const IID& IID_IGlobalInterfaceTable = IGlobalInterfaceTable::iid;

inline constexpr CLSID CLSID_StdGlobalInterfaceTable = MakeGuid("{00000323-0000-0000-C000-000000000046}");
