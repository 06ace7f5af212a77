// Reading replies: markers, numbers, and the result of a reading query.

#include "dmm/measure/ReadingReply.h"

#include "com/driver/ReadingValues.h"
#include "com/identity/DorvexErrorCodes.h"
#include "io/format/ScanNumbers.h"

#include <cmath>
#include <string>

namespace dorvex_measure {

bool IsOverRangeReply(std::string_view reply)
{
    for (std::string_view marker : {"OVLOAD", "OPEN", "RANGE", "OVFLOW"})
        if (reply.find(marker) != std::string_view::npos)
            return true;
    return false;
}

bool ParseReading(std::string_view reply, double& value)
{
    double parsed = 0;
    // A NaN would pass for over range; the meter marks that with words, never with "nan".
    if (FAILED(TextToNumber(reply, 10, parsed)) || std::isnan(parsed))
        return false;
    value = parsed;
    return true;
}

HRESULT InterpretReadingReply(IErrorReporter& reporter, std::string_view reply, HRESULT queried, double* value)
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
    return reporter.ReportUnexpectedResponse(std::string());
}

} // namespace dorvex_measure
