// Scanf conversions of single values: numbers, characters, strings, enumerations.
#include "ScanHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Checks conversions of single values by scanning canned replies and comparing the status, the
// stored value and the input left over. Number tests list their cases as rows of this type, and
// ExpectNumbers runs them for one destination type at a time. Text tests cover characters, fixed
// buffers, string objects, BSTRs and enumeration texts parsed through a fake formatter. Failing
// input matters as much as valid input, since the unread rest shows where the next conversion
// would start.
struct NumberCase {
    const char* format;
    const char* reply;
    HRESULT status;
    double value; // checked when the status is a success
    const char* rest;
};

// Scans one value of type T and checks status, value and what stays unread.
template <typename T>
void ExpectNumbers(std::initializer_list<NumberCase> cases)
{
    for (const NumberCase& c : cases) {
        CReplyBuffer reply(c.reply);
        T value{};
        EXPECT_EQ(Scan(reply, nullptr, c.format, &value), c.status) << c.format << " on '" << c.reply << "'";
        if (SUCCEEDED(c.status)) {
            // Converting to double is exact for the types used, so equality is a fair test. The
            // "%3f" row therefore expects 1.2f: the double 1.2 is a different value.
            EXPECT_EQ(static_cast<double>(value), c.value) << c.format << " on '" << c.reply << "'";
        }
        // The rest is compared after failures too. An overflowing number is consumed whole, while
        // "abc" for %d stays unread.
        EXPECT_EQ(reply.Rest(), c.rest) << c.format << " on '" << c.reply << "'";
    }
}

const HRESULT MORE = IO_S_MORE_DATA;

TEST(ScanfNumbers, Integers)
{
    // Octal 17 is 15 and binary 101 is 5. The prefix after # is case-sensitive: "#h1F" fails with
    // both '#' and 'h' already consumed. For "1.5E2" the exponent is read but not applied, so the
    // result is 1 and not 150.
    ExpectNumbers<LONG>({
        {"%d", "  -42,7", MORE, -42, ",7"},
        {"%d", "12", S_OK, 12, ""},
        {"%3d", "12345", MORE, 123, "45"},
        {"%x", "0x1F,", MORE, 31, ","},
        {"%x", "1f,", MORE, 31, ","},
        {"%x", "0", S_OK, 0, ""},
        {"%o", "17", S_OK, 15, ""},
        {"%o", "8", E_UNEXPECTED, 0, "8"},
        {"%d", "+", E_UNEXPECTED, 0, ""},
        {"%d", "abc", E_UNEXPECTED, 0, "abc"},
        {"%d", "2147483648", E_UNEXPECTED, 0, ""},
        {"%d", "2147483647", S_OK, 2147483647, ""}, // the exact bounds are values, not overflows
        {"%d", "-2147483648", S_OK, -2147483647 - 1, ""},
        {"%d", "-2147483649", E_UNEXPECTED, 0, ""},
        {"%@Hd", " #H1F;", MORE, 31, ";"},
        {"%@Qd", "#Q17", S_OK, 15, ""},
        {"%@Bd", "#B101", S_OK, 5, ""},
        {"%@Hd", "#h1F", E_UNEXPECTED, 0, "1F"},
        {"%@Hd", "#", E_UNEXPECTED, 0, ""},
        {"%@1d", "1.5E2;", MORE, 1, ";"}, // a decimal form keeps the integer part
    });
    // Values outside the destination's range are errors and do not wrap: -1 is refused and not
    // stored as 255.
    ExpectNumbers<BYTE>({
        {"%bd", "255", S_OK, 255, ""},
        {"%bd", "256", E_UNEXPECTED, 0, ""},
        {"%bd", "-1", E_UNEXPECTED, 0, ""},
    });
    ExpectNumbers<short>({
        {"%hd", "32768", E_UNEXPECTED, 0, ""},
        {"%hd", "-32768", S_OK, -32768, ""},
    });
    // The third number is one above the 64-bit maximum. The call fails as a whole, yet the two
    // values converted before it stay stored.
    CReplyBuffer big("9223372036854775807 -9223372036854775808 9223372036854775808");
    int64_t a = 0, b = 0, c = 0;
    EXPECT_EQ(Scan(big, nullptr, "%Id %Id %Id", &a, &b, &c), E_UNEXPECTED);
    EXPECT_EQ(a, std::numeric_limits<int64_t>::max());
    EXPECT_EQ(b, std::numeric_limits<int64_t>::min());
}

TEST(ScanfNumbers, Reals)
{
    // 1e39 is too large for a float and 1e-40 is below its smallest normal value; both are
    // refused, while a true 0 is accepted. The double rows below take 1e39.
    ExpectNumbers<float>({
        {"%f", "1.5", S_OK, 1.5, ""},
        {"%f", "1.5e3V", MORE, 1500, "V"},
        {"%f", "1e39", E_UNEXPECTED, 0, ""},
        {"%f", "1e-40", E_UNEXPECTED, 0, ""},
        {"%f", "0", S_OK, 0, ""},
        {"%f", " -.5,", MORE, -0.5, ","},
        {"%3f", "1.2345", MORE, 1.2f, "345"},
        {"%f", "-", E_UNEXPECTED, 0, ""},
    });
    ExpectNumbers<double>({
        {"%lf", "1e39", S_OK, 1e39, ""},
        {"%@3lf", "+1.25E+02", S_OK, 125.0, ""},
        {"%Lf", "2.5e-300;", MORE, 2.5e-300, ";"},
        {"%lf", "1e999", E_UNEXPECTED, 0, ""},
        {"%@Hlf", "#HFF", S_OK, 255, ""},
    });
}

TEST(ScanfNumbers, DestinationIsCheckedAfterReading)
{
    CReplyBuffer reply("42;");
    // The number is read before the null pointer is noticed, so "42" is gone from the reply
    // although nothing was stored.
    EXPECT_EQ(Scan(reply, nullptr, "%d", static_cast<LONG*>(nullptr)), E_INVALIDARG);
    EXPECT_EQ(reply.Rest(), ";");
}

TEST(ScanfText, Characters)
{
    CReplyBuffer reply("AB");
    char c[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(Scan(reply, nullptr, "%c", c), MORE);
    EXPECT_EQ(std::string(c, 2), "Ax"); // no NUL appended
    EXPECT_EQ(reply.Rest(), "B");

    CReplyBuffer shortReply("AB");
    // The int is the number of characters wanted on entry and the number stored on return. A reply
    // that ends early is a success: 3 requested, 2 delivered.
    int width = 3;
    EXPECT_EQ(Scan(shortReply, nullptr, "%#c", &width, c), S_OK);
    EXPECT_EQ(std::string(c, 2), "AB");
    EXPECT_EQ(width, 2);

    CReplyBuffer skipped("ABCD");
    EXPECT_EQ(Scan(skipped, nullptr, "%*3c%c", c), S_OK);
    EXPECT_EQ(c[0], 'D');
}

TEST(ScanfText, StringsIntoCharacterBuffers)
{
    // For s, T and t the width includes the NUL, so %4s keeps three characters. The rest of an
    // overlong word and the blanks after it are discarded, and %5T discards up to and including
    // the newline. A character set's width excludes the NUL, and unread characters stay: "12345"
    // under %3[0-9] leaves "45".
    const struct {
        const char* format;
        const char* reply;
        HRESULT status;
        const char* stored;
        const char* rest;
    } cases[] = {
        {"%9s", "  abc def", MORE, "abc", " def"},
        {"%4s", "abcdef  ghi", MORE, "abc", "ghi"},
        {"%9s", "a\tb c", MORE, "a\tb", " c"},
        {"%9s", "   ", S_OK, "", ""},
        {"%99T", "line one\nline two", MORE, "line one\n", "line two"},
        {"%99T", "last\n", S_OK, "last", ""},
        {"%5T", "abcdefgh\nnext", MORE, "abcd", "next"},
        {"%99t", "  all of it", S_OK, "  all of it", ""},
        {"%9[0-9]", "123abc", MORE, "123", "abc"},
        {"%3[0-9]", "12345", MORE, "123", "45"},
        {"%9[^,]", "a b,c", MORE, "a b", ",c"},
        {"%9[^,;]", "a;b", MORE, "a", ";b"},
        {"%9[a-cx]", "abxd;", MORE, "abx", "d;"},
    };
    for (const auto& c : cases) {
        CReplyBuffer reply(c.reply);
        char text[128];
        // The filler makes a missing terminator visible, also in the row where only blanks arrive
        // and an empty string must be written.
        std::memset(text, '#', sizeof text);
        EXPECT_EQ(Scan(reply, nullptr, c.format, text), c.status) << c.format << " on '" << c.reply << "'";
        EXPECT_STREQ(text, c.stored) << c.format << " on '" << c.reply << "'";
        EXPECT_EQ(reply.Rest(), c.rest) << c.format << " on '" << c.reply << "'";
    }

    CReplyBuffer counted("abcdefghijklmnop");
    char text[10];
    // The size passed in counts the NUL and the size returned does not, so 10 becomes 9.
    int size = 10;
    EXPECT_EQ(Scan(counted, nullptr, "%#s", &size, text), S_OK);
    EXPECT_STREQ(text, "abcdefghi");
    EXPECT_EQ(size, 9);
}

TEST(ScanfText, CharacterBuffersNeedAWidth)
{
    // A width of 0 counts as no width. The format is refused before any input is read, unlike the
    // null number destination above.
    for (const char* format : {"%s", "%T", "%t", "%[a-z]", "%0s"}) {
        CReplyBuffer reply("abc");
        char text[4];
        EXPECT_EQ(Scan(reply, nullptr, format, text), E_INVALIDARG) << format;
        EXPECT_FALSE(reply.Touched()) << format;
    }
    CReplyBuffer suppressed("abc def");
    EXPECT_EQ(Scan(suppressed, nullptr, "%*s"), MORE); // nothing stored, so no width needed
    EXPECT_EQ(suppressed.Rest(), " def");
}

TEST(ScanfText, StringObjectsAndBstrs)
{
    // The byte E9 lies outside ASCII and must neither end the word as white space nor change on
    // its way through the BSTR. The blank after it also ends the hex escape in the literal.
    CReplyBuffer reply("first second\xE9 third");
    std::string object = "old";
    BSTR bstr = SysAllocStringFromNarrow("old"); // replaced and freed by the engine
    EXPECT_EQ(Scan(reply, nullptr, "%$Cs%$Bs", &object, &bstr), MORE);
    EXPECT_EQ(object, "first");
    EXPECT_EQ(NarrowFromBstr(bstr), "second\xE9");
    SysFreeString(bstr);

    CReplyBuffer nullDestination("x");
    EXPECT_EQ(Scan(nullDestination, nullptr, "%$Bs", static_cast<BSTR*>(nullptr)), E_INVALIDARG);
}

TEST(ScanfText, Enumerations)
{
    CFakeEnumFormatter formatter;
    CReplyBuffer reply("ON R12 OFF");
    VARIANT_BOOL flag = 0;
    LONG range = 0;
    // Starts as true so that storing VARIANT_FALSE is an observable change.
    VARIANT_BOOL other = -1;
    EXPECT_EQ(Scan(reply, &formatter, "%{VARIANT_BOOL}s %{DorvexRangeEnum}s %{variant_bool}s", &flag, &range, &other),
              S_OK);
    EXPECT_EQ(flag, VARIANT_TRUE);
    EXPECT_EQ(range, 12);
    EXPECT_EQ(other, VARIANT_FALSE);

    // Q strips the quotes before the formatter sees the text, while this q leaves the single
    // quotes in place. In both cases the blank inside does not end the text. Only the recorded
    // texts matter, so both results may share one variable.
    CReplyBuffer quoted("\"a b\" 'c d'");
    LONG length = 0;
    formatter.parsed.clear();
    EXPECT_EQ(Scan(quoted, &formatter, "%{Echo}Qs %{Echo}qs", &length, &length), S_OK);
    EXPECT_EQ(formatter.parsed, (std::vector<std::string>{"a b", "'c d'"}));

    CReplyBuffer scanset("R7;x");
    EXPECT_EQ(Scan(scanset, &formatter, "%{DorvexRangeEnum}[^;]", &range), MORE);
    EXPECT_EQ(range, 7);
    EXPECT_EQ(scanset.Rest(), ";x");

    CReplyBuffer unknown("R1");
    // The missing formatter is noticed before reading, so the reply is untouched. A text the
    // formatter does not know can only fail after it was read.
    EXPECT_EQ(Scan(unknown, nullptr, "%{DorvexRangeEnum}s", &range), E_INVALIDARG);
    EXPECT_FALSE(unknown.Touched());
    CReplyBuffer bad("XYZ");
    EXPECT_EQ(Scan(bad, &formatter, "%{DorvexRangeEnum}s", &range), CFakeEnumFormatter::kUnknownText);
}

} // namespace
