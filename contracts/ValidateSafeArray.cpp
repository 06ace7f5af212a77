/*
 * Tests the array in a fixed order, null, dimensions, lower bound, element type, and stops at the
 * first failure, which becomes a bare HRESULT or the reporter's result.
 */
#include "contracts/ValidateSafeArray.h"

#include "contracts/IErrorReporter.h"

#include <string>

namespace {

HRESULT RefuseArray(IErrorReporter* reporter, const char* description)
{
    if (reporter == nullptr)
        return E_INVALIDARG;
    return reporter->ReportInvalidValueInCurrentMethod("psa", "<Unknown Value>", description);
}

} // namespace

HRESULT ValidateSafeArray(SAFEARRAY* psa, VARTYPE expectedType, IErrorReporter* reporter)
{
    if (psa == nullptr) {
        if (reporter == nullptr)
            return E_POINTER;
        return reporter->ReportNullPointerInCurrentMethod("SAFEARRAY is NULL.", std::string());
    }

    if (SafeArrayGetDim(psa) != 1)
        return RefuseArray(reporter, "SAFEARRAY is not one-dimensional.");

    LONG lowerBound = 0;
    // Dimension 1 is the only one left after the test above; a failed query counts as a nonzero
    // bound.
    if (FAILED(SafeArrayGetLBound(psa, 1, &lowerBound)) || lowerBound != 0)
        return RefuseArray(reporter, "SAFEARRAY is not zero-based.");

    if (expectedType == VT_NULL)
        return S_OK;

    VARTYPE elementType = VT_EMPTY;
    // An array whose element type cannot be read passes only under VT_NULL.
    if (FAILED(SafeArrayGetVartype(psa, &elementType)) || elementType != expectedType)
        return RefuseArray(reporter, "SAFEARRAY was not of the expected type.");

    return S_OK;
}
