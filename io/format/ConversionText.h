#pragma once
// Character classes and small readers shared by the format scanner and the two conversion expanders.

#include <climits>
#include <cstddef>
#include <string_view>

#include <comrt/com.h>

constexpr bool IsFormatDigit(char c)
{
    return c >= '0' && c <= '9';
}
constexpr bool IsFormatBlank(char c)
{
    return c == ' ' || c == '\t';
}

constexpr std::string_view TrimBlanks(std::string_view s)
{
    while (!s.empty() && IsFormatBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsFormatBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// The one rule for 16-bit enumeration values: the name, trimmed of blanks, equals
// "VARIANT_BOOL" without regard to case. Used by the printf and the scanf side.
constexpr bool IsVariantBoolName(std::string_view name)
{
    constexpr std::string_view kName = "VARIANT_BOOL";
    name = TrimBlanks(name);
    if (name.size() != kName.size())
        return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        if (c != kName[i])
            return false;
    }
    return true;
}

// Reads the run of digits at text[i], stopping before end; E_UNEXPECTED past INT_MAX.
inline HRESULT ReadDecimalRun(std::string_view text, std::size_t& i, std::size_t end, long long& value)
{
    value = 0;
    while (i < end && IsFormatDigit(text[i])) {
        value = value * 10 + (text[i] - '0');
        if (value > INT_MAX)
            return E_UNEXPECTED;
        ++i;
    }
    return S_OK;
}
