// The primary and secondary readings. Each query sends its own text and reads the whole reply without a status
// poll, under the session's time-out; MaxTimeMilliseconds is traced and otherwise not used.

#include "com/driver/Dorvex.h"
#include "com/driver/ReadingValues.h"
#include "dmm/measure/ReadingReply.h"
#include "io/session/IIoSession.h"
#include "io/session/TimeoutGuard.h"

#include <string>

using namespace dorvex_measure;

namespace {

HRESULT QueryReading(CDriver& driver, const char* query, DOUBLE* val)
{
    std::string reply;
    IIoSession* session = driver.GetIoSession();
    const HRESULT queried = session->QueryStringNoPoll(query, reply, CTimeoutGuard::kKeepSessionTimeout);
    const HRESULT hr = InterpretReadingReply(*driver.GetErrorReporter(), reply, queried, val);
    // A reply that is no reading may answer another command.
    if (SUCCEEDED(queried) && FAILED(hr))
        session->MarkOutOfStep();
    return hr;
}

} // namespace

HRESULT Dorvex::IDorvexMeasurement_Read(DOUBLE MaxTimeMilliseconds, DOUBLE* val)
{
    DorvexIviDmmFunctionEnum primary{};
    const HRESULT recorded = static_cast<IDorvex&>(*this).get_PrimaryFunction(&primary);
    if (GetSimulate()) {
        *val = kSimulatedReading;
        return recorded;
    }
    return QueryReading(*this, dorvex_members::IDorvexMeasurement_Read.command,
                        val); // the query's result replaces the read's
}

HRESULT Dorvex::IDorvexMeasurement_ReadSecondary(DOUBLE* val)
{
    DorvexSecondaryFunctionEnum secondary = DorvexSecondaryFunctionNone;
    static_cast<IDorvex&>(*this).get_SecondaryFunction(&secondary); // a failed read leaves None
    if (secondary == DorvexSecondaryFunctionNone) {
        *val = kOverRangeReading;
        return S_DORVEX_NO_SECONDARY_FUNCTION_SELECTED;
    }
    if (GetSimulate()) {
        *val = kSimulatedReading;
        return S_OK;
    }
    return QueryReading(*this, dorvex_members::IDorvexMeasurement_ReadSecondary.command, val);
}
