// Single-value conversions and the IEEE 488.2 forms: format, arguments, expected text.
#include "FakeFormatIo.h"

#include "io/format/FormattedIo.h"

#include <gtest/gtest.h>

#include <functional>
#include <cmath>
#include <limits>

namespace {

// One formatter serves all runs in this file and lives until the program ends. Its recorded calls
// pile up across tests, so a test that inspects them must clear them first.
CFakeEnumFormatter& Formatter()
{
    static CFakeEnumFormatter formatter;
    return formatter;
}

using Run = std::function<HRESULT(std::string&, const char*)>;

// Binds a set of arguments now and formats them later, once the table loop supplies the target and
// the format. Pointers are captured as pointers, so a BSTR or std::string behind one must live
// until the case has run.
template <typename... A>
Run Args(A... args)
{
    return [=](std::string& out, const char* format) {
        return CFormattedIo::FormatToString(out, &Formatter(), format, args...);
    };
}

// The arguments are hidden inside run, so rows with different argument types fit in one table.
struct Case {
    const char* format;
    Run run;
    std::string expected;
};

// Each row starts with an empty string and uses non-fatal checks, so one wrong row does not hide
// the rest. The format is printed to identify the row.
void ExpectTexts(const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        std::string out;
        EXPECT_EQ(c.run(out, c.format), S_OK) << c.format;
        EXPECT_EQ(out, c.expected) << "format: '" << c.format << "'";
    }
}

// Does not fit in 32 bits, so a conversion that dropped the upper half would print 0.
const int64_t kTwoTo40 = int64_t{1} << 40;

TEST(PrintfValues, Integers)
{
    // Size letters cut the argument down first: 'b' turns 300 into 300 - 256 = 44, and 'h' turns
    // 70000 into 70000 - 65536 = 4464. A precision switches off zero fill, so "%08.3d" pads "007"
    // with blanks. The smallest int is written as a subtraction because 2147483648 itself does not
    // fit an int.
    ExpectTexts({
        {"%d", Args(42), "42"},
        {"%i", Args(-7), "-7"},
        {"%ld", Args(-2147483647 - 1), "-2147483648"},
        {"%o", Args(8), "10"},
        {"%u", Args(-1), "4294967295"},
        {"%x", Args(255), "ff"},
        {"%bd", Args(300), "44"},
        {"%bx", Args(-1), "ff"},
        {"%hd", Args(70000), "4464"},
        {"%hx", Args(-1), "ffff"},
        {"%hu", Args(-1), "65535"},
        {"%Id", Args(kTwoTo40), "1099511627776"},
        {"%Ix", Args(int64_t{-1}), "ffffffffffffffff"},
        {"%5d", Args(42), "   42"},
        {"%-5d|", Args(42), "42   |"},
        {"%05d", Args(-42), "-0042"},
        {"%+d", Args(5), "+5"},
        {"% d", Args(5), " 5"},
        {"%.3d", Args(7), "007"},
        {"%08.3d", Args(7), "     007"},
        {"%.0d", Args(0), ""},
        {"%*d", Args(5, 42), "   42"},
        {"%0*d", Args(5, 42), "00042"},
        {"%*d", Args(-5, 42), "42   "}, // negative '*' width: left-justified, as in C
        {"%.*d", Args(-1, 42), "42"},   // negative '*' precision: none
        {"%5 d", Args(42), "   42"},    // blanks inside the conversion change nothing
    });
}

TEST(PrintfValues, Reals)
{
    const double inf = std::numeric_limits<double>::infinity();
    // Exponents have at least three digits, as in "1e-020". A value exactly halfway between two
    // results goes to the even digit, so 2.25 gives "+2.2". Zero fill goes in front of the digits,
    // as "%014.3e" shows with four zeros before its ten characters, but infinity is padded with
    // blanks even when zero fill is asked for.
    ExpectTexts({
        {"%5.2f", Args(3.14159), " 3.14"},
        {"%0.15lg", Args(0.1), "0.1"},
        {"%0.15lg", Args(1e-20), "1e-020"},
        {"%e", Args(1500.0), "1.500000e+003"},
        {"%E", Args(1500.0), "1.500000E+003"},
        {"%014.3e", Args(1500.0), "00001.500e+003"},
        {"%-14.3e|", Args(-1500.0), "-1.500e+003   |"},
        {"%e", Args(1e300), "1.000000e+300"},
        {"%g", Args(1e-5), "1e-005"},
        {"%G", Args(1e20), "1E+020"},
        {"%g", Args(100000.0), "100000"},
        {"%Lf", Args(2.5), "2.500000"},
        {"%+.1f", Args(2.25), "+2.2"},
        {"%*.*f", Args(8, 3, 3.14159), "   3.142"},
        {"%.*f", Args(-1, 1.5), "1.500000"},
        {"%f", Args(inf), "inf"},
        {"%06f", Args(-inf), "  -inf"},
        {"%E", Args(inf), "INF"},
        {"%.0e", Args(0.0), "0e+000"},
    });
}

TEST(PrintfValues, CharactersAndStrings)
{
    const std::string object = "obj";
    // The byte above 127 checks that the text comes back from its wide form unchanged.
    BSTR wide = SysAllocStringFromNarrow("w\xE9");
    // Width and precision both count the added quotes. "%.3qs" keeps three characters of 'abc'
    // with its quotes and so loses the closing one, and "%-7Qs" adds two blanks to five
    // characters. %c uses only the low byte, so 256 + 65 is still "A".
    ExpectTexts({
        {"%c", Args(65), "A"},
        {"%c", Args(256 + 65), "A"},
        {"%-3c|", Args(65), "A  |"},
        {"%3c", Args(65), "  A"},
        {"%s", Args("abc"), "abc"},
        {"%5s", Args("abc"), "  abc"},
        {"%.2s", Args("abc"), "ab"},
        {"%qs", Args("abc"), "'abc'"},
        {"%-7Qs|", Args("abc"), "\"abc\"  |"},
        {"%.3qs", Args("abc"), "'ab"},
        {"%*.*s|", Args(-4, 1, "abc"), "a   |"},
        {"%$Bs", Args(wide), "w\xE9"},
        {"%$BQs", Args(wide), "\"w\xE9\""},
        {"%$Cs", Args(&object), "obj"},
        {"%6$Cqs", Args(&object), " 'obj'"},
    });
    // Freed only after the table has run, because the cases hold the bare pointer.
    SysFreeString(wide);
}

TEST(PrintfValues, Enumerations)
{
    // Only the VARIANT_BOOL name narrows its value: 0xFFFF becomes -1 and reads as "ON". Other
    // names keep all 32 bits, so 0x10000 reaches the formatter as 65536, where a 16-bit cut would
    // give 0. Quotes, width and precision then apply to the returned name as to any string.
    ExpectTexts({
        {"%{VARIANT_BOOL}s", Args(int{VARIANT_TRUE}), "ON"},
        {"%{VARIANT_BOOL}s", Args(0xFFFF), "ON"},   // 16-bit value: the low half, sign-extended
        {"%{ variant_bool }s", Args(0xFFFF), "ON"}, // one rule for the 16-bit name: trimmed, any case
        {"%{VARIANT_BOOL}s", Args(int{VARIANT_FALSE}), "OFF"},
        {"%{ DorvexRangeEnum }s", Args(3), "R3"},
        {"%{DorvexRangeEnum}-5qs|", Args(3), "'R3' |"},
        {"%{DorvexRangeEnum}.1s", Args(12), "R"},
        {"SPEED %{DorvexRangeEnum}s", Args(0x10000), "SPEED R65536"},
    });
    // Drops the calls recorded by the table above, so the counts below cover just the next format.
    Formatter().calls.clear();
    std::string out;
    ASSERT_EQ(CFormattedIo::FormatToString(out, &Formatter(), "%{VARIANT_BOOL}s %{VARIANT_BOOL}s", VARIANT_TRUE,
                                           VARIANT_FALSE),
              S_OK);
    ASSERT_EQ(Formatter().calls.size(), 2u);
    // The formatter receives the name without its braces and the value already sign-extended.
    EXPECT_EQ(Formatter().calls[0], std::make_pair(std::string("VARIANT_BOOL"), LONG{-1}));
    EXPECT_EQ(Formatter().calls[1], std::make_pair(std::string("VARIANT_BOOL"), LONG{0}));
}

// Covers the '@' forms: '@1' integer, '@2' fixed point, '@3' exponent, and '@H', '@Q' and '@B' for
// hexadecimal, octal and binary with their prefix.
TEST(PrintfValues, IeeeNumberForms)
{
    // Digits after the form letter are the width, so "%@15d" is form 1 with width 5. The width
    // includes the prefix, and zero fill goes behind it: "%0@H8d" gives "#H0000FF", eight
    // characters in all. A precision counts digits only, so ".4" gives "#H00FF". Reals are rounded
    // before an integer form is written: 254.6 becomes 255 and prints as "#HFF", and 2.5 becomes
    // 3. NaN becomes 0.
    ExpectTexts({
        {"%@1d", Args(42), "42"},
        {"%@1d", Args(-42), "-42"},
        {"%+@1d", Args(5), "+5"},
        {"%@15d", Args(42), "   42"},
        {"%@2d", Args(42), "42.000000"},
        {"%@2.3d", Args(5), "5.000"},
        {"%@3d", Args(42), "4.200000E+001"},
        {"%@Hd", Args(255), "#HFF"},
        {"%@Hx", Args(255), "#HFF"},
        {"%@Qd", Args(8), "#Q10"},
        {"%@Q8d", Args(8), "    #Q10"},
        {"%@Bd", Args(5), "#B101"},
        {"%@Bd", Args(0), "#B0"},
        {"%@H8d", Args(255), "    #HFF"},
        {"%-@H8d|", Args(255), "#HFF    |"},
        {"%0@H8d", Args(255), "#H0000FF"},
        {"%@H.4d", Args(255), "#H00FF"},
        {"%@H3d", Args(255), "#HFF"},
        {"%@Hd", Args(0), "#H0"},
        {"%0@H2d", Args(0), "#H0"},
        {"%@Qd", Args(0), "#Q0"},
        {"%@B8d", Args(5), "   #B101"},
        {"%-@B8d|", Args(5), "#B101   |"},
        {"%0@B8d", Args(5), "#B000101"},
        {"%@B.4d", Args(5), "#B0101"},
        {"%@B10d", Args(5), "     #B101"},
        {"%@Hd", Args(-1), "#HFFFFFFFF"},
        {"%@Hhd", Args(-1), "#HFFFFFFFF"}, // short: sign-extended to 32 bits
        {"%@Bbd", Args(-1), "#B11111111"}, // BYTE: 0..255
        {"%@1Id", Args(kTwoTo40), "1099511627776"},
        {"%@HId", Args(int64_t{-1}), "#HFFFFFFFFFFFFFFFF"},
        {"%@1f", Args(2.5), "3"},
        {"%@1f", Args(2.4), "2"},
        {"%@1f", Args(-2.4), "-2"},
        {"%@Hf", Args(254.6), "#HFF"},
        {"%@3f", Args(1500.0), "1.500000E+003"},
        {"%@2.1lf", Args(2.25), "2.2"},
        // Reals beyond the 32-bit range saturate.
        {"%@1f", Args(1e12), "2147483647"},
        {"%@1f", Args(-1e12), "-2147483648"},
        {"%@Hf", Args(1e12), "#H7FFFFFFF"},
        {"%@1f", Args(std::nan("")), "0"},
    });
}

} // namespace
