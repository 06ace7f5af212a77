#pragma once
// Character classes and small readers shared by the format scanner and the two conversion expanders.

#include <climits>
#include <cstddef>
#include <string_view>

#include <comrt/com.h>

inline bool IsFormatDigit(char c)
{
    return c >= '0' && c <= '9';
}
inline bool IsFormatBlank(char c)
{
    return c == ' ' || c == '\t';
}

inline std::string_view TrimBlanks(std::string_view s)
{
    while (!s.empty() && IsFormatBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsFormatBlank(s.back()))
        s.remove_suffix(1);
    return s;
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
