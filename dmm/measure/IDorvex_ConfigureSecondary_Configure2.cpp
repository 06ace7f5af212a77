// The secondary measurement: ConfigureSecondary with a range setting, Configure2 with a range value. Each checks the
// secondary function against the recorded primary one and records it once the meter has it.

#include "com/driver/Dorvex.h"
#include "dmm/tables/CommandConverters.h"
#include "dmm/tables/NameConverters.h"
#include "io/session/IIoSession.h"
#include "io/session/SessionTimeout.h"

#include <string>

namespace {

bool IsCurrent(DorvexSecondaryFunctionEnum function)
{
    return function == DorvexSecondaryFunctionDCCurrent || function == DorvexSecondaryFunctionACCurrent;
}

// The meter measures a secondary quantity only beside another one, and frequency only beside an AC quantity.
bool RefusedBesides(DorvexSecondaryFunctionEnum secondary, DorvexIviDmmFunctionEnum primary)
{
    switch (secondary) {
    case DorvexSecondaryFunctionDCVolts:
    case DorvexSecondaryFunctionACVolts:
    case DorvexSecondaryFunctionDCCurrent:
    case DorvexSecondaryFunctionACCurrent:
        return static_cast<LONG>(secondary) == static_cast<LONG>(primary);
    case DorvexSecondaryFunctionFreq:
        return primary != DorvexIviDmmFunctionACVolts && primary != DorvexIviDmmFunctionACCurrent;
    default:
        return false;
    }
}

// Configure2 refuses the DC quantities beside frequency as well.
bool Configure2Refuses(DorvexSecondaryFunctionEnum secondary, DorvexIviDmmFunctionEnum primary)
{
    const bool dc = secondary == DorvexSecondaryFunctionDCVolts || secondary == DorvexSecondaryFunctionDCCurrent;
    return RefusedBesides(secondary, primary) || (dc && primary == DorvexIviDmmFunctionFreq);
}

HRESULT RefuseFunction(CDriver& driver, DorvexSecondaryFunctionEnum function)
{
    return driver.GetErrorReporter()->ReportInvalidStringValueInCurrentMethod(
        "Function", EnumValueText(*GetSecondaryFunctionNameConverter(), function), std::string());
}

} // namespace

HRESULT Dorvex::IDorvex_ConfigureSecondary(DorvexSecondaryFunctionEnum Function, DorvexSecondaryRangeEnum Range)
{
    IDorvex& dorvex = *this;
    DorvexIviDmmFunctionEnum primary{};
    dorvex.get_PrimaryFunction(&primary); // a failed read leaves the wrapper's 0

    // The meter has no command that ends a secondary measurement: None is recorded, so that no secondary reading is
    // taken, and nothing is sent, as while simulating.
    if (GetSimulate() || Function == DorvexSecondaryFunctionNone) {
        const HRESULT hr = dorvex.put_SecondaryFunction(Function);
        return GetSimulate() ? S_OK : hr;
    }
    if (RefusedBesides(Function, primary))
        return RefuseFunction(*this, Function);

    HRESULT hr = S_OK;
    if (!IsCurrent(Function)) {
        if (Range != DorvexSecondaryRangeAutoRange)
            return GetErrorReporter()->ReportInvalidStringValueInCurrentMethod(
                "Range", EnumValueText(*GetSecondaryRangeNameConverter(), Range), std::string());
        hr = SendCommand();
    } else if (Range == DorvexSecondaryRangeAutoRange) {
        // An automatic current range is the header alone.
        hr = GetIoSession()->WriteStringNoPoll(SecondaryFunctionHeader(Function), true,
                                               kKeepSessionTimeout);
    } else {
        hr = SendCommand();
    }
    if (FAILED(hr))
        return hr;
    return dorvex.put_SecondaryFunction(Function);
}

HRESULT Dorvex::IDorvex_Configure2(DorvexSecondaryFunctionEnum Function, DOUBLE Range)
{
    IDorvex& dorvex = *this;
    DorvexIviDmmFunctionEnum primary{};
    const HRESULT primaryRead = dorvex.get_PrimaryFunction(&primary);
    const DorvexSecondaryRangeEnum range =
        IsCurrent(Function) && Range > 1 ? DorvexSecondaryRange10A : DorvexSecondaryRangeAutoRange;

    if (GetSimulate()) {
        dorvex.put_SecondaryFunction(Function);
        return S_OK;
    }
    if (Configure2Refuses(Function, primary))
        return RefuseFunction(*this, Function);
    if (FAILED(primaryRead))
        return primaryRead;
    // A secondary function the meter did not take is not recorded.
    const HRESULT hr = dorvex.ConfigureSecondary(Function, range);
    if (FAILED(hr))
        return hr;
    return dorvex.put_SecondaryFunction(Function);
}
