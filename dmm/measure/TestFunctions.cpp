// The continuity and diode tests: recorded as the primary function, null switched off, then the test's own command.

#include "com/driver/Dorvex.h"
#include "dmm/measure/PendingCommand.h"

namespace {

HRESULT SelectTest(Dorvex& driver, IDorvex& dorvex, DorvexIviDmmFunctionEnum function)
{
    // Only the test's own command decides the result.
    if (SUCCEEDED(dorvex.put_PrimaryFunction(function)))
        dorvex.Null(VARIANT_FALSE);
    return dorvex_measure::SendPendingCommandUnlessSimulating(driver);
}

} // namespace

HRESULT Dorvex::IDorvex_Continuity()
{
    return SelectTest(*this, *this, DorvexIviDmmFunctionContinuity);
}

HRESULT Dorvex::IDorvex_Diode()
{
    return SelectTest(*this, *this, DorvexIviDmmFunctionDiode);
}
