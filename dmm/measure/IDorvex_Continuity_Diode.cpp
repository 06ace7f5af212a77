// The continuity and diode tests: null switched off, then the test's own command, then the function recorded.

#include "com/driver/Dorvex.h"
#include "com/driver/PendingCommand.h"

namespace {

HRESULT SelectTest(Dorvex& driver, IDorvex& dorvex, DorvexIviDmmFunctionEnum function)
{
    // The meter gets null off and then the test's command; either one refused (its status poll included) is the
    // result, and the function is recorded only once the meter has taken both.
    HRESULT hr = dorvex.Null(VARIANT_FALSE);
    if (FAILED(hr))
        return hr;
    hr = SendPendingCommand(driver);
    if (FAILED(hr))
        return hr;
    const HRESULT recorded = dorvex.put_PrimaryFunction(function);
    return FAILED(recorded) ? recorded : hr;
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
