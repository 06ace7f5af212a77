// Typed reads of numbers and lists: into caller's variables and arrays, and into new SAFEARRAYs.
#include <cfloat>
#include <cmath>
#include <limits>

#include "TransferFixture.h"
#include "fakes/transfer/TransferData.h"

namespace {

// Reads a whole SAFEARRAY of T.
std::vector<std::string> Strings(SAFEARRAY* array)
{
    std::vector<std::string> out;
    for (BSTR b : Elements<BSTR>(array)) {
        out.push_back(NarrowFromBstr(b));
    }
    return out;
}

} // namespace

TEST_F(Transfers, CheckRangeAcceptsTheBoundsAndReportsWhatDoesNotFit)
{
    struct Case {
        const char* name;
        HRESULT (*check)(CIoSession&, double);
        double value;
        bool fits;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    auto byte = [](CIoSession& s, double v) { return s.CheckRange<BYTE>(v); };
    auto shortCheck = [](CIoSession& s, double v) { return s.CheckRange<short>(v); };
    auto longCheck = [](CIoSession& s, double v) { return s.CheckRange<LONG>(v); };
    auto floatCheck = [](CIoSession& s, double v) { return s.CheckRange<float>(v); };
    auto doubleCheck = [](CIoSession& s, double v) { return s.CheckRange<double>(v); };
    const Case cases[] = {
        {"BYTE 255", byte, 255, true},
        {"BYTE 0", byte, 0, true},
        {"BYTE 255.5", byte, 255.5, false},
        {"BYTE -0.5", byte, -0.5, false},
        {"BYTE NaN", byte, nan, true},
        {"short -32768", shortCheck, -32768, true},
        {"short 32768", shortCheck, 32768, false},
        {"long 2147483647", longCheck, 2147483647.0, true},
        {"long -2147483649", longCheck, -2147483649.0, false},
        {"float 0", floatCheck, 0, true},
        {"float 1e-310", floatCheck, 1e-310, true},
        {"float 1e-40", floatCheck, 1e-40, false},
        {"float 1e39", floatCheck, 1e39, false},
        {"float FLT_MAX", floatCheck, FLT_MAX, true},
        {"double 1e308", doubleCheck, 1e308, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reporter.reports.clear();
        EXPECT_EQ(c.fits ? S_OK : kReported, c.check(session, c.value));
        EXPECT_EQ(c.fits ? 0u : 1u, reporter.reports.size());
    }
    session.CheckRange<short>(-40000);
    EXPECT_EQ(MSG_IO_GENERAL, LastMessage());
    EXPECT_EQ("Overflow or underflow reading value of '-4.000000e+04' into a short.", LastExtra());
    session.CheckRange<float>(1e39);
    EXPECT_EQ(MSG_IO_GENERAL, LastMessage());
    EXPECT_EQ("Overflow or underflow reading value of '1.000000e+39' into a single-precision float.", LastExtra());
}

TEST_F(Transfers, ReadNumberConvertsChecksAndStoresOnlyWhatFits)
{
    session.io.QueueMessage("-12.9\n");
    LONG l = 0;
    EXPECT_EQ(S_OK, session.ReadNumberNoPoll(&l, true, -2));
    EXPECT_EQ(-12, l);

    session.io.QueueMessage("0.1\n");
    float f = 0;
    EXPECT_EQ(S_OK, session.ReadNumberNoPoll(&f, false, -2));
    EXPECT_EQ(0.1f, f);

    // The range check comes after the discard: the reply is gone all the same.
    session.io.QueueMessage("256,1\n");
    BYTE b = 7;
    EXPECT_EQ(kReported, session.ReadNumberNoPoll(&b, true, -2));
    EXPECT_EQ(7, b);
    session.io.QueueMessage("next\n");
    EXPECT_EQ("next", Rest());

    // Without the discard the rest stays, and S_OK is returned all the same.
    session.io.QueueMessage("+1.5E+00,2.5\n");
    double d = 0;
    EXPECT_EQ(S_OK, session.ReadNumberNoPoll(&d, false, -2));
    EXPECT_EQ(1.5, d);
    EXPECT_EQ(",2.5", Rest());

    // A reply that is no number, or one that does not fit, is dropped whole: it cannot answer the
    // next read.
    session.io.QueueMessage("volts,2\n");
    session.io.QueueMessage("next\n");
    EXPECT_EQ(E_UNEXPECTED, session.ReadNumberNoPoll(&d, false, -2));
    EXPECT_EQ("next", Rest());
    session.io.QueueMessage("256,1\n");
    session.io.QueueMessage("next\n");
    EXPECT_EQ(kReported, session.ReadNumberNoPoll(&b, false, -2));
    EXPECT_EQ("next", Rest());
    EXPECT_EQ(0, poller.polls);
}

TEST_F(Transfers, ReadNumberPollsOnlyAfterDiscardingTheRest)
{
    double d = 0;
    session.io.QueueMessage("1.5,2\n");
    EXPECT_EQ(S_OK, session.ReadNumber(&d, false, -2));
    EXPECT_EQ(0, poller.polls);
    EXPECT_EQ(",2", Rest());
    session.io.QueueMessage("1.5,2\n");
    EXPECT_EQ(kPollResult, session.ReadNumber(&d, true, -2));
    EXPECT_EQ(1, poller.polls);
}

TEST_F(Transfers, ListIntoCallersArrayFollowsSeparatorsAndBlanks)
{
    struct Case {
        const char* reply;
        const char* separators;
        LONG count;
        std::vector<LONG> expected;
    };
    const Case cases[] = {
        {"1,2,3\n", ",", 10, {1, 2, 3}},  {"1 ,2\n", ",", 10, {1, 2}}, // a blank before the separator is skipped
        {"1 2 3\n", ",", 10, {1}},                                     // a blank that is no separator ends the list
        {"1,2\n", "", 10, {1}},                                        // no separators: one element
        {"1;2,3\n", ";,", 10, {1, 2, 3}},                              // each character separates
        {"1,2,3,4\n", ",", 2, {1, 2}},                                 // the capacity ends it
        {"-7,+8.9,\n", ",", 10, {-7, 8}},                              // a separator at the end of the reply
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        session.io.QueueMessage(c.reply);
        session.io.QueueMessage("next\n");
        LONG values[10] = {};
        LONG actual = -1;
        EXPECT_EQ(S_OK, session.ReadListNoPoll(values, c.count, &actual, c.separators, -2));
        ASSERT_EQ(static_cast<LONG>(c.expected.size()), actual);
        EXPECT_EQ(c.expected, std::vector<LONG>(values, values + actual));
        EXPECT_EQ("next", Rest()) << "the rest of the reply is discarded";
    }
}

TEST_F(Transfers, ListNumbersFollowTheGrammarOfTheNumberConversion)
{
    // Each list element is read as a lone number would be. A reply that fails is dropped whole.
    struct Case {
        const char* reply;
        HRESULT status;
        std::vector<double> expected;
    };
    const Case cases[] = {
        {"+1.5E+01,-.5,5.,1e-2\n", S_OK, {15, -0.5, 5, 0.01}},
        {"1e,2\n", S_OK, {1, 2}}, // an exponent mark without digits is taken
        {"1.5e+,2\n", S_OK, {1.5, 2}},
        {"1-2,3\n", S_OK, {1}}, // a sign inside the mantissa ends the number
        {" \t7 , 8\n", S_OK, {7, 8}},
        {"1,+-2,3\n", E_UNEXPECTED, {1}},
        {"1,-inf\n", E_UNEXPECTED, {1}},
        {"1,.e5,3\n", E_UNEXPECTED, {1}},
        {"1,1e999\n", E_UNEXPECTED, {1}}, // beyond a double
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        session.io.QueueMessage(c.reply);
        double values[8] = {};
        LONG actual = -1;
        EXPECT_EQ(c.status, session.ReadListNoPoll(values, 8, &actual, ",", -2));
        EXPECT_EQ(c.expected, std::vector<double>(values, values + c.expected.size()));
        if (c.status == S_OK) {
            EXPECT_EQ(static_cast<LONG>(c.expected.size()), actual);
        } else {
            session.io.QueueMessage("next\n");
            EXPECT_EQ("next", Rest());
        }
    }
}

TEST_F(Transfers, ListThatFailsKeepsWhatWasStoredAndDropsTheReply)
{
    session.io.QueueMessage("7,300,9\n");
    session.io.QueueMessage("next\n");
    BYTE values[3] = {0, 0, 0};
    LONG actual = -1;
    EXPECT_EQ(kReported, session.ReadListNoPoll(values, 3, &actual, ",", -2));
    EXPECT_EQ(7, values[0]);
    EXPECT_EQ(0, values[1]);
    EXPECT_EQ(-1, actual);
    EXPECT_EQ("next", Rest());

    session.io.QueueReadFailure(FakeLowLevelIo::kTimeout);
    EXPECT_EQ(FakeLowLevelIo::kTimeout, session.ReadList(values, 3, &actual, ",", -2));
    EXPECT_EQ(0, poller.polls);
}

TEST_F(Transfers, ListWithNoRoomStoresNothingAndDiscardsThePendingReply)
{
    session.io.QueueChunk("1,2,", IO_S_MORE_DATA);
    session.io.QueueChunk("3\n");
    LONG values[1] = {};
    LONG actual = 0;
    EXPECT_EQ(S_OK, session.ReadNumberNoPoll(values, false, -2)); // starts the reply
    actual = -1;
    EXPECT_EQ(S_OK, session.ReadListNoPoll(values, 0, &actual, ",", -2));
    EXPECT_EQ(0, actual);
    EXPECT_TRUE(session.io.AllChunksRead());
    EXPECT_EQ(kPollResult, session.ReadList(static_cast<LONG*>(nullptr), 0, nullptr, ",", -2))
        << "no elements wanted: no array needed";
    EXPECT_EQ(kReported, session.ReadListNoPoll(static_cast<LONG*>(nullptr), 2, &actual, ",", -2));
    EXPECT_EQ("Dorvex: Null pointer passed for method 'TestMethod', parameter 'pValues'.", LastText());
}

TEST_F(Transfers, LongListsReadWholeIntoANewArray)
{
    session.io.sessionTimeout = 60000; // the whole read of the longest list fits in it
    for (const int n : {1, 511, 512, 513, 100000}) {
        SCOPED_TRACE(n);
        session.io.QueueMessage(ListText(n, "\r\n"));
        session.io.QueueMessage("next\n");
        SAFEARRAY* array = nullptr;
        EXPECT_EQ(kPollResult, session.ReadList(&array, 5, ",", -2));
        const std::vector<double> values = Elements<double>(array);
        ASSERT_EQ(static_cast<std::size_t>(n), values.size());
        for (int i = 0; i < n; ++i) {
            ASSERT_EQ(ListValue(i), values[static_cast<std::size_t>(i)]) << i;
        }
        VARTYPE type = VT_EMPTY;
        SafeArrayGetVartype(array, &type);
        EXPECT_EQ(VT_R8, type);
        SafeArrayDestroy(array);
        EXPECT_EQ("next", Rest()) << "exactly the one reply is consumed";
    }
}

TEST_F(Transfers, NumbersSplitAcrossReadsAreJoined)
{
    // Chunks of 7 bytes cut numbers, separators and the terminator at every place.
    const std::string text = ListText(300, "\r\n");
    session.SetReadTerminator("\r\n");
    for (std::size_t at = 0; at < text.size(); at += 7) {
        const bool last = at + 7 >= text.size();
        session.io.QueueChunk(text.substr(at, 7), last ? S_OK : IO_S_MORE_DATA);
    }
    SAFEARRAY* array = nullptr;
    ASSERT_EQ(S_OK, session.ReadListNoPoll(&array, 2, ",", -2)) << LastText();
    const std::vector<LONG> values = Elements<LONG>(array);
    ASSERT_EQ(300u, values.size());
    for (int i = 0; i < 300; ++i) {
        ASSERT_EQ(static_cast<LONG>(ListValue(i)), values[static_cast<std::size_t>(i)]) << i;
    }
    SafeArrayDestroy(array);
    EXPECT_TRUE(session.io.AllChunksRead());
}

TEST_F(Transfers, LongListsKeepTheirGrammarAcrossTheEdgesOfLargePieces)
{
    // Past the read area a list comes straight from the device, in pieces of any size: numbers, separators and the
    // read terminator are cut at their edges. This terminator would lengthen the last number's exponent were it not
    // hidden, whichever piece holds its first byte.
    const std::string terminator = "5\n";
    session.SetReadTerminator(terminator);
    const std::string text = ListText(3000, terminator);
    struct Case {
        const char* name;
        std::size_t lastChunk; // bytes of the reply's last chunk
    };
    const Case cases[] = {{"terminator cut", 1}, {"terminator alone", 2}, {"terminator behind a digit", 3}};
    const std::size_t sizes[] = {1, 9000, 2, 333, 17, 4099};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::size_t at = 0;
        for (std::size_t i = 0; at < text.size() - c.lastChunk; ++i) {
            const std::size_t n = std::min(i == 0 ? 4096 : sizes[i % std::size(sizes)], text.size() - c.lastChunk - at);
            session.io.QueueChunk(text.substr(at, n), IO_S_MORE_DATA);
            at += n;
        }
        session.io.QueueChunk(text.substr(at));
        SAFEARRAY* array = nullptr;
        ASSERT_EQ(S_OK, session.ReadListNoPoll(&array, 5, ",", -2)) << LastText();
        const std::vector<double> values = Elements<double>(array);
        SafeArrayDestroy(array);
        ASSERT_EQ(3000u, values.size());
        for (int i = 0; i < 3000; ++i) {
            ASSERT_EQ(ListValue(i), values[static_cast<std::size_t>(i)]) << i;
        }
        EXPECT_TRUE(session.io.AllChunksRead());
    }

    // A reply that arrives as fast as it is read is taken in few transfers, not a read area's worth at a time.
    session.SetReadTerminator("\n");
    session.io.reads.clear();
    session.io.QueueMessage(ListText(100000));
    SAFEARRAY* array = nullptr;
    ASSERT_EQ(S_OK, session.ReadListNoPoll(&array, 5, ",", -2));
    EXPECT_EQ(100000u, Elements<double>(array).size());
    SafeArrayDestroy(array);
    EXPECT_LT(session.io.reads.size(), 40u);
}

TEST_F(Transfers, ListNumbersLongerThanTheWidthAreCutAtIt)
{
    // A number runs past the first piece: it is cut at the width limit, as a lone number is, and the digits behind
    // the cut end the list.
    session.io.QueueChunk("2,1." + std::string(5000, '0'), IO_S_MORE_DATA);
    session.io.QueueChunk("0,3\n");
    session.io.QueueMessage("next\n");
    double values[3] = {};
    LONG actual = -1;
    EXPECT_EQ(S_OK, session.ReadListNoPoll(values, 3, &actual, ",", -2));
    EXPECT_EQ(2, actual);
    EXPECT_EQ(2.0, values[0]);
    EXPECT_EQ(1.0, values[1]);
    EXPECT_EQ("next", Rest());
}

TEST_F(Transfers, NewArrayTakesEachElementTypeAndRefusesOtherCodes)
{
    session.io.QueueMessage("1,2\n");
    SAFEARRAY* array = nullptr;
    ASSERT_EQ(S_OK, session.ReadListNoPoll(&array, 0, ",", -2));
    EXPECT_EQ((std::vector<BYTE>{1, 2}), Elements<BYTE>(array));

    // The caller's array is replaced.
    session.io.QueueMessage("1.5,-2.5\n");
    ASSERT_EQ(S_OK, session.ReadListNoPoll(&array, 4, ",", -2));
    EXPECT_EQ((std::vector<float>{1.5f, -2.5f}), Elements<float>(array));

    session.io.QueueMessage("x,y\n");
    ASSERT_EQ(S_OK, session.ReadListNoPoll(&array, 6, ",", -2));
    EXPECT_EQ((std::vector<std::string>{"x", "y"}), Strings(array));

    for (const LONG code : {3, 7, -1}) {
        EXPECT_EQ(kReported, session.ReadListNoPoll(&array, code, ",", -2));
        EXPECT_EQ(nullptr, array) << "the old array is gone";
        EXPECT_EQ("Dorvex: Invalid value '" + std::to_string(code) + "' for method 'TestMethod', parameter 'eType'.",
                  LastText());
    }
    EXPECT_EQ(kReported, session.ReadListNoPoll(static_cast<SAFEARRAY**>(nullptr), 5, ",", -2));
    EXPECT_EQ("Dorvex: Null pointer passed for method 'TestMethod', parameter 'ppsaData'.", LastText());
    EXPECT_TRUE(session.io.reads.size() == 3u) << "refused calls read nothing";
}

TEST_F(Transfers, NewArrayIsNotHandedOutAfterAFailure)
{
    SAFEARRAY* array = nullptr;
    // Element 256 of the list does not fit a BYTE, after a growth of the array.
    std::string big = "0";
    for (int i = 1; i < 300; ++i) {
        big += "," + std::to_string(i);
    }
    session.io.QueueMessage(big + "\n");
    session.io.QueueMessage("next\n");
    EXPECT_EQ(kReported, session.ReadListNoPoll(&array, 0, ",", -2));
    EXPECT_EQ(nullptr, array);
    EXPECT_EQ("next", Rest()) << "the failed reply is dropped";
}

TEST_F(Transfers, StringListsSkipEmptyStringsAndLoseTheTerminator)
{
    struct Case {
        std::string reply;
        const char* separators;
        LONG count;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"ab,,cd\n", ",", 10, {"ab", "cd"}},
        {"ab,,cd\n", "", 10, {"ab,,cd"}},
        {"a b,c\n", ",", 10, {"a b", "c"}}, // blanks belong to the string
        {"ab,cd,ef\n", ",", 2, {"ab", "cd"}},
        {std::string("ab,c\0d,e\n", 9), ",", 10, {"ab", "c"}}, // a NUL ends the list
        {"a  b c\n", " ", 10, {"a", "b", "c"}},                // a run of blank separators
        {"a , b\n", ", ", 10, {"a", "b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        session.io.QueueMessage(c.reply);
        session.io.QueueMessage("next\n");
        std::vector<BSTR> values(10, nullptr);
        values[0] = SysAllocStringFromNarrow("old"); // freed when replaced
        LONG actual = -1;
        EXPECT_EQ(S_OK, session.ReadListNoPoll(values.data(), c.count, &actual, c.separators, -2));
        std::vector<std::string> got;
        for (LONG i = 0; i < actual; ++i) {
            got.push_back(NarrowFromBstr(values[static_cast<std::size_t>(i)]));
        }
        EXPECT_EQ(c.expected, got);
        for (BSTR b : values) {
            SysFreeString(b);
        }
        EXPECT_EQ("next", Rest());
    }
}
