// SAFEARRAY: self-describing arrays of OLE Automation.
// rgsabound is stored as on Windows: rgsabound[0] is the right-most (slowest-varying) dimension; index arrays passed
// to Get/PutElement/PtrOfIndex list the left-most dimension first, and it varies fastest in memory.
// SafeArrayRedim changes the right-most dimension, so the data kept stays in place.
#pragma once

#include <comrt/types.h>
#include <comrt/hresult.h>

struct SAFEARRAYBOUND {
    ULONG cElements;
    LONG lLbound;
};
typedef SAFEARRAYBOUND* LPSAFEARRAYBOUND;

struct SAFEARRAY {
    USHORT cDims;
    USHORT fFeatures;
    ULONG cbElements;
    ULONG cLocks;
    PVOID pvData;
    SAFEARRAYBOUND rgsabound[1]; // cDims entries
};
typedef SAFEARRAY* LPSAFEARRAY;

#define FADF_AUTO 0x0001
#define FADF_STATIC 0x0002
#define FADF_EMBEDDED 0x0004
#define FADF_FIXEDSIZE 0x0010
#define FADF_RECORD 0x0020
#define FADF_HAVEIID 0x0040
#define FADF_HAVEVARTYPE 0x0080
#define FADF_BSTR 0x0100
#define FADF_UNKNOWN 0x0200
#define FADF_DISPATCH 0x0400
#define FADF_VARIANT 0x0800
#define FADF_RESERVED 0xF008

// Element types: VT_UI1 I1 I2 UI2 I4 UI4 INT UINT I8 UI8 R4 R8 BOOL ERROR CY DATE BSTR VARIANT UNKNOWN DISPATCH.
SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT cDims, const SAFEARRAYBOUND* rgsabound);
SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lLbound, ULONG cElements);
// Extension: a vector of bytes (VT_UI1 or VT_I1) that takes over `data`, a block from malloc of at least cElements
// bytes (may be null when cElements is 0), so that received bytes are handed over without a copy. Null for another
// type or on exhaustion; the caller then still owns `data`.
SAFEARRAY* SafeArrayCreateVectorFromBytes(VARTYPE vt, LONG lLbound, void* data, ULONG cElements);
HRESULT SafeArrayDestroy(SAFEARRAY* psa);     // DISP_E_ARRAYISLOCKED while locked; releases BSTR/VARIANT/interfaces
HRESULT SafeArrayDestroyData(SAFEARRAY* psa); // frees the elements, keeps the descriptor (no elements afterwards)
HRESULT SafeArrayLock(SAFEARRAY* psa);
HRESULT SafeArrayUnlock(SAFEARRAY* psa); // E_UNEXPECTED when not locked
HRESULT SafeArrayAccessData(SAFEARRAY* psa, void** ppvData);
HRESULT SafeArrayUnaccessData(SAFEARRAY* psa);
UINT SafeArrayGetDim(SAFEARRAY* psa);
UINT SafeArrayGetElemsize(SAFEARRAY* psa);
HRESULT SafeArrayGetLBound(SAFEARRAY* psa, UINT nDim, LONG* plLbound); // nDim counts from 1 (left-most)
HRESULT SafeArrayGetUBound(SAFEARRAY* psa, UINT nDim, LONG* plUbound);
HRESULT SafeArrayGetVartype(SAFEARRAY* psa, VARTYPE* pvt);
// GetElement copies out (a new BSTR, a VariantCopy, an AddRef'd interface). PutElement copies in: for VT_BSTR pass
// the BSTR itself, for VT_UNKNOWN/VT_DISPATCH the interface pointer, otherwise a pointer to the value.
HRESULT SafeArrayGetElement(SAFEARRAY* psa, const LONG* rgIndices, void* pv);
HRESULT SafeArrayPutElement(SAFEARRAY* psa, const LONG* rgIndices, const void* pv);
HRESULT SafeArrayPtrOfIndex(SAFEARRAY* psa, const LONG* rgIndices, void** ppvData);
HRESULT SafeArrayCopy(SAFEARRAY* psa, SAFEARRAY** ppsaOut); // deep copy; null source gives null
HRESULT SafeArrayRedim(SAFEARRAY* psa, const SAFEARRAYBOUND* psaboundNew);
