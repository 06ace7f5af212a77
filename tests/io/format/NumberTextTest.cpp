// The engine's number text must be C's printf text (with three-digit exponents). The C
// library's own snprintf is the oracle here, for many values, flags, widths and precisions.
#include "io/format/NumberText.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>

namespace {

// Left, width 8, precision 3, conversion 'd' and length "ll" give "%-8.3lld". A negative width or
// precision is left out.
std::string CFormatOf(const NumberStyle& s, const char* length)
{
    std::string f = "%";
    if (s.left)
        f += '-';
    if (s.plus)
        f += '+';
    if (s.space)
        f += ' ';
    if (s.zero)
        f += '0';
    // A width of 0 is written as well; C reads that digit as a zero flag, which has no effect
    // without a width.
    if (s.width >= 0)
        f += std::to_string(s.width);
    if (s.precision >= 0)
        f += "." + std::to_string(s.precision);
    f += length;
    f += s.conversion;
    return f;
}

// Digits missing from the exponent of C's text (C writes at least two, the engine three).
std::size_t MissingExponentDigits(const std::string& text)
{
    std::size_t e = text.find_first_of("eE");
    if (e == std::string::npos)
        return 0;
    std::size_t digits = 0;
    // Skips the letter and the sign: "1e-20" has two digits, so one is missing, while "1e+300"
    // lacks none. Infinities and NaN contain no 'e' and return early.
    for (std::size_t i = e + 2; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
        ++digits;
    return digits < 3 ? 3 - digits : 0;
}

std::string CText(const NumberStyle& style, double value)
{
    // Large enough for the longest case here, DBL_MAX under %f with 19 decimals, about 330
    // characters.
    char text[1024];
    std::snprintf(text, sizeof text, CFormatOf(style, "").c_str(), value);
    return text;
}

// C's text for the same field with the exponent widened inside it: C pads to a width that
// leaves room for the extra digits, which then go in after the exponent's sign.
std::string Oracle(NumberStyle style, double value)
{
    // The missing digits are counted on unpadded text first, because the width must shrink before
    // C pads. For 1e-20 with width 12 and precision 3, C pads "1.000e-20" to 11 characters, and
    // the inserted zero makes "  1.000e-020", 12 in all.
    NumberStyle bare = style;
    bare.width = -1;
    const std::size_t missing = MissingExponentDigits(CText(bare, value));
    if (style.width >= 0)
        style.width = std::max(0, style.width - static_cast<int>(missing));
    std::string text = CText(style, value);
    if (missing)
        text.insert(text.find_first_of("eE") + 2, missing, '0');
    return text;
}

// Flags are drawn independently, so combinations where C lets one override another also occur: '-'
// over '0', '+' over a space. Width runs from -1 to 24 and precision from -1 to 19, with -1
// meaning absent. conversions must not be empty, as its length is the divisor.
template <typename Random>
NumberStyle RandomStyle(Random& random, const char* conversions)
{
    NumberStyle s;
    s.left = random() % 5 == 0;
    s.plus = random() % 5 == 0;
    s.space = random() % 5 == 0;
    s.zero = random() % 4 == 0;
    s.width = random() % 3 == 0 ? -1 : static_cast<int>(random() % 25);
    s.precision = random() % 3 == 0 ? -1 : static_cast<int>(random() % 20);
    s.conversion = conversions[random() % std::strlen(conversions)];
    return s;
}

TEST(NumberText, RealsMatchCPrintf)
{
    // The fixed seed repeats the same sequence on each run, so a failure can be reproduced.
    std::mt19937 random(7452);
    // Edge cases for sign, rounding and range: 2.5 is a tie at precision 0, and 9.9999999 at
    // precision 3 carries into a new digit, giving 1.000e+001 under %e.
    const double notable[] = {0.0,
                              -0.0,
                              1500,
                              1e-20,
                              0.1,
                              2.5,
                              -2.5,
                              1e300,
                              -1e-300,
                              DBL_MAX,
                              DBL_MIN,
                              DBL_TRUE_MIN,
                              123456789.0,
                              0.5,
                              9.9999999,
                              std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity(),
                              std::nan("")};
    // The first 2000 rounds cycle through the 18 notable values, giving each at least 111 random
    // styles. After that, odd rounds spread over binary exponents from -100 to 99 and even ones
    // stay within a million of zero.
    for (int i = 0; i < 20000; ++i) {
        double value;
        if (i < 2000)
            value = notable[i % std::size(notable)];
        else if (i % 2)
            value = std::ldexp(std::uniform_real_distribution<double>(-1, 1)(random),
                               static_cast<int>(random() % 200) - 100);
        else
            value = std::uniform_real_distribution<double>(-1e6, 1e6)(random);
        const NumberStyle style = RandomStyle(random, "feEgG");
        std::string text;
        AppendReal(text, style, value);
        ASSERT_EQ(text, Oracle(style, value)) << CFormatOf(style, "") << " of " << value;
    }
}

TEST(NumberText, IntegersMatchCPrintf)
{
    std::mt19937_64 random(11);
    for (int i = 0; i < 20000; ++i) {
        NumberStyle style = RandomStyle(random, "diouxX");
        // Shifting by 0 to 63 bits varies the magnitude, so short numbers and ones near zero turn
        // up as often as full 64-bit ones; negative values stay negative.
        const int64_t raw = static_cast<int64_t>(random()) >> (random() % 64);
        char expected[256];
        std::string text;
        switch (i % 4) {
        case 0: // 64-bit
            std::snprintf(expected, sizeof expected, CFormatOf(style, "ll").c_str(), static_cast<long long>(raw));
            AppendInteger(text, style, raw, 64);
            break;
        case 1: // 32-bit
            std::snprintf(expected, sizeof expected, CFormatOf(style, "").c_str(), static_cast<int>(raw));
            // The last argument gives the width in bits, which matters for unsigned conversions of
            // negative values: -1 under %x must be eight f's here and sixteen in the 64-bit case.
            AppendInteger(text, style, static_cast<int32_t>(raw), 32);
            break;
        case 2: // short
            // The h modifier makes C convert the promoted int back to a short, so -1 under %hu is
            // 65535.
            std::snprintf(expected, sizeof expected, CFormatOf(style, "h").c_str(),
                          static_cast<int>(static_cast<short>(raw)));
            AppendInteger(text, style, static_cast<short>(raw), 16);
            break;
        default: // byte
            // A byte is unsigned, 0 to 255, so it fits an int unchanged and C needs no length
            // modifier.
            std::snprintf(expected, sizeof expected, CFormatOf(style, "").c_str(),
                          static_cast<int>(static_cast<uint8_t>(raw)));
            AppendInteger(text, style, static_cast<uint8_t>(raw), 8);
            break;
        }
        // The message shows the format without its length modifier; the case number tells which
        // integer size was used.
        ASSERT_EQ(text, expected) << CFormatOf(style, "") << " of " << raw << " case " << i % 4;
    }
}

TEST(NumberText, TextIsCutByPrecisionAndPaddedToWidth)
{
    // Precision cuts before the width pads, so precision 0 with width 4 leaves four blanks. A
    // width shorter than the text cuts nothing.
    const struct {
        NumberStyle style;
        const char* text;
        const char* expected;
    } cases[] = {
        {{false, false, false, false, 6, -1, 's'}, "abc", "   abc"},
        {{true, false, false, false, 6, -1, 's'}, "abc", "abc   "},
        {{false, false, false, false, -1, 2, 's'}, "abc", "ab"},
        {{false, false, false, false, 4, 0, 's'}, "abc", "    "},
        {{false, false, false, false, 2, -1, 's'}, "abc", "abc"},
    };
    for (const auto& c : cases) {
        // Starting with one character shows that the text is appended and that padding counts only
        // the new field.
        std::string out = "x";
        AppendText(out, c.style, c.text);
        EXPECT_EQ(out, std::string("x") + c.expected);
    }
}

} // namespace
