// VARIANT initialisation, clearing and copying.
#include "variant_internal.h"

#include <comrt/bstr.h>
#include <comrt/unknown.h>

#include <cstring>

namespace comrt_variant {

// Initialises, clears and copies VARIANTs, with IsValidVariantType as the check on a type tag
// before it is acted on. Both copy functions build an independent copy with CopyInto, then clear
// the destination, then move the copy in, so a failed copy leaves the destination untouched.
// VariantCopyInd first turns a by-reference source into a plain view through Dereference. A
// VARIANT with VT_BYREF owns nothing: clearing only resets it, and CopyInto copies just the
// pointer.
bool IsValidVariantType(VARTYPE vt)
{
    if (vt & (VT_VECTOR | VT_RESERVED))
        return false;
    const VARTYPE base = vt & VT_TYPEMASK;
    const bool array = vt & VT_ARRAY;
    const bool byref = vt & VT_BYREF;
    switch (base) {
    case VT_EMPTY:
    case VT_NULL:
        // Neither has a value to point at or collect, so only the bare tag is accepted.
        return !array && !byref;
    case VT_VARIANT:
        return array || byref;
    case VT_I2:
    case VT_I4:
    case VT_R4:
    case VT_R8:
    case VT_CY:
    case VT_DATE:
    case VT_BSTR:
    case VT_DISPATCH:
    case VT_ERROR:
    case VT_BOOL:
    case VT_UNKNOWN:
    case VT_I1:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_I8:
    case VT_UI8:
    case VT_INT:
    case VT_UINT:
        return true;
    default:
        return false;
    }
}

// Builds a by-value view that borrows strings, arrays and interfaces from src; it must be copied,
// never cleared, or the source would lose what it owns.
HRESULT Dereference(const VARIANT* src, VARIANT& view)
{
    if (!(src->vt & VT_BYREF)) {
        view = *src;
        return S_OK;
    }
    if (!src->byref)
        return E_INVALIDARG;
    const VARTYPE vt = src->vt & ~VT_BYREF;
    VariantInit(&view);
    if (vt == VT_VARIANT) {
        const VARIANT* inner = src->pvarVal;
        if (inner->vt & VT_BYREF)
            return E_INVALIDARG; // one level only, as on Windows
        view = *inner;
        return S_OK;
    }
    view.vt = vt;
    if (vt & VT_ARRAY) {
        view.parray = *src->pparray;
        return S_OK;
    }
    switch (vt) {
    case VT_I1:
    case VT_UI1:
        // Signed and unsigned types of one width share a case, since the union members overlap and
        // only the bits matter: a VT_I1 of -1 moves as 0xFF.
        view.bVal = *src->pbVal;
        break;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL:
        view.uiVal = *src->puiVal;
        break;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_ERROR:
        view.ulVal = *src->pulVal;
        break;
    case VT_R4:
        view.fltVal = *src->pfltVal;
        break;
    case VT_I8:
    case VT_UI8:
    case VT_CY:
        view.ullVal = *src->pullVal;
        break;
    case VT_R8:
    case VT_DATE:
        view.dblVal = *src->pdblVal;
        break;
    case VT_BSTR:
        view.bstrVal = *src->pbstrVal;
        break;
    case VT_UNKNOWN:
    case VT_DISPATCH:
        view.punkVal = *src->ppunkVal;
        break;
    default:
        return DISP_E_BADVARTYPE;
    }
    return S_OK;
}

} // namespace comrt_variant

using namespace comrt_variant;

void VariantInit(VARIANTARG* pvarg)
{
    if (!pvarg)
        return;
    pvarg->vt = VT_EMPTY;
    pvarg->wReserved1 = pvarg->wReserved2 = pvarg->wReserved3 = 0;
    // Clears to the end of the structure, not just the 8 bytes of llVal, so larger union members
    // are reset too.
    std::memset(static_cast<void*>(&pvarg->llVal), 0, sizeof(VARIANT) - offsetof(VARIANT, llVal));
}

HRESULT VariantClear(VARIANTARG* pvarg)
{
    if (!pvarg)
        return E_INVALIDARG;
    const VARTYPE vt = pvarg->vt;
    if (!IsValidVariantType(vt))
        return DISP_E_BADVARTYPE;
    if (!(vt & VT_BYREF)) {
        if (vt & VT_ARRAY) {
            // On failure the variant keeps its type and pointer, so the caller still has hold of
            // the array.
            HRESULT hr = SafeArrayDestroy(pvarg->parray);
            if (FAILED(hr))
                return hr;
        } else if (vt == VT_BSTR) {
            SysFreeString(pvarg->bstrVal);
        } else if (vt == VT_UNKNOWN || vt == VT_DISPATCH) {
            // IDispatch derives from IUnknown alone, so both pointers are the same.
            if (pvarg->punkVal)
                pvarg->punkVal->Release();
        }
    }
    VariantInit(pvarg);
    return S_OK;
}

namespace {

// Deep copy of src into out (which owns nothing yet).
HRESULT CopyInto(VARIANT& out, const VARIANT& src)
{
    // Takes over all plain values at once. Pointers in out are still src's at this point, so each
    // owning type below replaces them or adds a reference.
    out = src;
    if (src.vt & VT_BYREF)
        return S_OK;
    if (src.vt & VT_ARRAY) {
        out.parray = nullptr;
        HRESULT hr = SafeArrayCopy(src.parray, &out.parray);
        if (FAILED(hr))
            VariantInit(&out);
        return hr;
    }
    if (src.vt == VT_BSTR && src.bstrVal) {
        // Copied by byte length, so embedded nulls and odd byte counts survive.
        out.bstrVal = SysAllocStringByteLen(reinterpret_cast<const char*>(src.bstrVal), SysStringByteLen(src.bstrVal));
        if (!out.bstrVal) {
            VariantInit(&out);
            return E_OUTOFMEMORY;
        }
    } else if ((src.vt == VT_UNKNOWN || src.vt == VT_DISPATCH) && src.punkVal) {
        src.punkVal->AddRef();
    }
    return S_OK;
}

} // namespace

HRESULT VariantCopy(VARIANTARG* pvargDest, const VARIANTARG* pvargSrc)
{
    if (!pvargDest || !pvargSrc)
        return E_INVALIDARG;
    if (pvargDest == pvargSrc)
        return S_OK;
    if (!IsValidVariantType(pvargSrc->vt))
        return DISP_E_BADVARTYPE;
    VARIANT copy;
    HRESULT hr = CopyInto(copy, *pvargSrc);
    if (FAILED(hr))
        return hr;
    // Cleared only after the copy exists, because the source may live in something the destination
    // owns, such as an element of its array.
    hr = VariantClear(pvargDest);
    if (FAILED(hr)) {
        // The copy holds its own string, array or reference, which would leak otherwise.
        VariantClear(&copy);
        return hr;
    }
    *pvargDest = copy;
    return S_OK;
}

HRESULT VariantCopyInd(VARIANT* pvarDest, const VARIANTARG* pvargSrc)
{
    if (!pvarDest || !pvargSrc)
        return E_INVALIDARG;
    if (!IsValidVariantType(pvargSrc->vt))
        return DISP_E_BADVARTYPE;
    if (!(pvargSrc->vt & VT_BYREF))
        return VariantCopy(pvarDest, pvargSrc);
    VARIANT view;
    HRESULT hr = Dereference(pvargSrc, view);
    if (FAILED(hr))
        return hr;
    // The view still borrows from the source, so a deep copy is made before anything is cleared;
    // the source may even point at pvarDest.
    VARIANT copy;
    hr = CopyInto(copy, view);
    if (FAILED(hr))
        return hr;
    // The destination may be the by-reference source itself (it owns nothing, so clearing is harmless).
    hr = VariantClear(pvarDest);
    if (FAILED(hr)) {
        VariantClear(&copy);
        return hr;
    }
    *pvarDest = copy;
    return S_OK;
}
