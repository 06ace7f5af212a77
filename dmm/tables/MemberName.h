#pragma once

// Member and enumeration names are matched without regard to case. ASCII only, so the result does not
// depend on the locale.

#include <algorithm>
#include <string_view>

inline char FoldAsciiCase(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

inline bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    return std::ranges::equal(a, b, [](char x, char y) { return FoldAsciiCase(x) == FoldAsciiCase(y); });
}
