/*
 * Appends one number to the output in the form that conv.ieee selects. Binary digits are built
 * here; the other forms go to AppendInteger or AppendReal under a replaced conversion letter, and
 * hexadecimal and octal then have their prefix merged into the padding. A real value bound for an
 * integer form is first rounded and clamped to 32 bits, after which it takes the same path as the
 * integers.
 */
#include "io/format/IeeeFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <type_traits>

namespace {

// Merges the "#H" / "#Q" prefix into the padded field so that the width counts it:
// up to two fill characters give way to it.
void MergePrefix(const NumberStyle& style, std::string_view prefix, std::string& text)
{
    // Left-aligned: the prefix uses up trailing blanks. "FF" in a width of 6 has four of them and
    // becomes "#HFF" with two; with fewer than two blanks the field grows.
    if (style.left) {
        std::size_t blank = text.find(' ');
        std::string_view digits(text.data(), blank == std::string::npos ? text.size() : blank);
        std::size_t trailing = text.size() - digits.size();
        std::size_t keep = trailing - std::min<std::size_t>(2, trailing);
        text = std::string(prefix) + std::string(digits) + std::string(keep, ' ');
    } else if (!text.empty() && text[0] == ' ') {
        std::size_t lead = text.find_first_not_of(' ');
        std::size_t keep = lead - std::min<std::size_t>(2, lead);
        text = std::string(keep, ' ') + std::string(prefix) + text.substr(lead);
    } else if (!text.empty() && text[0] == '0') {
        // With a precision, a zero is dropped only while more than that many characters remain, so
        // the digits asked for survive. At precision 5, "0000FF" loses one zero and becomes
        // "#H000FF".
        if (style.precision >= 0) {
            std::size_t p = static_cast<std::size_t>(style.precision);
            if (p < text.size())
                text.erase(0, 1);
            if (p < text.size())
                text.erase(0, 1);
            text.insert(0, prefix);
        } else {
            std::size_t zeros = std::min(text.find_first_not_of('0'), text.size());
            // At least one character stays, so a lone "0" becomes "#H0", while "0000FF" gives up
            // two zeros and becomes "#H00FF".
            std::size_t drop = std::min<std::size_t>({2, zeros, text.size() - 1});
            text.erase(0, drop);
            text.insert(0, prefix);
        }
    } else {
        text.insert(0, prefix);
    }
}

template <typename T>
int64_t IntegerValue(T value)
{
    if constexpr (std::is_floating_point_v<T>)
        return SaturatingRound(static_cast<double>(value));
    else
        return static_cast<int64_t>(value);
}

template <typename T>
constexpr int IntegerBits()
{
    // Narrow integers are widened with their sign and shown as 32 bits, so a short of -1 prints 32
    // ones in binary. A double also gets 32, because SaturatingRound has already brought it into
    // that range.
    return sizeof(T) == 8 && std::is_integral_v<T> ? 64 : 32;
}

} // namespace

int32_t SaturatingRound(double value)
{
    if (std::isnan(value))
        return 0;
    // Halves go up: 2.5 gives 3 and -2.5 gives -2. The limits are tested before the cast, since
    // converting an out-of-range double to an integer is undefined; infinities end at the limits
    // too.
    double rounded = std::floor(value + 0.5);
    if (rounded >= 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    if (rounded <= -2147483648.0)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(rounded);
}

void FormatBinary(const NumberStyle& style, int64_t value, int bits, std::string& out)
{
    uint64_t pattern = static_cast<uint64_t>(value);
    // A shift by 64 would be undefined, so a full-width value skips the mask.
    if (bits < 64)
        pattern &= (uint64_t{1} << bits) - 1;
    char digits[64];
    auto res = std::to_chars(digits, digits + sizeof digits, pattern, 2);
    std::size_t ndigits = static_cast<std::size_t>(res.ptr - digits);

    // The output may already hold earlier text, so lengths and insertions are measured from here.
    const std::size_t start = out.size();
    out.append("#B");
    if (style.precision > 0 && static_cast<std::size_t>(style.precision) > ndigits)
        out.append(static_cast<std::size_t>(style.precision) - ndigits, '0');
    out.append(digits, ndigits);
    // The width counts the "#B", the precision only the digits. The value 5 in a width of 8 gives
    // "#B000101" with zero fill, the zeros going in after the prefix; an explicit precision turns
    // zero fill into blanks.
    if (style.width > 0) {
        std::size_t length = out.size() - start;
        std::size_t width = static_cast<std::size_t>(style.width);
        if (length < width) {
            if (style.left)
                out.append(width - length, ' ');
            else if (style.zero && style.precision < 0)
                out.insert(start + 2, width - length, '0');
            else
                out.insert(start, width - length, ' ');
        }
    }
}

template <typename T>
HRESULT FormatIeee(const WriteConversion& conv, T value, std::string& out)
{
    NumberStyle style = conv.style;
    switch (conv.ieee) {
    case 'B':
        FormatBinary(style, IntegerValue(value), IntegerBits<T>(), out);
        return S_OK;
    case '1':
        style.conversion = 'd';
        AppendInteger(out, style, IntegerValue(value), IntegerBits<T>());
        return S_OK;
    case '2':
    case '3':
        style.conversion = conv.ieee == '2' ? 'f' : 'E';
        // An int64_t beyond 2^53 can lose its low digits in the conversion to double.
        AppendReal(out, style, static_cast<double>(value));
        return S_OK;
    case 'H':
    case 'Q': {
        style.conversion = conv.ieee == 'H' ? 'X' : 'o';
        // MergePrefix examines the field from its first character, so the field is built apart
        // from the text already in the output.
        std::string text;
        AppendInteger(text, style, IntegerValue(value), IntegerBits<T>());
        MergePrefix(style, conv.ieee == 'H' ? "#H" : "#Q", text);
        out.append(text);
        return S_OK;
    }
    default:
        return E_UNEXPECTED;
    }
}

// The template's body is visible only in this source, so other sources can link only against the
// types instantiated here.
template HRESULT FormatIeee<BYTE>(const WriteConversion&, BYTE, std::string&);
template HRESULT FormatIeee<short>(const WriteConversion&, short, std::string&);
template HRESULT FormatIeee<LONG>(const WriteConversion&, LONG, std::string&);
template HRESULT FormatIeee<int64_t>(const WriteConversion&, int64_t, std::string&);
template HRESULT FormatIeee<float>(const WriteConversion&, float, std::string&);
template HRESULT FormatIeee<double>(const WriteConversion&, double, std::string&);
