/*
 * Reads option text in small stateless steps: white space is trimmed, case is folded, words and
 * digits become Booleans and integers, and a string is cut at its DriverSetup marker. One
 * white-space test serves the trimming, the integer reader and the marker search, so a change to
 * it moves all three.
 */
#include "core/config/OptionText.h"

#include <cstdint>
#include <limits>

bool IsOptionSpace(char c)
{
    // A plain comparison takes any char value, negative ones included, which isspace would not.
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string TrimOptionText(std::string_view text)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && IsOptionSpace(text[begin]))
        ++begin;
    // Stopping at begin makes text of white space alone give an empty string.
    while (end > begin && IsOptionSpace(text[end - 1]))
        --end;
    return std::string(text.substr(begin, end - begin));
}

std::string LowerOptionText(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower)
        c = AsciiLower(c);
    return lower;
}

std::optional<bool> ParseOptionBoolean(std::string_view text)
{
    // The whole text must match a word; nothing is trimmed here, so " 1" is no Boolean.
    for (std::string_view word : {"true", "vi_true", "1"})
        if (EqualsIgnoringAsciiCase(text, word))
            return true;
    for (std::string_view word : {"false", "vi_false", "0"})
        if (EqualsIgnoringAsciiCase(text, word))
            return false;
    return std::nullopt;
}

LONG ParseOptionInteger(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && IsOptionSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    // Accumulate the magnitude in 64 bits and stop growing once it is past any 32-bit value.
    constexpr int64_t kLimit = int64_t(std::numeric_limits<LONG>::max()) + 1;
    int64_t magnitude = 0;
    // A magnitude of at most 2147483648 may still take one digit, reaching at most 21474836489,
    // far inside 64 bits. Later digits are passed over without being added.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        if (magnitude <= kLimit)
            magnitude = magnitude * 10 + (text[i] - '0');
    const int64_t value = negative ? -magnitude : magnitude;
    if (value > std::numeric_limits<LONG>::max())
        return std::numeric_limits<LONG>::max();
    if (value < std::numeric_limits<LONG>::min())
        return std::numeric_limits<LONG>::min();
    return static_cast<LONG>(value);
}

OptionStringParts SplitDriverSetup(std::string_view optionString)
{
    constexpr std::string_view kKeyword = "DRIVERSETUP";
    // The case change is byte for byte, so positions found in this copy also hold in optionString.
    std::string upper(optionString);
    for (char& c : upper)
        c = AsciiUpper(c);

    size_t markerEnd = std::string::npos;
    size_t position = upper.find("DRIVERSETUP=");
    if (position != std::string::npos) {
        markerEnd = position + kKeyword.size() + 1;
    } else if ((position = upper.find("DRIVERSETUP ")) != std::string::npos) {
        // Only blanks may stand between the keyword and its '='; blanks to the end make an empty DriverSetup.
        size_t i = position + kKeyword.size();
        while (i < upper.size() && IsOptionSpace(upper[i]))
            ++i;
        // "Cache=1,DriverSetup = A=1" has the keyword at 8 and '=' at 20, so markerEnd is 21: the
        // options are "Cache=1," and the setup is " A=1".
        if (i == upper.size())
            markerEnd = i;
        else if (upper[i] == '=')
            markerEnd = i + 1;
    }
    if (markerEnd == std::string::npos)
        return {optionString, std::nullopt};
    // Both views point into the caller's text, which must outlive the result.
    return {optionString.substr(0, position), optionString.substr(markerEnd)};
}
