/*
 * Implements the interface members through which the driver core calls back into itself. Reset,
 * ResetWithDefaults and the property setters go through Nested, which enters a call context, logs
 * the member and checks the initialised state before the core operation runs. The getters and
 * remaining members pass straight to the core, with neither log entry nor check.
 */
#include "InitTestDriver.h"

#include "contracts/IErrorReporter.h"
#include "fakes/driver/TestCallContext.h"

namespace {

const CTestCallContext kReset{IID_IIviDriverUtility, "IIviDriverUtility", "Reset"};
const CTestCallContext kResetWithDefaults{IID_IIviDriverUtility, "IIviDriverUtility", "ResetWithDefaults"};

} // namespace

HRESULT CNestedCalls::Nested(CInitTestDriver& driver, const CCallContext& context, const std::function<HRESULT()>& call)
{
    // Created first, so the context covers the refusal below as well as the call.
    CFakeCall wrapper(driver, context);
    // Logged ahead of the check, so a refused call is visible to the test too.
    nested.emplace_back(context.memberName);
    // This also applies to the reset that Initialize asks for: it gets through only if the driver
    // already counts as initialised at that point.
    if (!driver.IsInitialized())
        return driver.GetErrorReporter()->ReportNotInitialized(std::string());
    return call();
}

// The cast is valid only because the facade is a base of CInitTestDriver; a facade object on its
// own must not call it.
CInitTestDriver& CUtilityFacade::Driver()
{
    return static_cast<CInitTestDriver&>(*this);
}
CInitTestDriver& COperationFacade::Driver()
{
    return static_cast<CInitTestDriver&>(*this);
}

HRESULT CUtilityFacade::Reset()
{
    // Going through Core() selects the driver's own Reset; a plain Reset() here would call this
    // method again without end.
    return Driver().Nested(Driver(), kReset, [this] { return Driver().Core().Reset(); });
}
HRESULT CUtilityFacade::ResetWithDefaults()
{
    return Driver().Nested(Driver(), kResetWithDefaults, [this] { return Driver().Core().ResetWithDefaults(); });
}
HRESULT CUtilityFacade::Disable()
{
    return Driver().Core().Disable();
}
HRESULT CUtilityFacade::SelfTest(LONG* result, BSTR* message)
{
    return Driver().Core().SelfTest(result, message);
}
HRESULT CUtilityFacade::ErrorQuery(LONG* code, BSTR* message)
{
    return Driver().Core().ErrorQuery(code, message);
}
HRESULT CUtilityFacade::LockObject()
{
    return Driver().Core().LockObject();
}
HRESULT CUtilityFacade::UnlockObject()
{
    return Driver().Core().UnlockObject();
}

// Generates the setter and getter of one flag. The name is also turned into text for the log, so
// Cache is recorded as "put_Cache". The context is static, so it is built once per property and
// outlives the call.
#define DORVEX_PUT(Name)                                                                                     \
    HRESULT COperationFacade::put_##Name(VARIANT_BOOL val)                                                   \
    {                                                                                                        \
        static const CTestCallContext context{IID_IIviDriverOperation, "IIviDriverOperation", "put_" #Name}; \
        return Driver().Nested(Driver(), context, [this, val] { return Driver().Core().put_##Name(val); });  \
    }                                                                                                        \
    HRESULT COperationFacade::get_##Name(VARIANT_BOOL* val)                                                  \
    {                                                                                                        \
        return Driver().Core().get_##Name(val);                                                              \
    }
DORVEX_PUT(Cache)
DORVEX_PUT(InterchangeCheck)
DORVEX_PUT(QueryInstrumentStatus)
DORVEX_PUT(RangeCheck)
DORVEX_PUT(RecordCoercions)
DORVEX_PUT(Simulate)
#undef DORVEX_PUT

HRESULT COperationFacade::get_LogicalName(BSTR* val)
{
    // The three string properties have no setter, so they are written out instead of using the
    // macro.
    return Driver().Core().get_LogicalName(val);
}
HRESULT COperationFacade::get_IoResourceDescriptor(BSTR* val)
{
    return Driver().Core().get_IoResourceDescriptor(val);
}
HRESULT COperationFacade::get_DriverSetup(BSTR* val)
{
    return Driver().Core().get_DriverSetup(val);
}
HRESULT COperationFacade::InvalidateAllAttributes()
{
    return Driver().Core().InvalidateAllAttributes();
}
HRESULT COperationFacade::ClearInterchangeWarnings()
{
    return Driver().Core().ClearInterchangeWarnings();
}
HRESULT COperationFacade::GetNextInterchangeWarning(BSTR* val)
{
    return Driver().Core().GetNextInterchangeWarning(val);
}
HRESULT COperationFacade::ResetInterchangeCheck()
{
    return Driver().Core().ResetInterchangeCheck();
}
HRESULT COperationFacade::GetNextCoercionRecord(BSTR* val)
{
    return Driver().Core().GetNextCoercionRecord(val);
}
