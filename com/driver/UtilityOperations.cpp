// IIviDriverUtility but ErrorQuery: reset, reset with defaults and disable are the core's, object locking is not
// supported, and the meter has no self-test.

#include "com/driver/DefaultImplementation.h"

#include "contracts/IErrorReporter.h"

HRESULT Dorvex::IIviDriverUtility_Reset()
{
    return DefaultImplementation<dorvex_members::IIviDriverUtility_Reset>();
}

HRESULT Dorvex::IIviDriverUtility_ResetWithDefaults()
{
    return DefaultImplementation<dorvex_members::IIviDriverUtility_ResetWithDefaults>();
}

HRESULT Dorvex::IIviDriverUtility_Disable()
{
    return DefaultImplementation<dorvex_members::IIviDriverUtility_Disable>();
}

// No I/O: a warning (a success code with error information), and the caller's values stay as they came.
HRESULT Dorvex::IIviDriverUtility_SelfTest(LONG* /*TestResult*/, BSTR* /*TestMessage*/)
{
    return GetErrorReporter()->ReportSelfTestNotSupported(std::string());
}

HRESULT Dorvex::IIviDriverUtility_LockObject()
{
    return DefaultImplementation<dorvex_members::IIviDriverUtility_LockObject>();
}

HRESULT Dorvex::IIviDriverUtility_UnlockObject()
{
    return DefaultImplementation<dorvex_members::IIviDriverUtility_UnlockObject>();
}
