// Scanf lists (numbers, strings, enumeration values) and binary data (blocks, raw bytes).
#include "ScanHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <random>
#include <vector>

namespace {

// Runs list and binary conversions on canned replies and checks the status, the stored elements
// and the input left behind. A test wraps its reply in a CReplyBuffer, hands it to Scan with a
// format and destinations, and often calls Rest() afterwards to see what was not consumed. Success
// is S_OK when the reply is used up and MORE when something remains. A # in the format takes the
// capacity from an int argument placed before the destination and writes the element count back
// into it. Arrays the engine creates belong to the test, which reads them through Elements before
// destroying them.
const HRESULT MORE = IO_S_MORE_DATA;

// Copies a one-dimensional array into a vector so that a test can compare it in one expression. T
// must fit the element type named by expected: a mismatch is recorded as a failure, but the copy
// still reads the data as T. The caller keeps ownership of the array.
template <typename T>
std::vector<T> Elements(SAFEARRAY* array, VARTYPE expected)
{
    VARTYPE type = VT_EMPTY;
    EXPECT_EQ(SafeArrayGetVartype(array, &type), S_OK);
    EXPECT_EQ(type, expected);
    LONG upper = -1;
    SafeArrayGetUBound(array, 1, &upper);
    void* data = nullptr;
    SafeArrayAccessData(array, &data);
    // The upper bound is inclusive and the lower bound is taken as 0, so the size is upper + 1.
    // Three elements have an upper bound of 2; an empty array has -1 and gives an empty vector.
    std::vector<T> values(static_cast<const T*>(data), static_cast<const T*>(data) + upper + 1);
    SafeArrayUnaccessData(array);
    return values;
}

TEST(ScanfLists, ASeparatorSetKeepsEveryCharacterHoweverOftenOneRepeats)
{
    // Within the parentheses s stands for a space and t for a tab. The character after the run of
    // repeats must still separate: in the first row a lost ';' would end the list after 2.
    const struct {
        const char* format;
        const char* reply;
    } cases[] = {
        {"%(,,,,,,,;)#d", "1,2;3"},
        {"%(;;;;;;;;;;;;,)#d", "1;2,3"},
        {"%(,;:st)#d", "1,2;3:4 5\t6"},
        {"%(st,,,,,,,,,:;)#d", "1 2\t3:4;5,6"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        CReplyBuffer reply(c.reply);
        LONG values[8] = {};
        int count = 8;
        EXPECT_EQ(Scan(reply, nullptr, c.format, &count, values), S_OK);
        const std::string text = c.reply;
        // The replies hold the single digits 1, 2, 3 and so on, so the number of digits is the
        // number of elements and element k must be k + 1.
        const int expected = static_cast<int>(std::count_if(text.begin(), text.end(), ::isdigit));
        EXPECT_EQ(count, expected);
        for (int k = 0; k < expected; ++k)
            EXPECT_EQ(values[k], k + 1);
    }
}

TEST(ScanfLists, NumbersIntoCallerArrays)
{
    CReplyBuffer reply("1,2,3,4");
    LONG values[4] = {};
    EXPECT_EQ(Scan(reply, nullptr, "%,3d", values), MORE);
    // The fourth slot keeps its initial 0, which shows that the count in the format bounds the
    // writes.
    EXPECT_EQ((std::vector<LONG>(values, values + 4)), (std::vector<LONG>{1, 2, 3, 0}));
    EXPECT_EQ(reply.Rest(), ",4"); // the count is checked right after the last element

    // The blank after the first comma is skipped as leading white space of the next number, so it
    // needs no place in the separator set.
    CReplyBuffer reals("1.5, 2.5,3.5");
    double doubles[10] = {};
    int count = 10;
    EXPECT_EQ(Scan(reals, nullptr, "%,#lf", &count, doubles), S_OK);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(doubles[2], 3.5);

    CReplyBuffer ended("7;8|9");
    EXPECT_EQ(Scan(ended, nullptr, "%(;)5d", values), MORE);
    EXPECT_EQ(values[1], 8);
    EXPECT_EQ(ended.Rest(), "9"); // the character that ended the list is consumed

    CReplyBuffer blanks("1 2\t3;x");
    EXPECT_EQ(Scan(blanks, nullptr, "%(st)5d", values), MORE); // white-space separators
    EXPECT_EQ((std::vector<LONG>(values, values + 3)), (std::vector<LONG>{1, 2, 3}));

    // Each element carries its own #H prefix: 1F is 31 and A is 10. The list modifier and the size
    // modifier h combine, so the elements are stored as shorts.
    CReplyBuffer mixed("#H1F, #HA");
    short shorts[2] = {};
    EXPECT_EQ(Scan(mixed, nullptr, "%@H,2hd", shorts), S_OK);
    EXPECT_EQ(shorts[1], 10);

    // A suppressed list takes no destination argument, yet its count still applies: three numbers
    // are dropped and the ';' stays.
    CReplyBuffer suppressed("1,2,3;");
    EXPECT_EQ(Scan(suppressed, nullptr, "%*,3d"), MORE);
    EXPECT_EQ(suppressed.Rest(), ";");

    // A caller array has no size the engine could ask for, so a list without a count is refused
    // before the reply is read.
    CReplyBuffer noCount("1,2");
    EXPECT_EQ(Scan(noCount, nullptr, "%,d", values), E_UNEXPECTED);
    EXPECT_FALSE(noCount.Touched());

    CReplyBuffer bad("1,x");
    EXPECT_EQ(Scan(bad, nullptr, "%,2d", values), E_UNEXPECTED);
}

TEST(ScanfLists, NumbersIntoANewSafeArray)
{
    // On entry the pointer must be null or a valid array, because the engine destroys what it
    // finds there when it stores the new one.
    SAFEARRAY* array = SafeArrayCreateVector(VT_I4, 0, 1); // replaced, and destroyed by the engine
    CReplyBuffer reply("4,5,6");
    EXPECT_EQ(Scan(reply, nullptr, "%,$Sd", &array), S_OK);
    EXPECT_EQ(Elements<LONG>(array, VT_I4), (std::vector<LONG>{4, 5, 6}));
    SafeArrayDestroy(array);
    array = nullptr;

    SAFEARRAY* kept = nullptr;
    CReplyBuffer none("4,5");
    EXPECT_EQ(Scan(none, nullptr, "%,0$Sd", &kept), MORE); // no element: the pointer stays as it was
    EXPECT_EQ(kept, nullptr);

    // The joined text is 13889 characters long: 10890 digits and 2999 commas. No element count is
    // known beforehand, so the array has to hold however many arrive, here 3000 of the 5000
    // allowed.
    std::string many;
    for (int i = 0; i < 3000; ++i)
        many += std::to_string(i) + (i + 1 < 3000 ? "," : "");
    CReplyBuffer large(many);
    SAFEARRAY* grown = nullptr;
    int count = 5000;
    EXPECT_EQ(Scan(large, nullptr, "%,#$Slf", &count, &grown), S_OK);
    EXPECT_EQ(count, 3000);
    EXPECT_EQ(Elements<double>(grown, VT_R8).back(), 2999.0);
    SafeArrayDestroy(grown);
    grown = nullptr;
}

TEST(ScanfLists, Strings)
{
    CReplyBuffer reply("ab,cd,efgh");
    // Each buffer has room for the width of 10 used below plus the terminating NUL. In a list the
    // width counts characters only, unlike the width of a single %s.
    char a[11], b[11], c[11];
    char* buffers[] = {a, b, c};
    EXPECT_EQ(Scan(reply, nullptr, "%10,3s", buffers), S_OK);
    EXPECT_STREQ(a, "ab");
    EXPECT_STREQ(c, "efgh");

    CReplyBuffer narrow("abcdef,gh");
    EXPECT_EQ(Scan(narrow, nullptr, "%3,3s", buffers), MORE); // at most the width per buffer
    EXPECT_STREQ(a, "abc");

    // With Q a separator inside quotes is text, so "a,b" is one element, and both kinds of quotes
    // are stripped. Only two of the three objects are filled, which is no error because the count
    // is a maximum.
    CReplyBuffer quoted("\"a,b\",'c'");
    std::string objects[3];
    EXPECT_EQ(Scan(quoted, nullptr, "%,3$CQs", objects), S_OK);
    EXPECT_EQ(objects[0], "a,b");
    EXPECT_EQ(objects[1], "c");

    // Comma and blank are both separators here, and the pair after x counts as one separation;
    // otherwise an empty element would make the count 4. The ';' is not in the set, so it stays
    // part of the last element.
    CReplyBuffer bstrs("x, y,z;");
    SAFEARRAY* array = nullptr;
    int count = 5;
    EXPECT_EQ(Scan(bstrs, nullptr, "%(,s)#$S$Bs", &count, &array), S_OK);
    EXPECT_EQ(count, 3);
    // The vector holds copies of the BSTR pointers, not of the texts. The array still owns the
    // strings and frees them in SafeArrayDestroy, so the comparisons must come first.
    std::vector<BSTR> texts = Elements<BSTR>(array, VT_BSTR);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(NarrowFromBstr(texts[1]), "y");
    EXPECT_EQ(NarrowFromBstr(texts[2]), "z;");
    SafeArrayDestroy(array);
    array = nullptr;

    CReplyBuffer refused("a,b");
    EXPECT_EQ(Scan(refused, nullptr, "%,$Ss", &array), E_UNEXPECTED);
    EXPECT_EQ(Scan(refused, nullptr, "%,2s", buffers), E_UNEXPECTED); // character buffers need a width
    // The pointers in the caller's array are checked too: a null second buffer fails the
    // conversion even though the first one is valid.
    char* nullElement[] = {a, nullptr};
    EXPECT_EQ(Scan(refused, nullptr, "%5,2s", nullElement), E_INVALIDARG);
}

TEST(ScanfLists, EnumerationValues)
{
    CFakeEnumFormatter formatter;
    SAFEARRAY* ranges = nullptr;
    CReplyBuffer reply("R1, R2,R3");
    // The formatter turns each text into a number, so the array holds VT_I4 values rather than
    // strings. This is why $S is accepted here without $B.
    EXPECT_EQ(Scan(reply, &formatter, "%{DorvexRangeEnum},$Ss", &ranges), S_OK);
    EXPECT_EQ(Elements<LONG>(ranges, VT_I4), (std::vector<LONG>{1, 2, 3}));
    SafeArrayDestroy(ranges);
    ranges = nullptr;

    SAFEARRAY* flags = nullptr;
    CReplyBuffer bools("ON,OFF");
    EXPECT_EQ(Scan(bools, &formatter, "%{VARIANT_BOOL},$Ss", &flags), S_OK);
    // Boolean elements are stored as VT_I2, where ON is VARIANT_TRUE, that is -1, and OFF is 0.
    EXPECT_EQ(Elements<short>(flags, VT_I2), (std::vector<short>{-1, 0}));
    SafeArrayDestroy(flags);
    flags = nullptr;

    // A zero count on a text list gives an array without elements. A number list with a zero count
    // leaves the pointer alone instead, so callers cannot treat the two alike.
    SAFEARRAY* empty = nullptr;
    CReplyBuffer nothing("ON");
    EXPECT_EQ(Scan(nothing, &formatter, "%{VARIANT_BOOL},0$Ss", &empty), MORE);
    EXPECT_TRUE(Elements<short>(empty, VT_I2).empty()); // text lists always store an array
    SafeArrayDestroy(empty);
    empty = nullptr;

    // The type name matches regardless of case, and an element in quotes is still recognised as
    // ON.
    VARIANT_BOOL values[2] = {};
    CReplyBuffer plain("\"ON\",OFF");
    EXPECT_EQ(Scan(plain, &formatter, "%{Variant_Bool},2s", values), S_OK);
    EXPECT_EQ(values[0], VARIANT_TRUE);

    CReplyBuffer bad("R1,XX");
    LONG out[2] = {};
    // The formatter's own error code comes back unchanged. Without a formatter the same format
    // gives E_INVALIDARG.
    EXPECT_EQ(Scan(bad, &formatter, "%{DorvexRangeEnum},2s", out), CFakeEnumFormatter::kUnknownText);
    EXPECT_EQ(Scan(bad, nullptr, "%{DorvexRangeEnum},2s", out), E_INVALIDARG);
}

// A text list that stops at its element count leaves the separator after the last element, as a number list does.
TEST(ScanfLists, TextListsStoppedByTheirCountGiveTheSeparatorBack)
{
    CFakeEnumFormatter formatter;
    char a[4], b[4];
    char* buffers[] = {a, b};
    LONG ranges[2] = {};
    LONG numbers[2] = {};
    // The destinations differ in type, so each row wraps its own Scan call. The lambdas capture by
    // reference and must not outlive the locals above.
    const struct {
        const char* reply;
        std::function<HRESULT(CReplyBuffer&)> scan;
    } cases[] = {
        {"11,22,33", [&](CReplyBuffer& r) { return Scan(r, &formatter, "%3,2s", buffers); }},
        {"R1,R2,R3", [&](CReplyBuffer& r) { return Scan(r, &formatter, "%{DorvexRangeEnum},2s", ranges); }},
        {"11,22,33", [&](CReplyBuffer& r) { return Scan(r, &formatter, "%,2d", numbers); }},
    };
    for (const auto& c : cases) {
        CReplyBuffer reply(c.reply);
        EXPECT_EQ(c.scan(reply), MORE) << c.reply;
        // Both elements and the comma between them take five characters, so the expected rest
        // starts at offset 5: "11,22,33" leaves ",33".
        EXPECT_EQ(reply.Rest(), std::string(c.reply).substr(5)) << c.reply;
    }
}

// Builds binary replies from integers. Embedded zero bytes survive, whereas a string made from a
// plain literal would end at the first one.
std::string Bytes(std::initializer_list<int> bytes)
{
    std::string s;
    for (int b : bytes)
        s.push_back(static_cast<char>(b));
    return s;
}

TEST(ScanfBinary, DefiniteAndIndefiniteBlocks)
{
    // In a definite block the first digit tells how many length digits follow: #15 means one
    // digit, length 5. The ';' after the five bytes is not part of the block.
    CReplyBuffer reply("#15HELLO;rest");
    char data[10] = {};
    int count = 10;
    EXPECT_EQ(Scan(reply, nullptr, "%#b", &count, data), MORE);
    EXPECT_EQ(std::string(data, 5), "HELLO");
    EXPECT_EQ(count, 5);
    EXPECT_EQ(reply.Rest(), ";rest");

    CReplyBuffer cut("#15HELLO;");
    // The capacity is smaller than the block. The bytes that do not fit are still consumed, so the
    // next conversion starts at the ';' and not in the middle of the payload.
    count = 3;
    EXPECT_EQ(Scan(cut, nullptr, "%#b", &count, data), MORE);
    EXPECT_EQ(std::string(data, 3), "HEL");
    EXPECT_EQ(count, 3); // what was stored, not what was sent
    EXPECT_EQ(cut.Rest(), ";");

    // Elements wider than a byte arrive with the high byte first by default, so the bytes 1, 2
    // become 0x0102.
    CReplyBuffer swapped("#14" + Bytes({1, 2, 3, 4}));
    short shorts[2] = {};
    EXPECT_EQ(Scan(swapped, nullptr, "%2hb", shorts), S_OK);
    EXPECT_EQ(shorts[0], 0x0102);
    EXPECT_EQ(shorts[1], 0x0304);

    std::string payload(1200, 'z');
    // #0 announces no length, so the block runs to the end of the reply.
    CReplyBuffer indefinite("#0" + payload);
    SAFEARRAY* array = nullptr;
    EXPECT_EQ(Scan(indefinite, nullptr, "%$Sb", &array), S_OK);
    EXPECT_EQ(Elements<BYTE>(array, VT_UI1).size(), 1200u);
    SafeArrayDestroy(array);
    array = nullptr;

    // The header #216 has two length digits giving 16 bytes, enough for two doubles: 3F F0
    // followed by zeros is 1.0, and 40 followed by zeros is 2.0.
    CReplyBuffer doubles("#216" + Bytes({0x3F, 0xF0, 0, 0, 0, 0, 0, 0, 0x40, 0, 0, 0, 0, 0, 0, 0}) + "\n");
    EXPECT_EQ(Scan(doubles, nullptr, "%$SZb", &array), MORE);
    EXPECT_EQ(Elements<double>(array, VT_R8), (std::vector<double>{1.0, 2.0}));
    SafeArrayDestroy(array);
    array = nullptr;

    CReplyBuffer dropped("#0abc");
    EXPECT_EQ(Scan(dropped, nullptr, "%*b"), S_OK);
    EXPECT_EQ(dropped.Rest(), "");
    CReplyBuffer exact("#2100123456789;");
    EXPECT_EQ(Scan(exact, nullptr, "%*b"), MORE);
    EXPECT_EQ(exact.Rest(), ";");
}

// A suppressed block or raw data with a count writes the elements it dropped, as a stored read writes the ones read.
TEST(ScanfBinary, ASuppressedConversionCountsWhatItDropped)
{
    const struct {
        const char* format;
        std::string reply;
        int capacity;
        int dropped;
        const char* rest;
    } cases[] = {
        {"%*#b", "#210" + std::string(10, 'x') + ";", 4, 10, ";"}, // the header's length, past the capacity
        {"%*#hb", "#16abcdef;", 1, 3, ";"},                        // in elements, not bytes
        {"%*#b", "#0abc", 8, 3, ""},                               // the reply ended first
        {"%*#hy", "abcde", 2, 2, "e"},                             // raw: the capacity's elements
        {"%*#hy", "abc", 2, 1, ""},                                // a partial element is no element
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format + (" on " + c.reply));
        CReplyBuffer reply(c.reply);
        int count = c.capacity;
        // Some rows use up the reply and others leave input, so any success status is accepted.
        // Only the count is passed, since a suppressed conversion has no destination.
        EXPECT_TRUE(SUCCEEDED(Scan(reply, nullptr, c.format, &count)));
        EXPECT_EQ(count, c.dropped);
        EXPECT_EQ(reply.Rest(), c.rest);
    }
}

TEST(ScanfBinary, HeadersThatDoNotMatch)
{
    // In turn: a leading blank, which is not skipped; a non-digit; nine length digits promised but
    // three sent; a sign and a blank among the length digits; a lone #; and a complete header with
    // no data behind it.
    const char* replies[] = {" #15HELLO", "#A", "#9123", "#2-5abcde", "#3 12abc", "#", "#15"};
    for (const char* text : replies) {
        CReplyBuffer reply(text);
        char data[16];
        EXPECT_EQ(Scan(reply, nullptr, "%16b", data), E_UNEXPECTED) << text;
    }
    CReplyBuffer noCapacity("#15HELLO");
    char data[8];
    EXPECT_EQ(Scan(noCapacity, nullptr, "%b", data), E_UNEXPECTED);
}

TEST(ScanfBinary, RawData)
{
    const std::string bytes = Bytes({1, 2, 3, 4});
    short values[2] = {};
    CReplyBuffer big(bytes);
    EXPECT_EQ(Scan(big, nullptr, "%2hy", values), S_OK);
    EXPECT_EQ(values[0], 0x0102);
    CReplyBuffer little(bytes);
    // !ol selects low byte first, so the same bytes 1, 2 now give 0x0201.
    EXPECT_EQ(Scan(little, nullptr, "%2!olhy", values), S_OK);
    EXPECT_EQ(values[0], 0x0201);
    EXPECT_EQ(values[1], 0x0403);

    CReplyBuffer noCount(bytes);
    EXPECT_EQ(Scan(noCount, nullptr, "%y", values), E_UNEXPECTED);
    EXPECT_FALSE(noCount.Touched());
    // Raw data has no end mark of its own, so a suppressed read without a count drops the whole
    // reply.
    CReplyBuffer dropped(bytes);
    EXPECT_EQ(Scan(dropped, nullptr, "%*y"), S_OK);
    EXPECT_EQ(dropped.Rest(), "");

    CReplyBuffer all(bytes + Bytes({5, 6, 7}));
    SAFEARRAY* array = nullptr;
    EXPECT_EQ(Scan(all, nullptr, "%$Shy", &array), S_OK);
    // Seven bytes hold three whole shorts; the partial one is dropped.
    EXPECT_EQ(Elements<short>(array, VT_I2), (std::vector<short>{0x0102, 0x0304, 0x0506}));
    SafeArrayDestroy(array);
    array = nullptr;
}

} // namespace

namespace {

// Hostile replies: random bytes and fragments of the language through every kind of
// conversion. Nothing may read or write out of bounds (the sanitizers check), and what
// is stored stays within what the destination offers.
TEST(ScanfRobustness, RandomRepliesStayInBounds)
{
    // The pieces are chosen to form broken headers, overflowing numbers, unclosed quotes and stray
    // separators. The "\0" entry adds nothing when appended whole, but a NUL byte when its first
    // character is taken.
    const char* fragments[] = {"#",  "#0",    "#15", "#9", "#2-1", "1",   "-",  "+",           ".", "e",
                               "E",  "1e999", ",",   ";",  " ",    "\t",  "\n", "\"",          "'", "\\",
                               "#H", "#hF",   "ON",  "R1", "\0",   "abc", "0x", "999999999999"};
    CFakeEnumFormatter formatter;
    // The fixed seed gives the same replies on each run, so a failure can be reproduced.
    std::mt19937 random(99);
    for (int round = 0; round < 3000; ++round) {
        std::string reply;
        for (int i = 0, n = static_cast<int>(random() % 12); i < n; ++i) {
            if (random() % 4 == 0)
                reply.push_back(static_cast<char>(random() % 256));
            else
                reply += std::string(fragments[random() % std::size(fragments)], random() % 2 ? 1 : 0) +
                         fragments[random() % std::size(fragments)];
        }
        char text[8];
        char a[4], b[4];
        char* words[] = {a, b};
        LONG longs[3];
        int count = 3;
        SAFEARRAY* array = nullptr;
        BSTR bstr = nullptr;
        std::string object;
        VARIANT_BOOL flag = 0;
        // With 3000 rounds each of the ten branches sees 300 replies. The returned status is
        // ignored because a random reply may succeed or fail.
        switch (round % 10) {
        case 0: {
            CReplyBuffer r(reply);
            Scan(r, nullptr, "%,#d", &count, longs);
            // count goes in as the capacity 3, so a larger value afterwards would mean more
            // elements than longs can hold.
            EXPECT_LE(count, 3);
            break;
        }
        case 1: {
            CReplyBuffer r(reply);
            Scan(r, nullptr, "%,$Slf", &array);
            break;
        }
        case 2: {
            CReplyBuffer r(reply);
            Scan(r, nullptr, "%7s%*c%7[^,]", text, text);
            break;
        }
        case 3: {
            CReplyBuffer r(reply);
            Scan(r, nullptr, "%#b", &count, text);
            EXPECT_LE(count, 3);
            break;
        }
        case 4: {
            CReplyBuffer r(reply);
            Scan(r, nullptr, "%$SZb", &array);
            break;
        }
        case 5: {
            CReplyBuffer r(reply);
            Scan(r, &formatter, "%{Echo}(;s)$Ss", &array);
            break;
        }
        case 6: {
            CReplyBuffer r(reply);
            Scan(r, nullptr, "%3(,s)2Qs", words);
            break;
        }
        case 7: {
            CReplyBuffer r(reply);
            Scan(r, nullptr, "%$BT%$Ct", &bstr, &object);
            break;
        }
        case 8: {
            CReplyBuffer r(reply);
            Scan(r, &formatter, "%{VARIANT_BOOL}qs %@H#d", &flag, &count, longs);
            break;
        }
        default: {
            CReplyBuffer r(reply);
            Scan(r, nullptr, "%!ol$Shy", &array);
            break;
        }
        }
        // Both calls accept null, so one cleanup serves the branches that stored nothing as well
        // as those that did.
        SafeArrayDestroy(array);
        SysFreeString(bstr);
    }
}

} // namespace
