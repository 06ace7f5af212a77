/*
 * Turns one integer, real or string into printf-style text and appends it to a caller's string.
 * Each Append function notes where its field begins, appends the sign and body, and ends by
 * handing that offset to PadField, which measures what was added and pads it to the width. Padding
 * therefore comes last, once precision and exponent digits have fixed the length, and text already
 * in the string stays untouched.
 */
#include "io/format/NumberText.h"

#include <charconv>
#include <cmath>
#include <memory>

namespace {

char ToUpper(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Room needed by to_chars for a finite double without sign in the given form.
std::size_t RealCapacity(char conversion, int precision)
{
    // AppendReal has already replaced a missing precision by 6; a negative one would wrap to a
    // huge size here.
    std::size_t p = static_cast<std::size_t>(precision);
    if (conversion == 'f')
        return 310 + p + 2; // up to 309 integer digits, '.', the fraction
    return p + 16;          // d.ddd...e+ddd, or %g, which never exceeds the e form here
}

} // namespace

void PadField(std::string& out, std::size_t bodyStart, const NumberStyle& style, bool zeros, std::size_t zeroAfter)
{
    std::size_t body = out.size() - bodyStart;
    // The width never cuts a body. The negative test comes first because -1 cast to size_t would
    // ask for an enormous pad.
    if (style.width < 0 || static_cast<std::size_t>(style.width) <= body)
        return;
    std::size_t pad = static_cast<std::size_t>(style.width) - body;
    // Left alignment beats the zero flag. Body "-5" with width 5 and zeroAfter 1 becomes "-0005"
    // with zeros, "   -5" without.
    if (style.left)
        out.append(pad, ' ');
    else if (zeros && style.zero)
        out.insert(bodyStart + zeroAfter, pad, '0');
    else
        out.insert(bodyStart, pad, ' ');
}

void AppendInteger(std::string& out, const NumberStyle& style, int64_t value, int bits)
{
    const char conv = style.conversion;
    const bool isSigned = conv == 'd' || conv == 'i';
    const int base = conv == 'o' ? 8 : (conv == 'x' || conv == 'X') ? 16 : 10;

    uint64_t magnitude;
    char sign = 0;
    if (isSigned) {
        if (value < 0) {
            sign = '-';
            // Negated as unsigned, because the most negative int64_t has no positive counterpart
            // and signed negation would overflow.
            magnitude = 0 - static_cast<uint64_t>(value);
        } else {
            magnitude = static_cast<uint64_t>(value);
            sign = style.plus ? '+' : style.space ? ' ' : 0;
        }
    } else {
        magnitude = static_cast<uint64_t>(value);
        // A value of -1 at 8 bits becomes 255. At 64 bits the shift would be undefined, hence the
        // test.
        if (bits < 64)
            magnitude &= (uint64_t{1} << bits) - 1;
    }

    char digits[72] = {}; // zeroed: -O3 cannot see that to_chars fills what is read
    std::size_t ndigits = 0;
    // As in C, zero with precision 0 has no digits; a sign and the padding still appear.
    if (!(style.precision == 0 && magnitude == 0)) {
        auto res = std::to_chars(digits, digits + sizeof digits, magnitude, base);
        ndigits = static_cast<std::size_t>(res.ptr - digits);
        if (conv == 'X')
            for (std::size_t i = 0; i < ndigits; ++i)
                digits[i] = ToUpper(digits[i]);
    }

    const std::size_t start = out.size();
    if (sign)
        out.push_back(sign);
    // Precision is a minimum digit count: -42 with precision 5 gives "-00042".
    if (style.precision > 0 && static_cast<std::size_t>(style.precision) > ndigits)
        out.append(static_cast<std::size_t>(style.precision) - ndigits, '0');
    out.append(digits, ndigits);
    // An explicit precision turns zero padding off, so that "-00042" in width 8 gets two blanks in
    // front.
    PadField(out, start, style, style.precision < 0, sign ? 1 : 0);
}

void AppendReal(std::string& out, const NumberStyle& style, double value)
{
    const char conv = style.conversion;
    const bool upper = conv == 'E' || conv == 'G';
    const int precision = style.precision < 0 ? 6 : style.precision;

    const std::size_t start = out.size();
    // signbit also catches negative zero, which prints as "-0.000000"; a test for value < 0 would
    // miss it.
    char sign = std::signbit(value) ? '-' : style.plus ? '+' : style.space ? ' ' : 0;
    if (sign)
        out.push_back(sign);

    if (!std::isfinite(value)) {
        out.append(std::isnan(value) ? (upper ? "NAN" : "nan") : (upper ? "INF" : "inf"));
        PadField(out, start, style, false, 0);
        return;
    }

    const double magnitude = std::fabs(value);
    std::chars_format format = conv == 'f'                    ? std::chars_format::fixed
                               : (conv == 'e' || conv == 'E') ? std::chars_format::scientific
                                                              : std::chars_format::general;
    // Usual values fit the stack; a huge fixed value or precision gets room on the heap.
    char local[128];
    auto res = std::to_chars(local, local + sizeof local, magnitude, format, precision);
    const char* text = local;
    std::unique_ptr<char[]> large;
    // 1e200 in fixed form needs 201 digits before the point and so overflows the stack buffer. The
    // retry must replace res and text together, since the length is their difference.
    if (res.ec != std::errc{}) {
        const std::size_t capacity = RealCapacity(conv, precision);
        large.reset(new char[capacity]);
        res = std::to_chars(large.get(), large.get() + capacity, magnitude, format, precision);
        text = large.get();
    }
    const std::size_t length = static_cast<std::size_t>(res.ptr - text);

    const std::size_t textStart = out.size();
    out.append(text, length);
    if (conv != 'f') {
        // Exponents are written with at least three digits.
        std::size_t e = out.find('e', textStart);
        if (e != std::string::npos) {
            std::size_t digitsAt = e + 2; // after 'e' and the sign
            // The exponent ends the string, so its digit count is the distance to the end:
            // "1.5e+03" has two and becomes "1.5e+003".
            std::size_t expDigits = out.size() - digitsAt;
            if (expDigits < 3)
                out.insert(digitsAt, 3 - expDigits, '0');
        }
        // Upper case has to wait until here, because the search above looks for a small 'e'.
        if (upper)
            for (std::size_t i = textStart; i < out.size(); ++i)
                out[i] = ToUpper(out[i]);
    }
    // Unlike integers, reals keep zero padding with a precision: -1.5 with width 8 and precision 1
    // gives "-00001.5".
    PadField(out, start, style, true, sign ? 1 : 0);
}

void AppendText(std::string& out, const NumberStyle& style, std::string_view text)
{
    if (style.precision >= 0 && static_cast<std::size_t>(style.precision) < text.size())
        text = text.substr(0, static_cast<std::size_t>(style.precision));
    const std::size_t start = out.size();
    out.append(text);
    PadField(out, start, style, false, 0);
}
