/*
 * Words each coercion as one sentence and keeps the newest in a deque that both overflow and
 * PopFront empty from the front.
 */
#include "core/cache/CoercionRecordList.h"

#include <charconv>
#include <utility>

std::string DoubleToString(double value)
{
    // to_chars with the general format and a precision is "%.15g" without the locale.
    char text[64];
    // No terminator is written, so result.ptr marks the end; 15 digits plus sign, point and
    // exponent fit easily.
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 15);
    return std::string(text, result.ptr);
}

CCoercionRecordList::CCoercionRecordList(std::int32_t limit) : limit(limit < 1 ? 1 : limit)
{}

void CCoercionRecordList::Add(std::string& out, double from, double to, const std::string& nodeName,
                              const std::string& attributeName)
{
    std::string text = "Attribute " + attributeName;
    if (!nodeName.empty())
        text += " on " + nodeName;
    text += " coerced from " + DoubleToString(from) + " to " + DoubleToString(to) + ".";

    // Room is made before the append: at limit 2 with two records held, one goes first, so the
    // count never passes limit.
    while (records.size() >= static_cast<std::size_t>(limit))
        records.pop_front();
    // Copied here, because the move below empties text.
    records.push_back(text);
    out = std::move(text);
}

std::string CCoercionRecordList::PopFront()
{
    if (records.empty())
        return {};
    std::string oldest = std::move(records.front());
    records.pop_front();
    return oldest;
}
