// ITypeLib / ITypeInfo over a library's C++ type table.
#include <comrt/typeinfo.h>
#include <comrt/ascii.h>

#include "inproc_object.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

namespace {

// Serves COM type information from static C++ tables: TypeLib wraps one TypeLibDesc, TypeInfo one
// entry of its types. ComRtCreateTypeLib hands out one shared TypeLib per table, GetTypeInfo makes
// a new TypeInfo per call, and each TypeInfo holds a reference on its library. Types refer to one
// another through HREFTYPE values that HrefOf encodes and Resolve turns back into an ITypeInfo,
// opening imported libraries only then. Descriptors given to callers are heap copies to be
// returned through the matching Release method. A null string in the tables becomes a null BSTR,
// which looks the same as a failed allocation.
BSTR Text(const char* s)
{
    return s ? SysAllocStringFromNarrow(s) : nullptr;
}

// Fills the optional documentation outputs.
HRESULT Document(const char* name, const char* doc, DWORD context, const char* helpFile, BSTR* pName, BSTR* pDoc,
                 DWORD* pContext, BSTR* pHelpFile)
{
    if (pName)
        *pName = Text(name);
    if (pDoc)
        *pDoc = Text(doc);
    if (pContext)
        *pContext = context;
    if (pHelpFile)
        *pHelpFile = Text(helpFile);
    // A null output counts as a failure only where the table does have a string; without a
    // docString, say, *pDoc is null and the call still succeeds.
    if ((pName && name && !*pName) || (pDoc && doc && !*pDoc) || (pHelpFile && helpFile && !*pHelpFile)) {
        for (BSTR* out : {pName, pDoc, pHelpFile}) {
            if (out) {
                SysFreeString(*out);
                *out = nullptr;
            }
        }
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

// Top bit of an HREFTYPE: clear means an index into this library's types, set means a position in
// externals_, so the second foreign type is 0x80000001.
constexpr HREFTYPE kExternal = 0x80000000u;

class TypeLib;

// View of one table entry. It copies nothing from the table at construction, so both the table and
// the library object must outlive it; the counted lib_ pointer takes care of the latter.
class TypeInfo final : public ComRtObject<ITypeInfo> {
public:
    TypeInfo(TypeLib* lib, UINT index);

    HRESULT GetTypeAttr(TYPEATTR** pp) override
    {
        if (!pp)
            return E_INVALIDARG;
        auto* a = new (std::nothrow) TYPEATTR{};
        if (!(*pp = a))
            return E_OUTOFMEMORY;
        a->guid = type_.guid;
        a->lcid = lib_desc().lcid;
        a->memidConstructor = MEMBERID_NIL;
        a->memidDestructor = MEMBERID_NIL;
        a->typekind = type_.kind;
        a->cFuncs = static_cast<WORD>(type_.functions.size());
        a->cVars = static_cast<WORD>(type_.constants.size());
        a->cImplTypes = static_cast<WORD>(type_.implemented.size());
        // Size in bytes of the whole vtable, inherited slots included: 7 inherited slots and 3
        // functions with 8-byte pointers give 80. Other kinds of type report 0.
        a->cbSizeVft = static_cast<WORD>(type_.kind == TKIND_INTERFACE || type_.kind == TKIND_DISPATCH
                                             ? (type_.inheritedSlots + type_.functions.size()) * sizeof(void*)
                                             : 0);
        a->cbAlignment = static_cast<WORD>(sizeof(void*));
        a->wTypeFlags = type_.flags;
        a->tdescAlias.vt = VT_EMPTY;
        return S_OK;
    }
    void ReleaseTypeAttr(TYPEATTR* p) override { delete p; }

    HRESULT GetTypeComp(ITypeComp** pp) override
    {
        if (pp)
            *pp = nullptr;
        return E_NOTIMPL;
    }

    HRESULT GetFuncDesc(UINT index, FUNCDESC** pp) override
    {
        if (!pp)
            return E_INVALIDARG;
        *pp = nullptr;
        if (index >= type_.functions.size())
            return TYPE_E_ELEMENTNOTFOUND;
        const TypeLibMemberDesc& m = type_.functions[index];
        // The unique_ptr frees only the FUNCDESC itself, which is enough until the parameter array
        // exists; later failures have to go through ReleaseFuncDesc.
        auto fd = std::unique_ptr<FUNCDESC>(new (std::nothrow) FUNCDESC{});
        if (!fd)
            return E_OUTOFMEMORY;
        fd->memid = m.memid;
        fd->funckind = type_.kind == TKIND_DISPATCH ? FUNC_DISPATCH : FUNC_PUREVIRTUAL;
        fd->invkind = m.invkind;
        fd->callconv = CC_STDCALL;
        // Byte offset of the slot, counted from the start of the full vtable: with 7 inherited
        // slots the function at index 2 lies at 9 * 8 = 72 on a 64-bit build.
        fd->oVft = static_cast<SHORT>((type_.inheritedSlots + index) * sizeof(void*));
        fd->elemdescFunc.tdesc.vt = m.returnType;
        fd->wFuncFlags = m.funcFlags;
        if (!m.params.empty()) {
            fd->lprgelemdescParam = new (std::nothrow) ELEMDESC[m.params.size()]{};
            if (!fd->lprgelemdescParam)
                return E_OUTOFMEMORY;
            for (std::size_t i = 0; i < m.params.size(); ++i) {
                // Counted before the type is filled in, because ReleaseFuncDesc frees only the
                // first cParams chains: if the third parameter fails, cParams is already 3 and its
                // half-built chain is freed with the other two.
                fd->cParams = static_cast<SHORT>(i + 1);
                if (!FillType(fd->lprgelemdescParam[i].tdesc, m.params[i])) {
                    ReleaseFuncDesc(fd.release());
                    return E_OUTOFMEMORY;
                }
                fd->lprgelemdescParam[i].paramdesc.wParamFlags = m.params[i].flags;
                if (m.params[i].flags & PARAMFLAG_FOPT)
                    ++fd->cParamsOpt;
            }
        }
        *pp = fd.release();
        return S_OK;
    }
    void ReleaseFuncDesc(FUNCDESC* p) override
    {
        if (!p)
            return;
        for (SHORT i = 0; p->lprgelemdescParam && i < p->cParams; ++i)
            FreeChain(p->lprgelemdescParam[i].tdesc);
        delete[] p->lprgelemdescParam;
        delete p;
    }

    HRESULT GetVarDesc(UINT index, VARDESC** pp) override
    {
        if (!pp)
            return E_INVALIDARG;
        *pp = nullptr;
        if (index >= type_.constants.size())
            return TYPE_E_ELEMENTNOTFOUND;
        const TypeLibMemberDesc& c = type_.constants[index];
        auto vd = std::unique_ptr<VARDESC>(new (std::nothrow) VARDESC{});
        if (!vd)
            return E_OUTOFMEMORY;
        vd->memid = c.memid;
        vd->varkind = VAR_CONST;
        vd->elemdescVar.tdesc.vt = VT_I4;
        // A separate allocation owned by the VARDESC. ReleaseVarDesc can delete it without
        // VariantClear, since a VT_I4 holds no resource.
        vd->lpvarValue = new (std::nothrow) VARIANT;
        if (!vd->lpvarValue)
            return E_OUTOFMEMORY;
        VariantInit(vd->lpvarValue);
        vd->lpvarValue->vt = VT_I4;
        vd->lpvarValue->lVal = c.value;
        *pp = vd.release();
        return S_OK;
    }
    void ReleaseVarDesc(VARDESC* p) override
    {
        if (!p)
            return;
        delete p->lpvarValue;
        delete p;
    }

    // Gives the member's own name first and then its parameters in declared order. Functions are
    // searched before constants, and where several functions share a memid the first in the table
    // supplies the names.
    HRESULT GetNames(MEMBERID memid, BSTR* names, UINT cMax, UINT* pcNames) override
    {
        if (!names || !pcNames)
            return E_INVALIDARG;
        *pcNames = 0;
        std::vector<const char*> found;
        if (const TypeLibMemberDesc* f = FindFunction(memid)) {
            found.push_back(f->name);
            for (const TypeLibParamDesc& p : f->params) {
                if (!p.name)
                    break; // a put's value has no stored name
                found.push_back(p.name);
            }
        } else if (const TypeLibMemberDesc* c = FindConstant(memid)) {
            found.push_back(c->name);
        } else {
            return TYPE_E_ELEMENTNOTFOUND;
        }
        // A short array is not an error: a function with three named parameters has four names,
        // and cMax 2 yields the function name, the first parameter and a count of 2.
        UINT n = std::min<UINT>(cMax, static_cast<UINT>(found.size()));
        for (UINT i = 0; i < n; ++i) {
            names[i] = Text(found[i]);
            if (!names[i]) {
                for (UINT j = 0; j < i; ++j)
                    SysFreeString(names[j]);
                return E_OUTOFMEMORY;
            }
        }
        *pcNames = n;
        return S_OK;
    }

    HRESULT GetRefTypeOfImplType(UINT index, HREFTYPE* pRefType) override;
    HRESULT GetImplTypeFlags(UINT index, INT* pFlags) override
    {
        if (!pFlags)
            return E_INVALIDARG;
        if (index >= type_.implemented.size())
            return TYPE_E_ELEMENTNOTFOUND;
        *pFlags = type_.implemented[index].flags;
        return S_OK;
    }

    // Maps rgszNames[0] to a member and the remaining names to that member's parameters, ignoring
    // ASCII case. A function is preferred to a constant of the same name, and among functions the
    // first match wins.
    HRESULT GetIDsOfNames(LPOLESTR* rgszNames, UINT cNames, MEMBERID* pMemId) override
    {
        if (!rgszNames || !pMemId)
            return E_INVALIDARG;
        if (cNames == 0)
            return S_OK;
        std::fill(pMemId, pMemId + cNames, MEMBERID_NIL);
        std::string name = NarrowFromOleStr(rgszNames[0]);
        const TypeLibMemberDesc* member = nullptr;
        for (const TypeLibMemberDesc& f : type_.functions)
            if (f.name && EqualsIgnoringAsciiCase(f.name, name)) {
                member = &f;
                break;
            }
        if (!member)
            for (const TypeLibMemberDesc& c : type_.constants)
                if (c.name && EqualsIgnoringAsciiCase(c.name, name)) {
                    member = &c;
                    break;
                }
        if (!member)
            return DISP_E_UNKNOWNNAME;
        pMemId[0] = member->memid;
        HRESULT hr = S_OK;
        // An unknown parameter does not stop the loop, so the others still get their ids. The id
        // is the zero-based position in the declaration: for parameters a, b, c the name c gives
        // 2.
        for (UINT i = 1; i < cNames; ++i) {
            std::string param = NarrowFromOleStr(rgszNames[i]);
            auto it = std::find_if(member->params.begin(), member->params.end(), [&](const TypeLibParamDesc& p) {
                return p.name && EqualsIgnoringAsciiCase(p.name, param);
            });
            if (it == member->params.end())
                hr = DISP_E_UNKNOWNNAME;
            else
                pMemId[i] = static_cast<MEMBERID>(it - member->params.begin());
        }
        return hr;
    }

    HRESULT Invoke(PVOID, MEMBERID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }

    HRESULT GetDocumentation(MEMBERID memid, BSTR* pName, BSTR* pDoc, DWORD* pContext, BSTR* pHelpFile) override
    {
        const char* helpFile = lib_desc().helpFile;
        if (memid == MEMBERID_NIL)
            return Document(type_.name, type_.docString, type_.helpContext, helpFile, pName, pDoc, pContext, pHelpFile);
        const TypeLibMemberDesc* m = FindFunction(memid);
        if (!m)
            m = FindConstant(memid);
        if (!m)
            return TYPE_E_ELEMENTNOTFOUND;
        return Document(m->name, m->docString, m->helpContext, helpFile, pName, pDoc, pContext, pHelpFile);
    }

    HRESULT GetDllEntry(MEMBERID, INVOKEKIND, BSTR*, BSTR*, WORD*) override { return E_NOTIMPL; }
    HRESULT GetRefTypeInfo(HREFTYPE hRefType, ITypeInfo** pp) override;
    HRESULT AddressOfMember(MEMBERID, INVOKEKIND, PVOID*) override { return E_NOTIMPL; }
    HRESULT CreateInstance(IUnknown*, REFIID, PVOID*) override { return E_NOTIMPL; }
    HRESULT GetMops(MEMBERID, BSTR* p) override
    {
        if (p)
            *p = nullptr;
        return E_NOTIMPL;
    }
    HRESULT GetContainingTypeLib(ITypeLib** ppTLib, UINT* pIndex) override;

private:
    virtual ~TypeInfo();
    const TypeLibDesc& lib_desc() const;
    bool FillType(TYPEDESC& td, const TypeLibParamDesc& param) const;

    // TYPEDESC keeps lptdesc and hreftype in one union. Only for these two types is it a pointer,
    // so following it for VT_USERDEFINED would treat a reference number as an address.
    static bool LeadsOn(VARTYPE vt) { return vt == VT_PTR || vt == VT_SAFEARRAY; }
    static void FreeChain(TYPEDESC& td)
    {
        if (LeadsOn(td.vt) && td.lptdesc) {
            FreeChain(*td.lptdesc);
            delete td.lptdesc;
            td.lptdesc = nullptr;
        }
    }

    const TypeLibMemberDesc* FindFunction(MEMBERID id) const
    {
        for (const TypeLibMemberDesc& f : type_.functions)
            if (f.memid == id)
                return &f;
        return nullptr;
    }
    const TypeLibMemberDesc* FindConstant(MEMBERID id) const
    {
        for (const TypeLibMemberDesc& c : type_.constants)
            if (c.memid == id)
                return &c;
        return nullptr;
    }

    // Counted reference, taken in the constructor and dropped in the destructor; it is what lets
    // callers release the ITypeLib and go on using the ITypeInfo.
    TypeLib* lib_;
    UINT index_;
    const TypeLibTypeDesc& type_;
};

// One library over one table. Both members are settled in the constructor and not changed
// afterwards, so the methods read them without a lock.
class TypeLib final : public ComRtObject<ITypeLib> {
public:
    // Throws std::bad_alloc.
    explicit TypeLib(const TypeLibDesc& desc) : desc_(desc)
    {
        // Records a GUID once, and only if this library does not define it: an interface used by
        // five functions takes one place in externals_.
        auto note = [&](const GUID& guid) {
            if (IndexOf(guid) < 0 && std::find(externals_.begin(), externals_.end(), guid) == externals_.end())
                externals_.push_back(guid);
        };
        // This walk has to cover every GUID later passed to HrefOf, namely the implemented
        // interfaces and the user types of parameters. One left out would get the reference
        // kExternal plus externals_.size(), which Resolve rejects as not found.
        for (const TypeLibTypeDesc& t : desc_.types) {
            for (const TypeLibImplDesc& impl : t.implemented)
                note(impl.iid);
            for (const TypeLibMemberDesc& f : t.functions)
                for (const TypeLibParamDesc& p : f.params)
                    if (p.vt == VT_USERDEFINED || p.target[0] == VT_USERDEFINED || p.target[1] == VT_USERDEFINED)
                        note(p.userType);
        }
    }
    const TypeLibDesc& desc() const { return desc_; }

    // A type of this library is referenced by its index, one of another library by kExternal plus its place in
    // the list of foreign types.
    HREFTYPE HrefOf(const GUID& guid) const
    {
        int own = IndexOf(guid);
        if (own >= 0)
            return static_cast<HREFTYPE>(own);
        auto it = std::find(externals_.begin(), externals_.end(), guid);
        return kExternal | static_cast<HREFTYPE>(it - externals_.begin());
    }

    // pp must be non-null here; GetRefTypeInfo checks it and clears *pp first. Own types are
    // answered directly, foreign ones by asking each import in turn for the GUID until one has it.
    HRESULT Resolve(HREFTYPE ref, ITypeInfo** pp)
    {
        if (!(ref & kExternal))
            return GetTypeInfo(ref, pp);
        const std::size_t index = ref & ~kExternal;
        if (index >= externals_.size())
            return TYPE_E_ELEMENTNOTFOUND;
        for (const TypeLibImportDesc& import : desc_.imports) {
            ITypeLib* lib = nullptr;
            // An import either names its table in this process or is found through the registry.
            // Opening it here instead of in the constructor also keeps ComRtCreateTypeLib from
            // being entered again while g_libsMutex is held.
            HRESULT hr = import.table ? ComRtCreateTypeLib(*import.table, &lib)
                                      : LoadRegTypeLib(import.libid, import.majorVersion, import.minorVersion, 0, &lib);
            if (FAILED(hr))
                continue;
            hr = lib->GetTypeInfoOfGuid(externals_[index], pp);
            // The TypeInfo just returned holds its own reference on the library, so this one can
            // go whether or not the lookup succeeded.
            lib->Release();
            if (SUCCEEDED(hr))
                return hr;
        }
        return TYPE_E_ELEMENTNOTFOUND;
    }

    UINT GetTypeInfoCount() override { return static_cast<UINT>(desc_.types.size()); }

    HRESULT GetTypeInfo(UINT index, ITypeInfo** pp) override
    {
        if (!pp)
            return E_INVALIDARG;
        *pp = nullptr;
        if (index >= desc_.types.size())
            return TYPE_E_ELEMENTNOTFOUND;
        *pp = new (std::nothrow) TypeInfo(this, index);
        return *pp ? S_OK : E_OUTOFMEMORY;
    }

    HRESULT GetTypeInfoType(UINT index, TYPEKIND* pKind) override
    {
        if (!pKind)
            return E_INVALIDARG;
        if (index >= desc_.types.size())
            return TYPE_E_ELEMENTNOTFOUND;
        *pKind = desc_.types[index].kind;
        return S_OK;
    }

    HRESULT GetTypeInfoOfGuid(REFGUID guid, ITypeInfo** pp) override
    {
        if (!pp)
            return E_INVALIDARG;
        *pp = nullptr;
        int index = IndexOf(guid);
        return index < 0 ? TYPE_E_ELEMENTNOTFOUND : GetTypeInfo(static_cast<UINT>(index), pp);
    }

    HRESULT GetLibAttr(TLIBATTR** pp) override
    {
        if (!pp)
            return E_INVALIDARG;
        *pp = new (std::nothrow)
            TLIBATTR{desc_.libid, desc_.lcid, SYS_WIN64, desc_.majorVersion, desc_.minorVersion, desc_.flags};
        return *pp ? S_OK : E_OUTOFMEMORY;
    }
    void ReleaseTLibAttr(TLIBATTR* p) override { delete p; }

    HRESULT GetTypeComp(ITypeComp** pp) override
    {
        if (pp)
            *pp = nullptr;
        return E_NOTIMPL;
    }

    HRESULT GetDocumentation(INT index, BSTR* pName, BSTR* pDoc, DWORD* pContext, BSTR* pHelpFile) override
    {
        if (index == -1)
            return Document(desc_.name, desc_.docString, desc_.helpContext, desc_.helpFile, pName, pDoc, pContext,
                            pHelpFile);
        if (index < 0 || static_cast<std::size_t>(index) >= desc_.types.size())
            return TYPE_E_ELEMENTNOTFOUND;
        const TypeLibTypeDesc& t = desc_.types[static_cast<std::size_t>(index)];
        return Document(t.name, t.docString, t.helpContext, desc_.helpFile, pName, pDoc, pContext, pHelpFile);
    }

    HRESULT IsName(LPOLESTR szNameBuf, ULONG, BOOL* pfName) override
    {
        if (!szNameBuf || !pfName)
            return E_INVALIDARG;
        *pfName = FALSE;
        std::string name = NarrowFromOleStr(szNameBuf);
        // The flag doubles as a stop sign: once set, the remaining calls return at once, so the
        // first stored spelling in walk order is the one written back.
        auto check = [&](const char* candidate) {
            if (*pfName || !candidate || !EqualsIgnoringAsciiCase(candidate, name))
                return;
            *pfName = TRUE;
            std::u16string stored = WidenLatin1(candidate); // the caller's buffer gets the stored spelling
            std::copy(stored.begin(), stored.end(), szNameBuf);
        };
        for (const TypeLibTypeDesc& t : desc_.types) {
            check(t.name);
            for (const TypeLibMemberDesc& m : t.functions) {
                check(m.name);
                for (const TypeLibParamDesc& p : m.params)
                    check(p.name);
            }
            for (const TypeLibMemberDesc& m : t.constants)
                check(m.name);
        }
        return S_OK;
    }

    HRESULT FindName(LPOLESTR, ULONG, ITypeInfo**, MEMBERID*, USHORT* pcFound) override
    {
        if (pcFound)
            *pcFound = 0;
        return E_NOTIMPL;
    }

    int IndexOf(REFGUID guid) const
    {
        for (std::size_t i = 0; i < desc_.types.size(); ++i)
            if (desc_.types[i].guid == guid)
                return static_cast<int>(i);
        return -1;
    }

private:
    // Held by reference, never copied. Its address is also the key by which ComRtCreateTypeLib
    // recognises a library it has already made, so an equal table elsewhere gets a library of its
    // own.
    const TypeLibDesc& desc_;
    // Positions in this list are part of the HREFTYPE values handed out, so entries must not be
    // reordered or removed.
    std::vector<GUID> externals_;
};

TypeInfo::TypeInfo(TypeLib* lib, UINT index) : lib_(lib), index_(index), type_(lib->desc().types[index])
{
    lib_->AddRef();
}
TypeInfo::~TypeInfo()
{
    lib_->Release();
}
const TypeLibDesc& TypeInfo::lib_desc() const
{
    return lib_->desc();
}

HRESULT TypeInfo::GetRefTypeOfImplType(UINT index, HREFTYPE* pRefType)
{
    if (!pRefType)
        return E_INVALIDARG;
    if (index >= type_.implemented.size())
        return TYPE_E_ELEMENTNOTFOUND;
    *pRefType = lib_->HrefOf(type_.implemented[index].iid);
    return S_OK;
}

HRESULT TypeInfo::GetRefTypeInfo(HREFTYPE hRefType, ITypeInfo** pp)
{
    if (!pp)
        return E_INVALIDARG;
    *pp = nullptr;
    return lib_->Resolve(hRefType, pp);
}

// Expands the flat vt, target[0], target[1] into a linked TYPEDESC chain. VT_PTR, VT_PTR,
// VT_USERDEFINED becomes td, a node and a second node that carries the hreftype. On false the part
// already built stays attached for the caller to free with FreeChain.
bool TypeInfo::FillType(TYPEDESC& td, const TypeLibParamDesc& param) const
{
    const VARTYPE chain[] = {param.vt, param.target[0], param.target[1]};
    TYPEDESC* at = &td;
    for (std::size_t level = 0; level < std::size(chain); ++level) {
        at->vt = chain[level];
        if (chain[level] == VT_USERDEFINED)
            at->hreftype = lib_->HrefOf(param.userType);
        if (!LeadsOn(chain[level]) || level + 1 == std::size(chain))
            break;
        // Zeroed, so a chain that ends in VT_PTR at the last level has a null lptdesc, which
        // FreeChain tolerates.
        if (!(at->lptdesc = new (std::nothrow) TYPEDESC{}))
            return false;
        at = at->lptdesc;
    }
    return true;
}

HRESULT TypeInfo::GetContainingTypeLib(ITypeLib** ppTLib, UINT* pIndex)
{
    if (!ppTLib)
        return E_INVALIDARG;
    lib_->AddRef();
    *ppTLib = lib_;
    if (pIndex)
        *pIndex = index_;
    return S_OK;
}

// Guards Libs(). It is held across both the search and the creation, so two threads asking for one
// table cannot each build a library.
std::mutex g_libsMutex;
// Libraries live as long as the process: every table is static data.
std::vector<TypeLib*>& Libs()
{
    // Allocated and never deleted, so no destructor empties the list at exit while other threads
    // or static objects may still use it.
    static auto* libs = new std::vector<TypeLib*>;
    return *libs;
}

} // namespace

HRESULT ComRtCreateTypeLib(const TypeLibDesc& desc, ITypeLib** pptlib)
{
    if (!pptlib)
        return E_INVALIDARG;
    *pptlib = nullptr;
    std::lock_guard<std::mutex> lock(g_libsMutex);
    for (TypeLib* lib : Libs()) {
        if (&lib->desc() == &desc) {
            lib->AddRef();
            *pptlib = lib;
            return S_OK;
        }
    }
    TypeLib* lib = nullptr; // count 1: the list's reference
    try {
        lib = new TypeLib(desc);
        Libs().push_back(lib);
    } catch (...) {
        // Null when the constructor threw. Non-null means push_back failed, and dropping the
        // single reference destroys the library.
        if (lib)
            lib->Release();
        return E_OUTOFMEMORY;
    }
    // The caller's reference, on top of the list's, so that balanced releases by callers do not
    // bring the count to 0.
    lib->AddRef();
    *pptlib = lib;
    return S_OK;
}
