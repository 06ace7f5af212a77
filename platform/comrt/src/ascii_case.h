// Case-insensitive matching of names (members, parameters, registry keys, version-resource keys). Only ASCII
// letters fold, so the result never depends on a locale.
#pragma once

#include <cstddef>
#include <string_view>

namespace comrt_text {

constexpr char AsciiUpper(char c) noexcept { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

constexpr bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) noexcept {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
    return true;
}

} // namespace comrt_text
