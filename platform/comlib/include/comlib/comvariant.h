// CComVariant: a VARIANT that frees what it holds.
#pragma once

#include <comrt/com.h>

#include <memory>
#include <new>
#include <string>
#include <type_traits>

// Wraps a VARIANT so that its contents are released when the object dies, with constructors that
// pick the type tag from the C++ argument type. Constructors start from an empty variant, then set
// the tag and the matching union member together, because VariantClear trusts the tag to decide
// what to free. Copies go through VariantCopy and get their own string, array or interface
// reference; moves, Attach and Detach transfer the raw bits and empty the source, so one owner
// remains. Constructors and copy assignment report exhausted memory by throwing std::bad_alloc,
// while the named methods return an HRESULT.
class CComVariant : public VARIANT {
public:
    CComVariant() noexcept { VariantInit(this); }
    ~CComVariant() { VariantClear(this); }
    // Init must come first: VariantCopy clears its destination, and the raw VARIANT memory would
    // otherwise hold a random tag and pointer.
    CComVariant(const VARIANT& src) { Init(), CopyOrThrow(&src); }
    CComVariant(const CComVariant& src) : CComVariant(static_cast<const VARIANT&>(src)) {}
    CComVariant(CComVariant&& src) noexcept
    {
        static_cast<VARIANT&>(*this) = src;
        // Empties the source so that its destructor does not free what this object now holds.
        VariantInit(&src);
    }
    // A null pointer gives VT_BSTR with a null bstrVal, not VT_EMPTY, and does not throw; only a
    // failed allocation for a non-null string does.
    CComVariant(LPCOLESTR lpszSrc) { Init(), SetBstr(lpszSrc ? SysAllocString(lpszSrc) : nullptr, lpszSrc != nullptr); }
    CComVariant(LPCSTR lpszSrc)
    {
        Init(), SetBstr(lpszSrc ? SysAllocStringFromNarrow(lpszSrc) : nullptr, lpszSrc != nullptr);
    }
    CComVariant(const std::string& src) { Init(), SetBstr(SysAllocStringFromNarrow(src), true); }
    // VARIANT_TRUE is -1 (all 16 bits set), so the bool cannot simply be stored as 1.
    CComVariant(bool bSrc) noexcept { Init(), vt = VT_BOOL, boolVal = bSrc ? VARIANT_TRUE : VARIANT_FALSE; }
    // VT_I4 by default; VT_INT and VT_ERROR are the other choices.
    CComVariant(int nSrc, VARTYPE vtSrc = VT_I4) noexcept
    {
        // The tag set here is provisional: an unsupported vtSrc such as VT_I2 is replaced by VT_I4
        // in the last branch, so the tag always matches the member written.
        Init(), vt = vtSrc;
        if (vtSrc == VT_ERROR)
            scode = nSrc;
        else if (vtSrc == VT_INT)
            intVal = nSrc;
        else
            vt = VT_I4, lVal = nSrc;
    }
    // VT_UI4 by default; VT_UINT is the other choice.
    CComVariant(unsigned int nSrc, VARTYPE vtSrc = VT_UI4) noexcept
    {
        Init();
        if (vtSrc == VT_UINT)
            vt = VT_UINT, uintVal = nSrc;
        else
            vt = VT_UI4, ulVal = nSrc;
    }
    CComVariant(BYTE nSrc) noexcept { Init(), vt = VT_UI1, bVal = nSrc; }
    CComVariant(char cSrc) noexcept { Init(), vt = VT_I1, cVal = cSrc; }
    CComVariant(short nSrc) noexcept { Init(), vt = VT_I2, iVal = nSrc; }
    CComVariant(unsigned short nSrc) noexcept { Init(), vt = VT_UI2, uiVal = nSrc; }
    CComVariant(LONGLONG nSrc) noexcept { Init(), vt = VT_I8, llVal = nSrc; }
    CComVariant(ULONGLONG nSrc) noexcept { Init(), vt = VT_UI8, ullVal = nSrc; }
    CComVariant(long long nSrc) noexcept { Init(), vt = VT_I8, llVal = nSrc; }
    CComVariant(unsigned long long nSrc) noexcept { Init(), vt = VT_UI8, ullVal = nSrc; }
    CComVariant(float fltSrc) noexcept { Init(), vt = VT_R4, fltVal = fltSrc; }
    // VT_R8 by default; VT_DATE is the other choice.
    CComVariant(double dblSrc, VARTYPE vtSrc = VT_R8) noexcept
    {
        Init(), vt = vtSrc == VT_DATE ? VARTYPE(VT_DATE) : VARTYPE(VT_R8), dblVal = dblSrc;
    }
    CComVariant(IUnknown* pSrc) noexcept
    {
        // The AddRef below pairs with the Release that VariantClear makes; a null pointer is kept
        // as VT_UNKNOWN.
        Init(), vt = VT_UNKNOWN, punkVal = pSrc;
        if (punkVal)
            punkVal->AddRef();
    }
    // IDispatch is complete only where the dispatch header is included, hence the template.
    template <class D>
    requires std::is_same_v<D, IDispatch> CComVariant(D* pSrc)
    noexcept
    {
        Init(), vt = VT_DISPATCH, pdispVal = pSrc;
        if (pSrc)
            pSrc->AddRef();
    }
    // A copy of the array, typed VT_ARRAY | its element type.
    CComVariant(const SAFEARRAY* pSrc)
    {
        Init();
        // A null array leaves the variant VT_EMPTY.
        if (!pSrc)
            return;
        VARTYPE elem = VT_EMPTY;
        SAFEARRAY* copy = nullptr;
        SAFEARRAY* src = const_cast<SAFEARRAY*>(pSrc);
        // Either failure throws before vt is set. The const_cast is there because the SafeArray
        // functions take non-const pointers.
        if (FAILED(SafeArrayGetVartype(src, &elem)) || FAILED(SafeArrayCopy(src, &copy)))
            throw std::bad_alloc();
        // For an array of VT_I4 (3) the tag is 0x2000 | 3 = 0x2003.
        vt = static_cast<VARTYPE>(VT_ARRAY | elem);
        parray = copy;
    }

    CComVariant& operator=(const CComVariant& src)
    {
        if (this != std::addressof(src))
            CopyOrThrow(&src);
        return *this;
    }
    CComVariant& operator=(CComVariant&& src) noexcept
    {
        if (this != std::addressof(src)) {
            // The old value must be freed before the raw copy overwrites its pointer; the
            // self-check above keeps this from destroying the value being moved.
            VariantClear(this);
            static_cast<VARIANT&>(*this) = src;
            VariantInit(&src);
        }
        return *this;
    }
    CComVariant& operator=(const VARIANT& src)
    {
        if (static_cast<const VARIANT*>(this) != &src)
            CopyOrThrow(&src);
        return *this;
    }
    template <class V>
    requires requires(V v) { CComVariant(v); }
    // The temporary is built before the old value is touched, so if construction throws, this
    // variant is unchanged.
    CComVariant& operator=(V value) { return *this = CComVariant(value); }

    bool operator==(const VARIANT& other) const noexcept;

    HRESULT Clear() noexcept { return VariantClear(this); }
    HRESULT Copy(const VARIANT* pSrc) noexcept { return VariantCopy(this, pSrc); }
    // Copies by byte length, so embedded null characters survive. The caller frees the result with
    // SysFreeString.
    HRESULT CopyTo(BSTR* pstrDest) const noexcept
    {
        if (!pstrDest)
            return E_POINTER;
        *pstrDest = nullptr;
        if (vt != VT_BSTR)
            return DISP_E_TYPEMISMATCH;
        *pstrDest = SysAllocStringByteLen(reinterpret_cast<const char*>(bstrVal), SysStringByteLen(bstrVal));
        // A null source string is not an error; only a non-null source with no copy counts as out
        // of memory.
        return (bstrVal && !*pstrDest) ? E_OUTOFMEMORY : S_OK;
    }
    // Takes over *pSrc (left VT_EMPTY).
    HRESULT Attach(VARIANT* pSrc) noexcept
    {
        if (!pSrc)
            return E_INVALIDARG;
        // If clearing fails, for example on a locked array, the function returns before *pSrc is
        // touched, so the caller still owns it.
        HRESULT hr = VariantClear(this);
        if (FAILED(hr))
            return hr;
        static_cast<VARIANT&>(*this) = *pSrc;
        pSrc->vt = VT_EMPTY;
        return S_OK;
    }
    // Hands the value to *pDest (cleared first); this variant becomes VT_EMPTY.
    HRESULT Detach(VARIANT* pDest) noexcept
    {
        if (!pDest)
            return E_POINTER;
        // *pDest must already be initialised, since its old contents are freed here.
        HRESULT hr = VariantClear(pDest);
        if (FAILED(hr))
            return hr;
        *pDest = *this;
        vt = VT_EMPTY;
        return S_OK;
    }
    // Converts in place, or from pSrc when given.
    HRESULT ChangeType(VARTYPE vtNew, const VARIANT* pSrc = nullptr) noexcept
    {
        // VariantChangeType accepts the same variant as source and destination, which makes the
        // in-place form work.
        return VariantChangeType(this, pSrc ? pSrc : this, 0, vtNew);
    }

private:
    void Init() noexcept { VariantInit(this); }
    void CopyOrThrow(const VARIANT* src)
    {
        HRESULT hr = VariantCopy(this, src);
        if (hr == E_OUTOFMEMORY)
            throw std::bad_alloc();
    }
    // Takes ownership of b and overwrites the union without freeing it, so call it only on a
    // freshly initialised variant.
    void SetBstr(BSTR b, bool expected)
    {
        if (expected && !b)
            throw std::bad_alloc();
        vt = VT_BSTR;
        bstrVal = b;
    }
};

// Equal when the types match and the values match (BSTRs by content, interfaces by pointer).
inline bool CComVariant::operator==(const VARIANT& other) const noexcept
{
    // No conversion is tried: VT_I4 5 and VT_I8 5 are unequal. Past this point both sides share
    // the same flags, so testing vt alone is enough below.
    if (vt != other.vt)
        return false;
    // The mask drops VT_BYREF and VT_ARRAY, so an array of VT_I4 also lands in the VT_I4 case;
    // each such case then compares the pointers, not the elements.
    switch (vt & VT_TYPEMASK) {
    case VT_EMPTY:
    case VT_NULL:
        return true;
    case VT_BSTR:
        if (vt & (VT_BYREF | VT_ARRAY))
            break;
        // The second test keeps a null BSTR distinct from an allocated empty one.
        return BstrView(bstrVal) == BstrView(other.bstrVal) && (bstrVal == nullptr) == (other.bstrVal == nullptr);
    case VT_I1:
    case VT_UI1:
        // Signed and unsigned types share storage, so comparing the unsigned member compares the
        // same bits.
        return (vt & (VT_BYREF | VT_ARRAY)) ? byref == other.byref : bVal == other.bVal;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL:
        return (vt & (VT_BYREF | VT_ARRAY)) ? byref == other.byref : uiVal == other.uiVal;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_ERROR:
        return (vt & (VT_BYREF | VT_ARRAY)) ? byref == other.byref : ulVal == other.ulVal;
    case VT_R4:
        // Floating-point rules apply, so a NaN is unequal even to itself.
        return (vt & (VT_BYREF | VT_ARRAY)) ? byref == other.byref : fltVal == other.fltVal;
    case VT_R8:
    case VT_DATE:
        return (vt & (VT_BYREF | VT_ARRAY)) ? byref == other.byref : dblVal == other.dblVal;
    default:
        break;
    }
    // Reached by types without a case of their own, such as VT_I8 and VT_UNKNOWN, and by
    // by-reference or array BSTRs.
    return (vt & (VT_BYREF | VT_ARRAY)) ? byref == other.byref : ullVal == other.ullVal;
}
