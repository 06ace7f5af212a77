// Number conversions of the scanf side: one integer (%d %i %o %u %x) or one real (%f ...).
#include "io/format/ScanNumbers.h"

#include "io/format/ScanContext.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale.h>

namespace {

// The leading integer of text in the radix, as strtoll reads it (white space, sign, "0x"
// in radix 16). False when no digit stands there or the value overflows 64 bits.
bool ParseInteger(std::string_view text, int radix, int64_t& value)
{
    std::size_t i = 0;
    while (i < text.size() && IsScanSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    // The prefix is skipped only when a hex digit follows it, so "0x1F" is 31 while "0x" or "0xg"
    // reads as the digit 0 with the rest ignored.
    if (radix == 16 && i + 2 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
        IsRadixDigit(text[i + 2], 16))
        i += 2;
    // A negative value may have a magnitude one larger than a positive one: 2^63 against 2^63 - 1.
    const uint64_t limit = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
    uint64_t magnitude = 0;
    std::size_t start = i;
    for (; i < text.size() && IsRadixDigit(text[i], radix); ++i) {
        const char c = text[i];
        // The loop has already accepted c as a digit of the radix, so anything above '9' is a
        // letter; setting bit 0x20 folds it to lower case, and 'F' gives 15.
        const unsigned digit = c <= '9' ? unsigned(c - '0') : unsigned((c | 0x20) - 'a' + 10);
        // Tested before multiplying, because the product itself could wrap. In radix 10 without a
        // minus sign, 922337203685477580 may take a 7, since (limit - 7) / 10 is that same number,
        // but not an 8, for which the quotient is one less.
        if (magnitude > (limit - digit) / static_cast<unsigned>(radix))
            return false;
        magnitude = magnitude * static_cast<unsigned>(radix) + digit;
    }
    if (i == start)
        return false;
    // Negated as unsigned, because a magnitude of 2^63 has no positive int64_t to negate; 0 - 2^63
    // wraps to the bits of the smallest int64_t.
    value = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
    return true;
}

template <typename T>
HRESULT ToIntegerType(std::string_view text, int radix, T& value)
{
    int64_t parsed = 0;
    if (!ParseInteger(text, radix, parsed))
        return E_UNEXPECTED;
    // Values out of range are refused, not wrapped: for a BYTE both "256" and "-1" fail. For
    // int64_t the test never fires, as ParseInteger has already bounded the value. On failure the
    // caller's value stays untouched.
    if (parsed < static_cast<int64_t>(std::numeric_limits<T>::min()) ||
        parsed > static_cast<int64_t>(std::numeric_limits<T>::max()))
        return E_UNEXPECTED;
    value = static_cast<T>(parsed);
    return S_OK;
}

// strtod in the "C" locale, whatever the process locale is (the rare out-of-range case).
// Usual texts are copied to the stack for their terminating NUL; longer ones to the heap.
double ParseReal(std::string_view text, bool& converted)
{
    // Made once, on first use, and kept for the life of the process.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    char local[128];
    std::string large;
    const char* begin = local;
    // Strictly less, to leave room for the NUL: at most 127 characters go on the stack.
    if (text.size() < sizeof local) {
        text.copy(local, text.size());
        local[text.size()] = '\0';
    } else {
        large.assign(text);
        begin = large.c_str();
    }
    char* end = nullptr;
    const double value = strtod_l(begin, &end, cLocale);
    converted = end != begin;
    return value;
}

HRESULT ToDouble(std::string_view text, int radix, double& value)
{
    // Hex, octal and binary text reaches a real through an integer within signed 32 bits:
    // "7FFFFFFF" gives 2147483647.0, "FFFFFFFF" is refused.
    if (radix != 10) {
        int64_t parsed = 0;
        if (!ParseInteger(text, radix, parsed) || parsed > INT32_MAX || parsed < INT32_MIN)
            return E_UNEXPECTED;
        value = static_cast<double>(parsed);
        return S_OK;
    }
    // from_chars reads C's real-number text in the "C" locale, but takes no white space
    // and no '+'.
    std::string_view number = text;
    while (!number.empty() && IsScanSpace(number.front()))
        number.remove_prefix(1);
    if (!number.empty() && number.front() == '+') {
        number.remove_prefix(1);
        // With the '+' gone, from_chars would take the '-' of "+-5" as the number's own sign and
        // return -5.
        if (!number.empty() && (number.front() == '+' || number.front() == '-'))
            return E_UNEXPECTED;
    }
    double parsed = 0;
    // The end pointer is not examined, so text behind the number is ignored: "12.5V" gives 12.5,
    // and a bare exponent mark as in "1e" gives 1.
    const auto result = std::from_chars(number.data(), number.data() + number.size(), parsed);
    if (result.ec == std::errc::result_out_of_range) {
        // Too large (refused below) or too small (C gives the nearest value, 0 included).
        bool converted = false;
        parsed = ParseReal(text, converted);
    } else if (result.ec != std::errc{}) {
        return E_UNEXPECTED;
    }
    // Catches both the overflow of ParseReal ("1e400") and the word "inf", which from_chars
    // accepts.
    if (std::isinf(parsed))
        return E_UNEXPECTED;
    value = parsed;
    return S_OK;
}

} // namespace

HRESULT TextToNumber(std::string_view text, int radix, BYTE& value)
{
    return ToIntegerType(text, radix, value);
}
HRESULT TextToNumber(std::string_view text, int radix, short& value)
{
    return ToIntegerType(text, radix, value);
}
HRESULT TextToNumber(std::string_view text, int radix, LONG& value)
{
    return ToIntegerType(text, radix, value);
}
HRESULT TextToNumber(std::string_view text, int radix, int64_t& value)
{
    return ToIntegerType(text, radix, value);
}
HRESULT TextToNumber(std::string_view text, int radix, double& value)
{
    return ToDouble(text, radix, value);
}

namespace {

// The number a whole reply holds: blanks and line ends around it cut off, and a leading '+' that a sign does not
// follow.
std::string_view NumberOfWholeText(std::string_view text)
{
    while (!text.empty() && IsScanSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsScanSpace(text.back()))
        text.remove_suffix(1);
    // In "+-5" the '+' stays, so that from_chars refuses the text. A lone "+" becomes empty, which
    // the callers refuse.
    if (!text.empty() && text.front() == '+' && text.substr(1, 1) != "-")
        text.remove_prefix(1);
    return text;
}

} // namespace

HRESULT WholeTextToNumber(std::string_view text, double& value)
{
    const std::string_view number = NumberOfWholeText(text);
    double parsed = 0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), parsed);
    if (number.empty() || result.ptr != number.data() + number.size() ||
        (result.ec != std::errc{} && result.ec != std::errc::result_out_of_range))
        return E_UNEXPECTED;
    return ToDouble(text, 10, value);
}

HRESULT WholeTextToInteger(std::string_view text, LONG& value)
{
    const std::string_view number = NumberOfWholeText(text);
    LONG parsed = 0;
    // Stops at a '.' or an exponent, so "1.0" does not reach the end and is refused.
    const auto result = std::from_chars(number.data(), number.data() + number.size(), parsed);
    if (number.empty() || result.ec != std::errc{} || result.ptr != number.data() + number.size())
        return E_UNEXPECTED;
    value = parsed;
    return S_OK;
}

HRESULT TextToNumber(std::string_view text, int radix, float& value)
{
    double parsed = 0;
    if (HRESULT hr = ToDouble(text, radix, parsed); FAILED(hr))
        return hr;
    const double magnitude = std::fabs(parsed);
    // Checked as a double, before narrowing loses the evidence. Nonzero values too small for a
    // normal float are refused, such as 1e-40; zero passes, and so does anything up to DBL_MIN,
    // which narrows to 0.
    if (magnitude > FLT_MAX || (magnitude > DBL_MIN && magnitude < FLT_MIN))
        return E_UNEXPECTED;
    value = static_cast<float>(parsed);
    return S_OK;
}

namespace {

// Reads one number and stores it through the next pointer argument. That argument is taken only
// after a successful read that is not suppressed, so a suppressed conversion leaves the argument
// list in place for the next one. The status of the read is passed on, to tell the caller whether
// input remains.
template <typename T>
HRESULT ScanOne(CScanContext& ctx, const ReadConversion& conv)
{
    T value{};
    HRESULT status = ScanNumber(ctx.buffer, conv, conv.width, value, ctx.text);
    if (FAILED(status) || conv.suppress)
        return status;
    T* destination = ctx.args.Pointer<T>();
    if (!destination)
        return E_INVALIDARG;
    *destination = value;
    return status;
}

} // namespace

HRESULT ScanIntegerToken(CScanContext& ctx, const ReadToken& token)
{
    ReadConversion conv;
    if (HRESULT hr = ExpandReadSpec(token, ctx.args, conv); FAILED(hr))
        return hr;
    // The size selects the type, and with it both the accepted range and the pointer the caller
    // must have passed: 'h' needs a short*. Every size not listed, 'l' included, stores a LONG.
    switch (conv.size) {
    case 'b':
        return ScanOne<BYTE>(ctx, conv);
    case 'h':
        return ScanOne<short>(ctx, conv);
    case 'I':
        return ScanOne<int64_t>(ctx, conv);
    default:
        return ScanOne<LONG>(ctx, conv);
    }
}

HRESULT ScanFloatToken(CScanContext& ctx, const ReadToken& token)
{
    ReadConversion conv;
    if (HRESULT hr = ExpandReadSpec(token, ctx.args, conv); FAILED(hr))
        return hr;
    // Without 'l' or 'L' the float range applies, so 1e39 fails here but fits the double.
    if (conv.size == 'l' || conv.size == 'L')
        return ScanOne<double>(ctx, conv);
    return ScanOne<float>(ctx, conv);
}
