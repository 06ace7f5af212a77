#pragma once
// The one check of SAFEARRAY arguments before anything touches the array.

#include <comrt/com.h>

class IErrorReporter;

// S_OK when psa is a one-dimensional, zero-based array whose element type is expectedType (VT_NULL
// accepts any type). Otherwise, without a reporter, E_POINTER for a null array and E_INVALIDARG for
// the rest; with one, the reporter's null-pointer report (MSG_NULL_POINTER) or invalid-value
// report (MSG_INVALID_VALUE, parameter "psa") and its result.
HRESULT ValidateSafeArray(SAFEARRAY* psa, VARTYPE expectedType, IErrorReporter* reporter);
