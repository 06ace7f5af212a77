// The reply rule of the reading members: markers, numbers, and the result of a reading query.

#include "dmm/reading/ReadingReply.h"

#include "com/identity/DorvexErrorCodes.h"
#include "core/driver/ReplyQuote.h"
#include "dmm/reading/ReadingValues.h"
#include "io/format/ScanNumbers.h"
#include "io/session/IIoSession.h"
#include "io/session/TimeoutGuard.h"

#include <cmath>
#include <string>

namespace {

// The words the meter sends in place of a number beyond its range, for every reading query.
constexpr std::string_view kOverRangeMarkers[] = {"OVLOAD", "OPEN", "RANGE", "OVFLOW"};

} // namespace

bool IsOverRangeReply(std::string_view reply)
{
    for (std::string_view marker : kOverRangeMarkers)
        if (reply.find(marker) != std::string_view::npos)
            return true;
    return false;
}

bool ParseReading(std::string_view reply, double& value)
{
    double parsed = 0;
    // The whole reply is the number: one with more behind it (a byte flipped on the line, another reply) is no
    // reading. A NaN would pass for over range; the meter marks that with words, never with "nan".
    if (FAILED(WholeTextToNumber(reply, parsed)) || std::isnan(parsed))
        return false;
    value = parsed;
    return true;
}

HRESULT InterpretReadingReply(IErrorReporter* reporter, std::string_view query, std::string_view reply, HRESULT queried,
                              ReadingRefusal refusal, double* value)
{
    if (IsOverRangeReply(reply)) {
        *value = kOverRangeReading;
        return FAILED(queried) ? queried : kIviDmmOverRange;
    }
    double number = 0;
    const bool parsed = ParseReading(reply, number);
    *value = parsed ? number : 0.0;
    if (FAILED(queried) || parsed)
        return queried;
    if (reporter == nullptr)
        return E_UNEXPECTED;
    std::string extra;
    if (refusal.namesTheReply)
        extra = ReplyQuote(query, reply);
    return reporter->ReportUnexpectedResponse(extra);
}

HRESULT QueryReading(CDriver& driver, const MemberRow& row, ReadingRefusal refusal, double* value)
{
    std::string reply;
    IIoSession* session = driver.GetIoSession();
    const HRESULT queried = session->QueryStringNoPoll(row.command, reply, kKeepSessionTimeout);
    const HRESULT hr = InterpretReadingReply(driver.GetErrorReporter(), row.command, reply, queried, refusal, value);
    if (refusal.marksOutOfStep && SUCCEEDED(queried) && FAILED(hr))
        session->Distrust();
    return hr;
}
