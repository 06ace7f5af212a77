// SAFEARRAY: descriptor and data management. The element type sits in a prefix just before the descriptor
// (FADF_HAVEVARTYPE); sizes and offsets are computed in 64 bits and capped, so no count can wrap.
#include <comrt/bstr.h>
#include <comrt/safearray.h>
#include <comrt/unknown.h>
#include <comrt/variant.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace {

// Largest data block we hand out; bigger requests fail with E_OUTOFMEMORY before allocating.
constexpr uint64_t kMaxDataBytes = 0x7FFFFFFFu;

// The alignment pads this to 16 bytes, so the descriptor that follows it in the same block keeps
// the alignment calloc gave the block.
struct alignas(16) Prefix {
    VARTYPE vt;
};

// Counts from the offset of rgsabound, not from sizeof(SAFEARRAY), so bounds declared inside the
// struct are not counted twice.
size_t DescriptorBytes(UINT cDims)
{
    return offsetof(SAFEARRAY, rgsabound) + size_t(cDims) * sizeof(SAFEARRAYBOUND);
}

// Holds only for a descriptor made by NewDescriptor, which puts a Prefix directly before it. A
// descriptor from elsewhere need not have these bytes.
Prefix* PrefixOf(SAFEARRAY* psa)
{
    return reinterpret_cast<Prefix*>(reinterpret_cast<char*>(psa) - sizeof(Prefix));
}

// 0 means the type cannot be an array element; SafeArrayCreate turns it into a null result. A type
// added here that owns memory or a reference also needs its flag in FeaturesFor, or its cells
// would be copied and dropped as plain bytes.
ULONG ElementSize(VARTYPE vt)
{
    switch (vt) {
    case VT_I1:
    case VT_UI1:
        return 1;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL:
        return 2;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_R4:
    case VT_ERROR:
        return 4;
    case VT_I8:
    case VT_UI8:
    case VT_R8:
    case VT_CY:
    case VT_DATE:
        return 8;
    case VT_BSTR:
    case VT_UNKNOWN:
    case VT_DISPATCH:
        return sizeof(void*);
    case VT_VARIANT:
        return sizeof(VARIANT);
    default:
        return 0;
    }
}

// The flag set here, not the VARTYPE, decides how ReleaseElements and CopyElementInto treat a
// cell.
USHORT FeaturesFor(VARTYPE vt)
{
    switch (vt) {
    case VT_BSTR:
        return FADF_HAVEVARTYPE | FADF_BSTR;
    case VT_UNKNOWN:
        return FADF_HAVEVARTYPE | FADF_UNKNOWN;
    case VT_DISPATCH:
        return FADF_HAVEVARTYPE | FADF_DISPATCH;
    case VT_VARIANT:
        return FADF_HAVEVARTYPE | FADF_VARIANT;
    default:
        return FADF_HAVEVARTYPE;
    }
}

// Total element count; false when it (or its byte size) is beyond what we allocate.
bool ElementCount(const SAFEARRAY* psa, uint64_t& count)
{
    uint64_t n = 1;
    for (USHORT d = 0; d < psa->cDims; ++d) {
        n *= psa->rgsabound[d].cElements;
        // Checked after every dimension, because the product must stay under the cap before the
        // next factor: a byte size of at most 2^31 times a 32-bit count still fits in 64 bits. A
        // bound of zero makes the count zero, which is valid.
        if (n * uint64_t(psa->cbElements ? psa->cbElements : 1) > kMaxDataBytes)
            return false;
    }
    count = n;
    return true;
}

// Gives atomic access to the plain cLocks field, so the public struct keeps its layout while
// several threads lock and unlock.
std::atomic_ref<ULONG> Locks(SAFEARRAY* psa)
{
    return std::atomic_ref<ULONG>(psa->cLocks);
}

bool IsLocked(SAFEARRAY* psa)
{
    return Locks(psa).load() != 0;
}

// These flags mark memory that did not come from this allocator, so it must not reach free or
// realloc.
bool OwnsData(const SAFEARRAY* psa)
{
    return !(psa->fFeatures & (FADF_AUTO | FADF_STATIC | FADF_EMBEDDED));
}

// Releases the cells in the half-open range [from, to). Strings and pointers are nulled
// afterwards, so a second pass over the same cells finds nothing to release. The caller must keep
// the range inside the allocated data.
void ReleaseElements(SAFEARRAY* psa, uint64_t from, uint64_t to)
{
    // Plain numbers own nothing: skip the walk, which costs a pass over large arrays.
    if (!psa->pvData || !(psa->fFeatures & (FADF_BSTR | FADF_UNKNOWN | FADF_DISPATCH | FADF_VARIANT)))
        return;
    char* base = static_cast<char*>(psa->pvData);
    for (uint64_t i = from; i < to; ++i) {
        void* cell = base + i * psa->cbElements;
        if (psa->fFeatures & FADF_BSTR) {
            BSTR* b = static_cast<BSTR*>(cell);
            SysFreeString(*b);
            *b = nullptr;
        } else if (psa->fFeatures & (FADF_UNKNOWN | FADF_DISPATCH)) {
            IUnknown** p = static_cast<IUnknown**>(cell);
            if (*p)
                (*p)->Release();
            *p = nullptr;
        } else if (psa->fFeatures & FADF_VARIANT) {
            VariantClear(static_cast<VARIANT*>(cell));
        }
    }
}

// Copies one element into a cell that holds nothing.
HRESULT CopyElementInto(const SAFEARRAY* psa, void* cell, const void* source)
{
    if (psa->fFeatures & FADF_BSTR) {
        BSTR src = *static_cast<const BSTR*>(source);
        // Copying by byte length keeps embedded NULs and odd lengths. A null string stays null and
        // is not mistaken for a failed allocation.
        BSTR copy = src ? SysAllocStringByteLen(reinterpret_cast<const char*>(src), SysStringByteLen(src)) : nullptr;
        if (src && !copy)
            return E_OUTOFMEMORY;
        *static_cast<BSTR*>(cell) = copy;
    } else if (psa->fFeatures & (FADF_UNKNOWN | FADF_DISPATCH)) {
        IUnknown* p = *static_cast<IUnknown* const*>(source);
        if (p)
            p->AddRef();
        *static_cast<IUnknown**>(cell) = p;
    } else if (psa->fFeatures & FADF_VARIANT) {
        VARIANT* dest = static_cast<VARIANT*>(cell);
        // VariantCopy clears its destination first, so the cell must be a valid empty VARIANT
        // before the call; it may hold arbitrary bytes until here.
        VariantInit(dest);
        return VariantCopy(dest, static_cast<const VARIANT*>(source));
    } else {
        std::memcpy(cell, source, psa->cbElements);
    }
    return S_OK;
}

// Byte offset of the cell named by rgIndices (left-most dimension first, varying fastest).
HRESULT CellOffset(const SAFEARRAY* psa, const LONG* rgIndices, uint64_t& offset)
{
    if (!rgIndices)
        return E_INVALIDARG;
    // With 3 elements in the left-most dimension, 4 in the next and lower bounds of 0, indices {2,
    // 1} give cell 2 + 1 * 3 = 5, which is byte offset 20 for 4-byte elements.
    uint64_t cell = 0, stride = 1;
    for (USHORT d = 0; d < psa->cDims; ++d) {
        // Bounds are stored right-most first while indices come left-most first, so the bounds are
        // read from the end.
        const SAFEARRAYBOUND& b = psa->rgsabound[psa->cDims - 1 - d];
        // The subtraction needs 64 bits: index 2147483647 with lower bound -2147483648 is
        // 4294967295 cells in, too much for a LONG.
        int64_t rel = int64_t(rgIndices[d]) - int64_t(b.lLbound);
        if (rel < 0 || uint64_t(rel) >= b.cElements)
            return DISP_E_BADINDEX;
        cell += uint64_t(rel) * stride;
        stride *= b.cElements;
    }
    offset = cell * psa->cbElements;
    return S_OK;
}

// Makes prefix, descriptor and bounds as one zeroed block: no locks, null data and zero bounds.
// The caller fills the bounds before calling AllocateData, and keeps cDims within 16 bits.
SAFEARRAY* NewDescriptor(VARTYPE vt, UINT cDims)
{
    char* block = static_cast<char*>(std::calloc(1, sizeof(Prefix) + DescriptorBytes(cDims)));
    if (!block)
        return nullptr;
    reinterpret_cast<Prefix*>(block)->vt = vt;
    auto* psa = reinterpret_cast<SAFEARRAY*>(block + sizeof(Prefix));
    psa->cDims = static_cast<USHORT>(cDims);
    psa->fFeatures = FeaturesFor(vt);
    psa->cbElements = ElementSize(vt);
    return psa;
}

void FreeDescriptor(SAFEARRAY* psa)
{
    // The block starts at the prefix, so that is the address to free. The data block is separate
    // and must already be gone or belong to someone else.
    std::free(PrefixOf(psa));
}

// Allocates zeroed data for the bounds in psa; at least one byte so pvData is never null for a live array.
HRESULT AllocateData(SAFEARRAY* psa)
{
    uint64_t count = 0;
    if (!ElementCount(psa, count))
        return E_OUTOFMEMORY;
    size_t bytes = static_cast<size_t>(count * psa->cbElements);
    // Zeroed cells are valid empty elements (null string, null pointer, VT_EMPTY), so
    // ReleaseElements can run over cells that were never filled.
    psa->pvData = std::calloc(bytes ? bytes : 1, 1);
    return psa->pvData ? S_OK : E_OUTOFMEMORY;
}

bool ValidDims(const SAFEARRAY* psa)
{
    return psa->cDims > 0;
}

} // namespace

SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT cDims, const SAFEARRAYBOUND* rgsabound)
{
    // cDims is stored in a USHORT, so a larger count would be cut off.
    if (cDims == 0 || cDims > 0xFFFF || !rgsabound || ElementSize(vt) == 0)
        return nullptr;
    SAFEARRAY* psa = NewDescriptor(vt, cDims);
    if (!psa)
        return nullptr;
    // Stored right-most dimension first, as on Windows.
    for (UINT i = 0; i < cDims; ++i)
        psa->rgsabound[i] = rgsabound[cDims - 1 - i];
    if (FAILED(AllocateData(psa))) {
        FreeDescriptor(psa);
        return nullptr;
    }
    return psa;
}

SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lLbound, ULONG cElements)
{
    SAFEARRAYBOUND bound{cElements, lLbound};
    return SafeArrayCreate(vt, 1, &bound);
}

// On success the array takes over `data` and later releases it with std::free, so it must come
// from malloc or a relative. When null is returned, `data` still belongs to the caller.
SAFEARRAY* SafeArrayCreateVectorFromBytes(VARTYPE vt, LONG lLbound, void* data, ULONG cElements)
{
    if ((vt != VT_UI1 && vt != VT_I1) || (!data && cElements > 0))
        return nullptr;
    SAFEARRAY* psa = NewDescriptor(vt, 1);
    if (!psa)
        return nullptr;
    psa->rgsabound[0] = SAFEARRAYBOUND{cElements, lLbound};
    // A live array never has null data.
    psa->pvData = data ? data : std::calloc(1, 1);
    if (!psa->pvData) {
        FreeDescriptor(psa);
        return nullptr;
    }
    return psa;
}

// Empties the array but keeps the descriptor. Elements are released before their memory is freed;
// for memory the array does not own, only the elements are released and the bounds stay.
HRESULT SafeArrayDestroyData(SAFEARRAY* psa)
{
    if (!psa)
        return E_INVALIDARG;
    if (IsLocked(psa))
        return DISP_E_ARRAYISLOCKED;
    uint64_t count = 0;
    if (ElementCount(psa, count))
        ReleaseElements(psa, 0, count);
    if (OwnsData(psa)) {
        std::free(psa->pvData);
        psa->pvData = nullptr;
        // Zero counts match the missing data, so a later SafeArrayDestroy finds nothing to
        // release.
        for (USHORT d = 0; d < psa->cDims; ++d)
            psa->rgsabound[d].cElements = 0;
    }
    return S_OK;
}

// Null succeeds here, unlike in SafeArrayDestroyData. A locked array is left whole and the error
// returned, so the caller still owns it.
HRESULT SafeArrayDestroy(SAFEARRAY* psa)
{
    if (!psa)
        return S_OK;
    HRESULT hr = SafeArrayDestroyData(psa);
    if (FAILED(hr))
        return hr;
    if (!(psa->fFeatures & (FADF_AUTO | FADF_STATIC | FADF_EMBEDDED)))
        FreeDescriptor(psa);
    return S_OK;
}

HRESULT SafeArrayLock(SAFEARRAY* psa)
{
    if (!psa)
        return E_INVALIDARG;
    auto locks = Locks(psa);
    ULONG n = locks.load();
    do {
        // A failed exchange reloads n, so the limit is tested again against the current count on
        // each pass.
        if (n >= 0xFFFF)
            return E_UNEXPECTED;
    } while (!locks.compare_exchange_weak(n, n + 1));
    return S_OK;
}

HRESULT SafeArrayUnlock(SAFEARRAY* psa)
{
    if (!psa)
        return E_INVALIDARG;
    auto locks = Locks(psa);
    ULONG n = locks.load();
    do {
        // Refusing at zero keeps an unmatched unlock from wrapping the count to 4294967295, which
        // would leave the array locked.
        if (n == 0)
            return E_UNEXPECTED;
    } while (!locks.compare_exchange_weak(n, n - 1));
    return S_OK;
}

HRESULT SafeArrayAccessData(SAFEARRAY* psa, void** ppvData)
{
    if (!psa || !ppvData)
        return E_INVALIDARG;
    // The lock makes SafeArrayDestroy and SafeArrayRedim fail, so the pointer stays valid until
    // the matching SafeArrayUnaccessData.
    HRESULT hr = SafeArrayLock(psa);
    *ppvData = SUCCEEDED(hr) ? psa->pvData : nullptr;
    return hr;
}

HRESULT SafeArrayUnaccessData(SAFEARRAY* psa)
{
    return SafeArrayUnlock(psa);
}

UINT SafeArrayGetDim(SAFEARRAY* psa)
{
    return psa ? psa->cDims : 0;
}

UINT SafeArrayGetElemsize(SAFEARRAY* psa)
{
    return psa ? psa->cbElements : 0;
}

HRESULT SafeArrayGetLBound(SAFEARRAY* psa, UINT nDim, LONG* plLbound)
{
    if (!psa || !plLbound)
        return E_INVALIDARG;
    // nDim counts from 1 at the left-most dimension; of three dimensions, number 1 is stored at
    // index 2.
    if (nDim == 0 || nDim > psa->cDims)
        return DISP_E_BADINDEX;
    *plLbound = psa->rgsabound[psa->cDims - nDim].lLbound;
    return S_OK;
}

HRESULT SafeArrayGetUBound(SAFEARRAY* psa, UINT nDim, LONG* plUbound)
{
    if (!psa || !plUbound)
        return E_INVALIDARG;
    if (nDim == 0 || nDim > psa->cDims)
        return DISP_E_BADINDEX;
    // An empty dimension reports an upper bound one below its lower bound: lower bound 0 with no
    // elements gives -1.
    const SAFEARRAYBOUND& b = psa->rgsabound[psa->cDims - nDim];
    *plUbound = static_cast<LONG>(int64_t(b.lLbound) + int64_t(b.cElements) - 1);
    return S_OK;
}

HRESULT SafeArrayGetVartype(SAFEARRAY* psa, VARTYPE* pvt)
{
    if (!psa || !pvt)
        return E_INVALIDARG;
    // The prefix is read only when the flag says it exists. Otherwise the type comes from the
    // element flags, and an array of plain numbers without a prefix has no answer.
    if (psa->fFeatures & FADF_HAVEVARTYPE)
        *pvt = PrefixOf(psa)->vt;
    else if (psa->fFeatures & FADF_BSTR)
        *pvt = VT_BSTR;
    else if (psa->fFeatures & FADF_UNKNOWN)
        *pvt = VT_UNKNOWN;
    else if (psa->fFeatures & FADF_DISPATCH)
        *pvt = VT_DISPATCH;
    else if (psa->fFeatures & FADF_VARIANT)
        *pvt = VT_VARIANT;
    else
        return E_INVALIDARG;
    return S_OK;
}

// Takes no lock, so the pointer lasts only until the data is freed or resized.
HRESULT SafeArrayPtrOfIndex(SAFEARRAY* psa, const LONG* rgIndices, void** ppvData)
{
    if (!psa || !ppvData)
        return E_INVALIDARG;
    *ppvData = nullptr;
    if (!ValidDims(psa) || !psa->pvData)
        return E_INVALIDARG;
    uint64_t offset = 0;
    HRESULT hr = CellOffset(psa, rgIndices, offset);
    if (SUCCEEDED(hr))
        *ppvData = static_cast<char*>(psa->pvData) + offset;
    return hr;
}

// The caller receives its own copy, and must free the string, release the interface or clear the
// VARIANT.
HRESULT SafeArrayGetElement(SAFEARRAY* psa, const LONG* rgIndices, void* pv)
{
    if (!psa || !pv)
        return E_INVALIDARG;
    void* cell = nullptr;
    HRESULT hr = SafeArrayPtrOfIndex(psa, rgIndices, &cell);
    if (FAILED(hr))
        return hr;
    hr = SafeArrayLock(psa);
    if (FAILED(hr))
        return hr;
    // The destination's previous content is ignored, as on Windows.
    hr = CopyElementInto(psa, pv, cell);
    SafeArrayUnlock(psa);
    return hr;
}

HRESULT SafeArrayPutElement(SAFEARRAY* psa, const LONG* rgIndices, const void* pv)
{
    if (!psa)
        return E_INVALIDARG;
    void* cell = nullptr;
    HRESULT hr = SafeArrayPtrOfIndex(psa, rgIndices, &cell);
    if (FAILED(hr))
        return hr;
    // BSTR and interface elements come by value (pv is the BSTR / the pointer itself).
    const bool byValue = psa->fFeatures & (FADF_BSTR | FADF_UNKNOWN | FADF_DISPATCH);
    // A null string or interface is a legal value and empties the cell; for other types pv must
    // point at the element.
    if (!pv && !byValue)
        return E_INVALIDARG;
    hr = SafeArrayLock(psa);
    if (FAILED(hr))
        return hr;
    if (psa->fFeatures & FADF_VARIANT) {
        hr = VariantCopy(static_cast<VARIANT*>(cell), static_cast<const VARIANT*>(pv));
    } else if (byValue) {
        // Copy first, then drop the old value: putting an element onto itself stays safe.
        alignas(void*) unsigned char fresh[sizeof(void*)];
        // pv is itself the element here, so its address is passed as the place to read it from. If
        // the copy fails, the cell keeps its old value.
        hr = CopyElementInto(psa, fresh, &pv);
        if (SUCCEEDED(hr)) {
            // Dividing the byte offset by the element size gives the cell index back: offset 24
            // with 8-byte elements is cell 3, so the range is [3, 4).
            ReleaseElements(psa, uint64_t(static_cast<char*>(cell) - static_cast<char*>(psa->pvData)) / psa->cbElements,
                            uint64_t(static_cast<char*>(cell) - static_cast<char*>(psa->pvData)) / psa->cbElements + 1);
            std::memcpy(cell, fresh, sizeof(void*));
        }
    } else {
        std::memcpy(cell, pv, psa->cbElements);
    }
    SafeArrayUnlock(psa);
    return hr;
}

HRESULT SafeArrayCopy(SAFEARRAY* psa, SAFEARRAY** ppsaOut)
{
    if (!ppsaOut)
        return E_INVALIDARG;
    *ppsaOut = nullptr;
    if (!psa)
        return S_OK;
    VARTYPE vt = VT_EMPTY;
    // The copy's cells are sized from the type, so a source whose element size differs could not
    // be walked with the same stride.
    if (FAILED(SafeArrayGetVartype(psa, &vt)) || ElementSize(vt) != psa->cbElements || !ValidDims(psa))
        return E_INVALIDARG;
    SAFEARRAY* copy = NewDescriptor(vt, psa->cDims);
    if (!copy)
        return E_OUTOFMEMORY;
    std::memcpy(copy->rgsabound, psa->rgsabound, size_t(psa->cDims) * sizeof(SAFEARRAYBOUND));
    HRESULT hr = AllocateData(copy);
    if (FAILED(hr)) {
        FreeDescriptor(copy);
        return hr;
    }
    uint64_t count = 0;
    // Cannot fail, since AllocateData has just accepted the same bounds.
    ElementCount(copy, count);
    if (psa->pvData) {
        const char* from = static_cast<const char*>(psa->pvData);
        char* to = static_cast<char*>(copy->pvData);
        for (uint64_t i = 0; i < count && SUCCEEDED(hr); ++i)
            hr = CopyElementInto(copy, to + i * copy->cbElements, from + i * copy->cbElements);
    }
    if (FAILED(hr)) {
        SafeArrayDestroy(copy); // the cells not reached are zero, so this releases exactly what was copied
        return hr;
    }
    *ppsaOut = copy;
    return S_OK;
}

// Replaces only the right-most dimension, stored at index 0. It varies slowest, so kept cells stay
// at their offsets: growing a 3 by 2 array of VT_I4 to 3 by 4 goes from 24 to 48 bytes, and the
// first 24 do not move within the block.
HRESULT SafeArrayRedim(SAFEARRAY* psa, const SAFEARRAYBOUND* psaboundNew)
{
    if (!psa || !psaboundNew || !ValidDims(psa))
        return E_INVALIDARG;
    if (IsLocked(psa))
        return DISP_E_ARRAYISLOCKED;
    if ((psa->fFeatures & FADF_FIXEDSIZE) || !OwnsData(psa))
        return E_INVALIDARG;
    uint64_t oldCount = 0;
    if (!ElementCount(psa, oldCount))
        return E_UNEXPECTED;
    const SAFEARRAYBOUND saved = psa->rgsabound[0];
    psa->rgsabound[0] = *psaboundNew;
    uint64_t newCount = 0;
    if (!ElementCount(psa, newCount)) {
        psa->rgsabound[0] = saved;
        return E_OUTOFMEMORY;
    }
    const size_t oldBytes = static_cast<size_t>(oldCount * psa->cbElements);
    const size_t newBytes = static_cast<size_t>(newCount * psa->cbElements);
    if (newCount < oldCount) {
        // Must come before the shrink, which gives up the memory holding these strings and
        // references.
        ReleaseElements(psa, newCount, oldCount);
        if (void* smaller = std::realloc(psa->pvData, newBytes ? newBytes : 1))
            psa->pvData = smaller; // a failed shrink keeps the larger block, which is still valid
    } else if (newCount > oldCount) {
        void* larger = std::realloc(psa->pvData, newBytes);
        if (!larger) {
            // A failed realloc leaves the old block intact, so restoring the bound puts the array
            // back as it was.
            psa->rgsabound[0] = saved;
            return E_OUTOFMEMORY;
        }
        // New cells must start as empty elements, because realloc leaves the added bytes undefined
        // and a later release would treat them as pointers.
        std::memset(static_cast<char*>(larger) + oldBytes, 0, newBytes - oldBytes);
        psa->pvData = larger;
    }
    return S_OK;
}
