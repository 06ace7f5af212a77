// The reply rule of the reading members: markers, numbers, and the result of a reading query.

#include "dmm/reading/ReadingReply.h"

#include "com/identity/DorvexErrorCodes.h"
#include "dmm/reading/ReadingValues.h"
#include "io/format/ScanNumbers.h"
#include "io/session/IIoSession.h"
#include "io/session/SessionTimeout.h"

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

HRESULT QueryReading(CDriver& driver, const MemberRow& row, double* value)
{
    // The session judges the reply with this rule: one that is neither a number nor a marker may answer another
    // command, and fails the call with the reply quoted.
    bool overRange = false;
    double number = 0;
    const auto parse = [&](std::string_view reply) {
        overRange = IsOverRangeReply(reply);
        return overRange || ParseReading(reply, number);
    };
    std::string reply;
    const HRESULT hr = driver.GetIoSession()->QueryJudged(row.command, reply, parse, kKeepSessionTimeout, nullptr);
    if (FAILED(hr)) {
        *value = 0.0;
        return hr;
    }
    *value = overRange ? kOverRangeReading : number;
    return overRange ? kIviDmmOverRange : hr;
}
