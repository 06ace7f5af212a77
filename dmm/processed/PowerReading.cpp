// The power readings of watts and volt-amperes: one query each, answered with a number or with "OVFLOW" when the
// volts or the current are beyond what the meter can compute with.

#include "com/driver/Dorvex.h"
#include "com/driver/ReadingValues.h"
#include "com/identity/DorvexErrorCodes.h"
#include "contracts/IErrorReporter.h"
#include "io/format/ScanNumbers.h"
#include "io/session/TimeoutGuard.h"

#include <string>

namespace {

HRESULT MeasurePower(Dorvex& driver, const char* query, DOUBLE* val)
{
    if (driver.GetSimulate()) {
        *val = kSimulatedReading;
        return S_OK;
    }
    std::string reply;
    const HRESULT queried = driver.GetIoSession()->QueryStringNoPoll(query, reply, CTimeoutGuard::kKeepSessionTimeout);
    if (reply.find("OVFLOW") != std::string::npos) {
        *val = kOverRangeReading;
        return FAILED(queried) ? queried : kIviDmmOverRange;
    }
    double value = 0.0;
    const HRESULT converted = TextToNumber(reply, 10, value);
    if (FAILED(queried)) {
        // What had arrived before the failure, as far as it is a number.
        *val = SUCCEEDED(converted) ? value : 0.0;
        return queried;
    }
    if (FAILED(converted)) {
        // Never a made-up 0.0 with success for a reply that holds no number.
        IErrorReporter* reporter = driver.GetErrorReporter();
        const std::string extra = std::string("Reply to '") + query + "': '" + reply + "'";
        return reporter != nullptr ? reporter->ReportUnexpectedResponse(extra) : E_UNEXPECTED;
    }
    *val = value;
    return queried;
}

} // namespace

HRESULT Dorvex::IDorvexProcessedMeasurementVA_MeasureVA(DOUBLE* val)
{
    return MeasurePower(*this, dorvex_members::IDorvexProcessedMeasurementVA_MeasureVA.command, val);
}

HRESULT Dorvex::IDorvexProcessedMeasurementWatts_MeasureWatts(DOUBLE* val)
{
    return MeasurePower(*this, dorvex_members::IDorvexProcessedMeasurementWatts_MeasureWatts.command, val);
}
