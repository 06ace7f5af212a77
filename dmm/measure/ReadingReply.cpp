// Reading replies: markers, numbers, and the result of a reading query.

#include "dmm/measure/ReadingReply.h"

#include "com/identity/DorvexErrorCodes.h"

#include <charconv>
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
    const std::size_t start = reply.find_first_not_of(" \t");
    if (start == std::string_view::npos)
        return false;
    std::string_view text = reply.substr(start);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty() || !((text.front() >= '0' && text.front() <= '9') || text.front() == '.'))
        return false;
    double magnitude = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    if (error == std::errc::invalid_argument)
        return false;
    if (error == std::errc::result_out_of_range)
        return false; // beyond a double: no reading the meter can give
    value = negative ? -magnitude : magnitude;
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
