/*
 * Prints a number with a printf format chosen at run time. Both public functions scan the format
 * against the letters that fit their argument type, substitute a default if the scan fails, then
 * share one template that switches only the calling thread's locale around the print.
 */
#include "core/errors/ValueText.h"

#include <clocale>
#include <cstdio>
#include <cstring>
#include <locale.h>
#include <vector>

namespace {

// True when format holds exactly one conversion whose letter is in letters,
// with flags, width and precision only (no '*', no 'n'); "%%" is allowed.
bool IsSingleConversion(const std::string& format, const char* letters, bool allowLongModifier)
{
    int conversions = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%')
            continue;
        ++i;
        if (i < format.size() && format[i] == '%')
            continue;
        while (i < format.size() && std::strchr("-+ #0", format[i]) != nullptr)
            ++i;
        while (i < format.size() && format[i] >= '0' && format[i] <= '9')
            ++i;
        if (i < format.size() && format[i] == '.') {
            ++i;
            while (i < format.size() && format[i] >= '0' && format[i] <= '9')
                ++i;
        }
        // "%lf" prints a double just as "%f" does, but "%ld" would read a long where an int is
        // passed, so integer callers disallow the l.
        if (allowLongModifier && i < format.size() && format[i] == 'l')
            ++i;
        if (i >= format.size() || std::strchr(letters, format[i]) == nullptr)
            return false;
        ++conversions;
    }
    // Exactly one value is passed: "%d/%d" counts 2 and would read a missing argument, while
    // "100%%" counts 0 and would drop the value.
    return conversions == 1;
}

// printf in the "C" locale, whatever the process locale is.
template <class T>
std::string FormatInCLocale(const char* format, T value)
{
    // Created once and kept for the life of the process; if creation fails, the print uses the
    // thread's current locale.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    const locale_t previous = cLocale != static_cast<locale_t>(0) ? uselocale(cLocale) : static_cast<locale_t>(0);

    std::string text;
    char small[64];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    // The result excludes the terminator: 63 characters still fit in small, while 64 take the
    // second pass with a 65-byte buffer.
    const int needed = std::snprintf(small, sizeof small, format, value);
    if (needed >= 0 && static_cast<std::size_t>(needed) < sizeof small) {
        text.assign(small, static_cast<std::size_t>(needed));
    } else if (needed >= 0) {
        std::vector<char> large(static_cast<std::size_t>(needed) + 1);
        std::snprintf(large.data(), large.size(), format, value);
        text.assign(large.data(), static_cast<std::size_t>(needed));
    }
#pragma GCC diagnostic pop

    if (previous != static_cast<locale_t>(0))
        uselocale(previous);
    return text;
}

} // namespace

std::string FormatLongValue(const std::string& format, LONG value)
{
    // %d family only: the value is a 32-bit int, so no length modifier.
    const char* checked = IsSingleConversion(format, "diuxXo", false) ? format.c_str() : "%d";
    return FormatInCLocale(checked, static_cast<int>(value));
}

std::string FormatDoubleValue(const std::string& format, double value)
{
    const char* checked = IsSingleConversion(format, "eEfFgGaA", true) ? format.c_str() : "%.15g";
    return FormatInCLocale(checked, value);
}
