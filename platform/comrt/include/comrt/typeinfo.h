// Type information, read side: ITypeLib and ITypeInfo over type data that a library supplies as a C++ table,
// IProvideClassInfo(2), and the loading and registration functions of OLE Automation.
//
// A library describes its types with a static TypeLibDesc (below) and may export it for LoadTypeLib as
//
//     extern "C" __attribute__((visibility("default"))) const TypeLibDesc* ComRtTypeLibrary() { return &kLib; }
//
// (COMRT_EXPORT_TYPE_LIBRARY(kLib) writes that). LoadTypeLib(path) loads the module (once per process, never
// unloaded), calls that export and wraps the table; LoadRegTypeLib finds the path through
// HKCR\TypeLib\{libid}\<major>.<minor>\0\win64 (version numbers in hex, as Windows writes them).
// The table must stay valid for the life of the process (static data).
//
// Types of other libraries (a base interface, a coclass's interface, a parameter's type) are named by GUID and
// found through the library's imports, in their order: an import's own table when this process links it, else the
// library registered under its LIBID and version.
#pragma once

#include <comrt/bstr.h>
#include <comrt/dispatch.h>
#include <comrt/guid.h>
#include <comrt/unknown.h>
#include <comrt/variant.h>

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

// ----- OLE Automation type-description structures -----

enum TYPEKIND {
    TKIND_ENUM = 0,
    TKIND_RECORD,
    TKIND_MODULE,
    TKIND_INTERFACE,
    TKIND_DISPATCH,
    TKIND_COCLASS,
    TKIND_ALIAS,
    TKIND_UNION,
    TKIND_MAX
};
enum SYSKIND {
    SYS_WIN16 = 0,
    SYS_WIN32,
    SYS_MAC,
    SYS_WIN64
};
enum FUNCKIND {
    FUNC_VIRTUAL = 0,
    FUNC_PUREVIRTUAL,
    FUNC_NONVIRTUAL,
    FUNC_STATIC,
    FUNC_DISPATCH
};
enum INVOKEKIND {
    INVOKE_FUNC = 1,
    INVOKE_PROPERTYGET = 2,
    INVOKE_PROPERTYPUT = 4,
    INVOKE_PROPERTYPUTREF = 8
};
enum CALLCONV {
    CC_FASTCALL = 0,
    CC_CDECL = 1,
    CC_MSCPASCAL,
    CC_PASCAL = CC_MSCPASCAL,
    CC_MACPASCAL,
    CC_STDCALL
};
enum VARKIND {
    VAR_PERINSTANCE = 0,
    VAR_STATIC,
    VAR_CONST,
    VAR_DISPATCH
};
enum DESCKIND {
    DESCKIND_NONE = 0,
    DESCKIND_FUNCDESC,
    DESCKIND_VARDESC,
    DESCKIND_TYPECOMP,
    DESCKIND_IMPLICITAPPOBJ
};

#define MEMBERID_NIL DISPID_UNKNOWN

#define PARAMFLAG_NONE 0x00
#define PARAMFLAG_FIN 0x01
#define PARAMFLAG_FOUT 0x02
#define PARAMFLAG_FLCID 0x04
#define PARAMFLAG_FRETVAL 0x08
#define PARAMFLAG_FOPT 0x10
#define PARAMFLAG_FHASDEFAULT 0x20

#define FUNCFLAG_FRESTRICTED 0x1
#define FUNCFLAG_FHIDDEN 0x40

#define IMPLTYPEFLAG_FDEFAULT 0x1
#define IMPLTYPEFLAG_FSOURCE 0x2
#define IMPLTYPEFLAG_FRESTRICTED 0x4

#define TYPEFLAG_FAPPOBJECT 0x01
#define TYPEFLAG_FCANCREATE 0x02
#define TYPEFLAG_FHIDDEN 0x10
#define TYPEFLAG_FDUAL 0x40
#define TYPEFLAG_FNONEXTENSIBLE 0x80
#define TYPEFLAG_FOLEAUTOMATION 0x100

#define LIBFLAG_FRESTRICTED 0x01
#define LIBFLAG_FCONTROL 0x02
#define LIBFLAG_FHIDDEN 0x04
#define LIBFLAG_FHASDISKIMAGE 0x08

struct ARRAYDESC;
struct TYPEDESC {
    union {
        TYPEDESC* lptdesc;
        ARRAYDESC* lpadesc;
        HREFTYPE hreftype;
    };
    VARTYPE vt;
};
struct PARAMDESCEX;
struct PARAMDESC {
    PARAMDESCEX* pparamdescex;
    USHORT wParamFlags;
};
struct IDLDESC {
    ULONG_PTR dwReserved;
    USHORT wIDLFlags;
};
struct ELEMDESC {
    TYPEDESC tdesc;
    union {
        IDLDESC idldesc;
        PARAMDESC paramdesc;
    };
};
struct TYPEATTR {
    GUID guid;
    LCID lcid;
    DWORD dwReserved;
    MEMBERID memidConstructor;
    MEMBERID memidDestructor;
    LPOLESTR lpstrSchema;
    ULONG cbSizeInstance;
    TYPEKIND typekind;
    WORD cFuncs;
    WORD cVars;
    WORD cImplTypes;
    WORD cbSizeVft;
    WORD cbAlignment;
    WORD wTypeFlags;
    WORD wMajorVerNum;
    WORD wMinorVerNum;
    TYPEDESC tdescAlias;
    IDLDESC idldescType;
};
struct FUNCDESC {
    MEMBERID memid;
    SCODE* lprgscode;
    ELEMDESC* lprgelemdescParam;
    FUNCKIND funckind;
    INVOKEKIND invkind;
    CALLCONV callconv;
    SHORT cParams;
    SHORT cParamsOpt;
    SHORT oVft;
    SHORT cScodes;
    ELEMDESC elemdescFunc;
    WORD wFuncFlags;
};
struct VARDESC {
    MEMBERID memid;
    LPOLESTR lpstrSchema;
    union {
        ULONG oInst;
        VARIANT* lpvarValue;
    };
    ELEMDESC elemdescVar;
    WORD wVarFlags;
    VARKIND varkind;
};
struct TLIBATTR {
    GUID guid;
    LCID lcid;
    SYSKIND syskind;
    WORD wMajorVerNum;
    WORD wMinorVerNum;
    WORD wLibFlags;
};
typedef TYPEATTR* LPTYPEATTR;
typedef FUNCDESC* LPFUNCDESC;
typedef VARDESC* LPVARDESC;
typedef TLIBATTR* LPTLIBATTR;

struct ITypeComp; // not offered: GetTypeComp gives E_NOTIMPL
struct ITypeLib;

// Read side of a type description. Implemented: GetTypeAttr/ReleaseTypeAttr, GetFuncDesc/ReleaseFuncDesc,
// GetVarDesc/ReleaseVarDesc, GetNames, GetRefTypeOfImplType, GetImplTypeFlags, GetIDsOfNames, GetDocumentation,
// GetRefTypeInfo (types of this library and of its imports), GetContainingTypeLib. The rest give E_NOTIMPL.
struct ITypeInfo : IUnknown {
    static constexpr IID iid = MakeGuid("{00020401-0000-0000-C000-000000000046}");
    virtual HRESULT GetTypeAttr(TYPEATTR** ppTypeAttr) = 0;
    virtual HRESULT GetTypeComp(ITypeComp** ppTComp) = 0;
    virtual HRESULT GetFuncDesc(UINT index, FUNCDESC** ppFuncDesc) = 0;
    virtual HRESULT GetVarDesc(UINT index, VARDESC** ppVarDesc) = 0;
    virtual HRESULT GetNames(MEMBERID memid, BSTR* rgBstrNames, UINT cMaxNames, UINT* pcNames) = 0;
    virtual HRESULT GetRefTypeOfImplType(UINT index, HREFTYPE* pRefType) = 0;
    virtual HRESULT GetImplTypeFlags(UINT index, INT* pImplTypeFlags) = 0;
    virtual HRESULT GetIDsOfNames(LPOLESTR* rgszNames, UINT cNames, MEMBERID* pMemId) = 0;
    virtual HRESULT Invoke(PVOID pvInstance, MEMBERID memid, WORD wFlags, DISPPARAMS* pDispParams, VARIANT* pVarResult,
                           EXCEPINFO* pExcepInfo, UINT* puArgErr) = 0;
    virtual HRESULT GetDocumentation(MEMBERID memid, BSTR* pBstrName, BSTR* pBstrDocString, DWORD* pdwHelpContext,
                                     BSTR* pBstrHelpFile) = 0;
    virtual HRESULT GetDllEntry(MEMBERID memid, INVOKEKIND invKind, BSTR* pBstrDllName, BSTR* pBstrName,
                                WORD* pwOrdinal) = 0;
    virtual HRESULT GetRefTypeInfo(HREFTYPE hRefType, ITypeInfo** ppTInfo) = 0;
    virtual HRESULT AddressOfMember(MEMBERID memid, INVOKEKIND invKind, PVOID* ppv) = 0;
    virtual HRESULT CreateInstance(IUnknown* pUnkOuter, REFIID riid, PVOID* ppvObj) = 0;
    virtual HRESULT GetMops(MEMBERID memid, BSTR* pBstrMops) = 0;
    virtual HRESULT GetContainingTypeLib(ITypeLib** ppTLib, UINT* pIndex) = 0;
    virtual void ReleaseTypeAttr(TYPEATTR* pTypeAttr) = 0;
    virtual void ReleaseFuncDesc(FUNCDESC* pFuncDesc) = 0;
    virtual void ReleaseVarDesc(VARDESC* pVarDesc) = 0;
};
typedef ITypeInfo* LPTYPEINFO;
inline constexpr const IID& IID_ITypeInfo = ITypeInfo::iid;

// Read side of a type library. Implemented: GetTypeInfoCount, GetTypeInfo, GetTypeInfoType, GetTypeInfoOfGuid,
// GetLibAttr/ReleaseTLibAttr, GetDocumentation (index -1: the library), IsName. GetTypeComp and FindName: E_NOTIMPL.
struct ITypeLib : IUnknown {
    static constexpr IID iid = MakeGuid("{00020402-0000-0000-C000-000000000046}");
    virtual UINT GetTypeInfoCount() = 0;
    virtual HRESULT GetTypeInfo(UINT index, ITypeInfo** ppTInfo) = 0;
    virtual HRESULT GetTypeInfoType(UINT index, TYPEKIND* pTKind) = 0;
    virtual HRESULT GetTypeInfoOfGuid(REFGUID guid, ITypeInfo** ppTinfo) = 0;
    virtual HRESULT GetLibAttr(TLIBATTR** ppTLibAttr) = 0;
    virtual HRESULT GetTypeComp(ITypeComp** ppTComp) = 0;
    virtual HRESULT GetDocumentation(INT index, BSTR* pBstrName, BSTR* pBstrDocString, DWORD* pdwHelpContext,
                                     BSTR* pBstrHelpFile) = 0;
    virtual HRESULT IsName(LPOLESTR szNameBuf, ULONG lHashVal, BOOL* pfName) = 0;
    virtual HRESULT FindName(LPOLESTR szNameBuf, ULONG lHashVal, ITypeInfo** ppTInfo, MEMBERID* rgMemId,
                             USHORT* pcFound) = 0;
    virtual void ReleaseTLibAttr(TLIBATTR* pTLibAttr) = 0;
};
typedef ITypeLib* LPTYPELIB;
inline constexpr const IID& IID_ITypeLib = ITypeLib::iid;

struct IProvideClassInfo : IUnknown {
    static constexpr IID iid = MakeGuid("{B196B283-BAB4-101A-B69C-00AA00341D07}");
    virtual HRESULT GetClassInfo(ITypeInfo** ppTI) = 0;
};
inline constexpr const IID& IID_IProvideClassInfo = IProvideClassInfo::iid;

#define GUIDKIND_DEFAULT_SOURCE_DISP_IID 1
struct IProvideClassInfo2 : IProvideClassInfo {
    static constexpr IID iid = MakeGuid("{A6BC3AC0-DBAA-11CE-9DE3-00AA004BB851}");
    virtual HRESULT GetGUID(DWORD dwGuidKind, GUID* pGUID) = 0;
};
inline constexpr const IID& IID_IProvideClassInfo2 = IProvideClassInfo2::iid;

// ----- the C++ type table -----

// A parameter's type is vt; a VT_PTR or VT_SAFEARRAY leads on to target[0], and that one, when it is a VT_PTR or
// VT_SAFEARRAY too, to target[1]. The VT_USERDEFINED at the end of the chain names its type by userType.
struct TypeLibParamDesc {
    const char* name; // null: none stored (a put's value)
    VARTYPE vt = VT_I4;
    USHORT flags = PARAMFLAG_FIN;
    VARTYPE target[2] = {VT_EMPTY, VT_EMPTY};
    GUID userType = {};
};

// A function of an interface, or (for enumerations and modules of constants) a constant.
struct TypeLibMemberDesc {
    const char* name;
    MEMBERID memid = 0;
    INVOKEKIND invkind = INVOKE_FUNC; // functions only
    VARTYPE returnType = VT_HRESULT;  // functions only
    std::span<const TypeLibParamDesc> params = {};
    LONG value = 0; // constants only (VT_I4)
    const char* docString = nullptr;
    DWORD helpContext = 0;
    WORD funcFlags = 0; // FUNCFLAG_*
};

// An interface a coclass lists, or an interface's base (by IID; of this library or an imported one).
struct TypeLibImplDesc {
    GUID iid;
    INT flags = 0; // IMPLTYPEFLAG_*
};

struct TypeLibTypeDesc {
    TYPEKIND kind;
    GUID guid;
    const char* name;
    const char* docString = nullptr;
    DWORD helpContext = 0;
    WORD flags = 0;                                    // TYPEFLAG_*
    std::span<const TypeLibMemberDesc> functions = {}; // TKIND_INTERFACE / TKIND_DISPATCH
    std::span<const TypeLibMemberDesc> constants = {}; // TKIND_ENUM / TKIND_MODULE
    std::span<const TypeLibImplDesc> implemented = {}; // TKIND_COCLASS, or the base interface of an interface
    WORD inheritedSlots = 3; // table slots of the base interfaces, IUnknown's three by default
};

struct TypeLibDesc;

// A library whose types this one references: its LIBID, version and file name, and its table when this process
// links it.
struct TypeLibImportDesc {
    GUID libid;
    WORD majorVersion;
    WORD minorVersion;
    const char* file;
    const TypeLibDesc* table = nullptr;
};

struct TypeLibDesc {
    GUID libid;
    const char* name;
    WORD majorVersion = 1;
    WORD minorVersion = 0;
    LCID lcid = 0;
    const char* docString = nullptr;
    const char* helpFile = nullptr;
    DWORD helpContext = 0;
    WORD flags = 0; // LIBFLAG_*
    std::span<const TypeLibTypeDesc> types = {};
    std::span<const TypeLibImportDesc> imports = {};
};

// Dispatch identifiers as the type-library compiler gives them to members without one of their own: entry i of an
// interface at `depth` levels below IUnknown gets 0x60000000 + depth * 0x10000 + i, and a property accessor right
// after its partner (get and put, either order) shares the partner's identifier.
template <std::size_t N>
constexpr std::array<TypeLibMemberDesc, N> ComRtNumberFunctions(int depth, std::array<TypeLibMemberDesc, N> table)
{
    auto accessor = [](INVOKEKIND kind) { return kind != INVOKE_FUNC; };
    for (std::size_t i = 0; i < N; ++i) {
        table[i].memid = static_cast<MEMBERID>(0x60000000 + depth * 0x10000 + static_cast<MEMBERID>(i));
        if (i > 0 && accessor(table[i].invkind) && accessor(table[i - 1].invkind) &&
            table[i].invkind != table[i - 1].invkind &&
            std::string_view(table[i].name) == std::string_view(table[i - 1].name))
            table[i].memid = table[i - 1].memid;
    }
    return table;
}

#define COMRT_EXPORT_TYPE_LIBRARY(desc)                                                     \
    extern "C" __attribute__((visibility("default"))) const TypeLibDesc* ComRtTypeLibrary() \
    {                                                                                       \
        return &(desc);                                                                     \
    }

// ----- functions -----

// Wraps a table of this process; the same table gives the same library object while it lives.
HRESULT ComRtCreateTypeLib(const TypeLibDesc& desc, ITypeLib** pptlib);

HRESULT LoadTypeLib(LPCOLESTR szFile, ITypeLib** pptlib); // TYPE_E_CANTLOADLIBRARY, TYPE_E_UNSUPFORMAT
HRESULT LoadRegTypeLib(REFGUID rguid, WORD wVerMajor, WORD wVerMinor, LCID lcid, ITypeLib** pptlib);
HRESULT QueryPathOfRegTypeLib(REFGUID guid, USHORT wMaj, USHORT wMin, LCID lcid, BSTR* lpbstrPathName);

// Registration writes HKLM\Software\Classes\TypeLib\{libid}\<major>.<minor> (ForUser: HKCU\Software\Classes):
// default value the library's doc string (else its name), "0\win64" the path, "FLAGS" and "HELPDIR".
// Unregistration removes that version key, and the {libid} key when no other version remains.
HRESULT RegisterTypeLib(ITypeLib* ptlib, LPCOLESTR szFullPath, LPCOLESTR szHelpDir);
HRESULT RegisterTypeLibForUser(ITypeLib* ptlib, OLECHAR* szFullPath, OLECHAR* szHelpDir);
HRESULT UnRegisterTypeLib(REFGUID libID, WORD wVerMajor, WORD wVerMinor, LCID lcid, SYSKIND syskind);
HRESULT UnRegisterTypeLibForUser(REFGUID libID, WORD wMajorVerNum, WORD wMinorVerNum, LCID lcid, SYSKIND syskind);
