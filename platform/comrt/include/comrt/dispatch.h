// IDispatch (late-bound calls), its argument and exception structures, a table-driven implementation for C++
// objects, and a call-by-name convenience for clients.
#pragma once

#include <comrt/bstr.h>
#include <comrt/unknown.h>
#include <comrt/variant.h>

#include <atomic>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

struct ITypeInfo;

// Invoke kinds (wFlags).
#define DISPATCH_METHOD 0x1
#define DISPATCH_PROPERTYGET 0x2
#define DISPATCH_PROPERTYPUT 0x4
#define DISPATCH_PROPERTYPUTREF 0x8

#define DISPID_UNKNOWN ((DISPID)-1)
#define DISPID_VALUE ((DISPID)0)
#define DISPID_PROPERTYPUT ((DISPID)-3)
#define DISPID_NEWENUM ((DISPID)-4)
#define DISPID_EVALUATE ((DISPID)-5)
#define DISPID_CONSTRUCTOR ((DISPID)-6)
#define DISPID_DESTRUCTOR ((DISPID)-7)

// Arguments of Invoke: rgvarg holds the positional arguments in REVERSE order (the last one first), preceded by the
// named arguments, whose DISPIDs stand in rgdispidNamedArgs.
struct DISPPARAMS {
    VARIANTARG* rgvarg;
    DISPID* rgdispidNamedArgs;
    UINT cArgs;
    UINT cNamedArgs;
};

struct EXCEPINFO {
    WORD wCode;
    WORD wReserved;
    BSTR bstrSource;
    BSTR bstrDescription;
    BSTR bstrHelpFile;
    DWORD dwHelpContext;
    PVOID pvReserved;
    HRESULT(STDAPICALLTYPE* pfnDeferredFillIn)(EXCEPINFO*);
    SCODE scode;
};
typedef EXCEPINFO* LPEXCEPINFO;

struct IDispatch : IUnknown {
    static constexpr IID iid = MakeGuid("{00020400-0000-0000-C000-000000000046}");
    virtual HRESULT GetTypeInfoCount(UINT* pctinfo) = 0;
    virtual HRESULT GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) = 0;
    virtual HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid, DISPID* rgDispId) = 0;
    virtual HRESULT Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pDispParams,
                           VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) = 0;
};
typedef IDispatch* LPDISPATCH;
inline constexpr const IID& IID_IDispatch = IDispatch::iid;

// Frees the strings of an EXCEPINFO and zeroes it.
void ComRtClearExcepInfo(EXCEPINFO* info);

// ---------------------------------------------------------------------------------------------------------------
// Table-driven IDispatch for C++ objects.
//
// Each member has a name (matched without regard to ASCII case), a DISPID, the invoke kinds it answers and its
// parameter types in declared order. Invoke checks the count, places named arguments (a parameter's DISPID is its
// zero-based position; DISPID_PROPERTYPUT names the value of a property put), converts every argument to its declared
// type with VariantChangeType (VT_VARIANT: passed as is, one by-reference level removed) and calls the handler with
// the arguments in declared order. A failing handler's HRESULT is returned as DISP_E_EXCEPTION with EXCEPINFO filled
// (from the thread's error information when present) when the caller passed an EXCEPINFO, else returned as is.
// Arguments are input only: by-reference arguments are read, never written back. A C++ exception from a handler
// does not leave Invoke: std::bad_alloc becomes E_OUTOFMEMORY, anything else E_UNEXPECTED.
struct DispatchMember {
    std::string name;
    DISPID dispid = DISPID_UNKNOWN;
    WORD kinds = DISPATCH_METHOD; // DISPATCH_METHOD / PROPERTYGET / PROPERTYPUT, or several of them
    std::vector<VARTYPE> params = {};
    std::vector<std::string> paramNames = {}; // optional, for GetIDsOfNames of named arguments
    // args: the converted arguments in declared order; result: VT_EMPTY on entry, may be filled.
    std::function<HRESULT(const VARIANT* args, VARIANT* result)> handler = {};
};

class DispatchTable {
public:
    DispatchTable() = default;
    DispatchTable(std::initializer_list<DispatchMember> members);
    void Add(DispatchMember member);

    HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, DISPID* rgDispId) const;
    HRESULT Invoke(DISPID dispIdMember, REFIID riid, WORD wFlags, DISPPARAMS* pDispParams, VARIANT* pVarResult,
                   EXCEPINFO* pExcepInfo, UINT* puArgErr) const;

private:
    std::vector<DispatchMember> members_;
};

// A reference-counted object answering IUnknown and IDispatch through a DispatchTable. It starts with one
// reference, owned by its creator; the last Release deletes it. Thread-safe counting; the table must be complete
// before the object is shared.
class DispatchObject : public IDispatch {
public:
    explicit DispatchObject(DispatchTable table = {});

    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetTypeInfoCount(UINT* pctinfo) override;
    HRESULT GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) override;
    HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid, DISPID* rgDispId) override;
    HRESULT Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pDispParams,
                   VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) override;

protected:
    virtual ~DispatchObject() = default;
    DispatchTable& Table() { return table_; }

private:
    DispatchTable table_;
    std::atomic<ULONG> refs_{1};
};

// Client side: looks the name up with GetIDsOfNames and invokes it as a method with the arguments in DECLARED order
// (they are reversed into DISPPARAMS here). The arguments stay owned by the caller. result and excepInfo may be null.
HRESULT ComRtInvokeByName(IDispatch* target, std::string_view name, const VARIANT* args, UINT argCount,
                          VARIANT* result = nullptr, EXCEPINFO* excepInfo = nullptr, WORD flags = DISPATCH_METHOD);
