// The session's transfers through the VISA-COM session and a real TCP socket: long replies that
// take many reads, binary blocks with every byte value, and writes checked byte for byte.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "LoopbackFixture.h"
#include "fakes/transfer/TransferData.h"

namespace {

// The time-out bounds a whole operation: transfers of megabytes get one that they fit in.
constexpr LONG kLargeReplyTimeout = 60000;

// The quarter is a binary fraction, so every value is exact and also comes back exactly from its
// decimal text. Signs alternate: 0.25, -1.25, 2.25.
double ListValue(int i)
{
    return (i % 2 == 0 ? 1.0 : -1.0) * (i + 0.25);
}

// Each number takes 19 characters, such as "+2.500000000000E-01", and one separator or the final
// line feed. A list of 100000 values is therefore 2000000 bytes.
std::string ListText(int n)
{
    std::string text;
    char number[32];
    for (int i = 0; i < n; ++i) {
        std::snprintf(number, sizeof number, "%+.12E", ListValue(i));
        text += (i > 0 ? "," : "") + std::string(number);
    }
    return text + "\n";
}

class Loopback : public LoopbackSession<2000> {
protected:
    // The session is in step with the instrument: a query gets its own reply.
    void ExpectInStep()
    {
        // Bytes left over from an earlier reply would show up in the text, or stand in its place,
        // and fail the comparison.
        server.QueueReply("in step\n");
        std::string text;
        EXPECT_EQ(S_OK, session.QueryStringNoPoll("NEXT?", text, -2));
        EXPECT_EQ("in step", text);
    }
};

} // namespace

TEST_F(Loopback, ListsOfAnyLengthAreReadWhole)
{
    for (const int n : {1, 511, 512, 513, 100000}) {
        SCOPED_TRACE(n);
        server.QueueReply(ListText(n));
        SAFEARRAY* array = nullptr;
        // An ASSERT here stops the test before a missing array is read. Type 5 gives doubles.
        ASSERT_EQ(S_OK, session.QueryListNoPoll("DATA?", &array, 5, ",", kLargeReplyTimeout))
            << reporter.Last().text;
        // The values go into a vector first, so the array can be destroyed before an ASSERT below
        // leaves the test early.
        const std::vector<double> values = Elements<double>(array);
        SafeArrayDestroy(array);
        ASSERT_EQ(static_cast<std::size_t>(n), values.size());
        for (int i = 0; i < n; ++i) {
            ASSERT_EQ(ListValue(i), values[static_cast<std::size_t>(i)]) << i;
        }
        ExpectInStep();
    }
    // Both the list queries and the in-step checks use the NoPoll forms, so the count must still
    // be zero.
    EXPECT_EQ(0, poller.polls);
}

TEST_F(Loopback, BlocksOfNothingOfEightMegabytesAndCutShort)
{
    // "#10" is a complete block header: one length digit, which says zero bytes. An empty block is
    // a success with an empty array, not a failure.
    server.QueueReply("#10\n");
    SAFEARRAY* array = nullptr;
    ASSERT_EQ(S_OK, session.WriteString(std::string("DATA?"), true, -2));
    ASSERT_EQ(S_OK, session.ReadBinaryBlockNoPoll(&array, 5, false, true, -2));
    EXPECT_TRUE(Elements<double>(array).empty());
    SafeArrayDestroy(array);
    array = nullptr;
    ExpectInStep();

    // Every byte value occurs in the data, the termination character included.
    const int n = 1 << 20;
    // 1 << 20 doubles of 8 bytes make 8388608 bytes.
    std::string data(static_cast<std::size_t>(n) * 8, '\0');
    for (int i = 0; i < n; ++i) {
        // The factor 1e-3 gives values without a short binary fraction, so the low mantissa bytes
        // vary too. The check below repeats the same expression, which keeps the comparison exact.
        const double value = ListValue(i) * 1e-3;
        std::uint64_t bits;
        std::memcpy(&bits, &value, 8);
        // The block carries the high byte first, so a little-endian host swaps each value. memcpy
        // moves the bits without aliasing a double as an integer.
        bits = __builtin_bswap64(bits);
        std::memcpy(&data[static_cast<std::size_t>(i) * 8], &bits, 8);
    }
    server.QueueReply(Block(data) + "\n");
    ASSERT_EQ(S_OK, session.WriteString(std::string("DATA?"), true, -2));
    // Only the difference matters: one poll for the whole block, however many reads it takes.
    const int pollsBefore = poller.polls;
    ASSERT_EQ(S_OK, session.ReadBinaryBlock(&array, 5, false, true, kLargeReplyTimeout));
    EXPECT_EQ(pollsBefore + 1, poller.polls);
    const std::vector<double> values = Elements<double>(array);
    SafeArrayDestroy(array);
    // Cleared so that the null check after the failing read can't be met by, or trip over, an old
    // pointer.
    array = nullptr;
    ASSERT_EQ(static_cast<std::size_t>(n), values.size());
    for (int i = 0; i < n; ++i) {
        ASSERT_EQ(ListValue(i) * 1e-3, values[static_cast<std::size_t>(i)]) << i;
    }
    ExpectInStep();

    // The instrument stops sending inside the block: the read fails at the time-out, stores no
    // count and hands out no array.
    server.QueueReply("#216abcd");
    // The header "#216" announces 16 bytes and only 4 follow. The test waits out the whole
    // time-out, so it passes a short one.
    ASSERT_EQ(S_OK, session.WriteString(std::string("DATA?"), true, -2));
    EXPECT_TRUE(FAILED(session.ReadBinaryBlockNoPoll(&array, 1, false, true, 300)));
    EXPECT_EQ(nullptr, array);
    short shorts[8] = {};
    // No valid count is -1, so finding it unchanged shows that the failed read stored nothing.
    LONG actual = -1;
    server.QueueReply("#216abcd");
    ASSERT_EQ(S_OK, session.WriteString(std::string("DATA?"), true, -2));
    // Eight shorts hold exactly the 16 announced bytes, so the failure comes from the missing data
    // and not from a lack of room.
    EXPECT_TRUE(FAILED(session.ReadBinaryBlockNoPoll(shorts, 8, &actual, false, true, 300)));
    EXPECT_EQ(-1, actual);
}

TEST_F(Loopback, EveryQueryKindAndItsPoll)
{
    std::string text;
    server.QueueReply("Brevalon,7452P\n");
    EXPECT_EQ(S_OK, session.QueryString("*IDN?", text, -2));
    EXPECT_EQ("Brevalon,7452P", text);
    EXPECT_EQ(1, poller.polls);

    BSTR wide = nullptr;
    server.QueueReply("ab\n");
    // This form must leave the poll count at 1, which the check after the next query relies on.
    EXPECT_EQ(S_OK, session.QueryStringNoPoll("*IDN?", &wide, -2));
    EXPECT_EQ("ab", NarrowFromBstr(wide));
    SysFreeString(wide);

    double number = 0;
    server.QueueReply("+1.5E+00,9\n");
    // With false the read stops after the first number and ",9" stays unread. That is still S_OK.
    EXPECT_EQ(S_OK, session.QueryNumber("READ?", &number, false, -2));
    EXPECT_EQ(1.5, number);
    EXPECT_EQ(1, poller.polls) << "no discard, no poll";
    // Without this the next query would meet the rest of the old reply.
    session.FlushReadBuffer(-2);
    server.QueueReply("200\n");
    BYTE byte = 0;
    EXPECT_EQ(S_OK, session.QueryNumber("READ?", &byte, true, -2));
    // 200 is above the range of a signed char, so the conversion has to be unsigned.
    EXPECT_EQ(200, byte);
    EXPECT_EQ(2, poller.polls);

    LONG longs[4] = {};
    LONG actual = 0;
    server.QueueReply("1,2,3,4,5,6\n");
    // The reply has six values and the array has room for four: the call succeeds, and the surplus
    // must not reach the next query.
    EXPECT_EQ(S_OK, session.QueryList("DATA?", longs, 4, &actual, ",", -2));
    EXPECT_EQ(4, actual);
    EXPECT_EQ(3, poller.polls);

    BSTR strings[3] = {};
    server.QueueReply("VOLT,CURR\n");
    EXPECT_EQ(S_OK, session.QueryList("FUNC?", strings, 3, &actual, ",", -2));
    EXPECT_EQ(2, actual);
    EXPECT_EQ("CURR", NarrowFromBstr(strings[1]));
    // The third slot was never filled and is still null, which SysFreeString accepts.
    for (BSTR b : strings) {
        SysFreeString(b);
    }

    SAFEARRAY* array = nullptr;
    server.QueueReply("x,y,z\n");
    EXPECT_EQ(S_OK, session.QueryList("NAMES?", &array, 6, ",", -2));
    EXPECT_EQ(3u, Elements<BSTR>(array).size());
    SafeArrayDestroy(array);

    double reading = 0;
    server.QueueReply("+2.5E-03\n");
    // The 10 fills the "%d" of the command, and the pointer after it receives the "%lf" of the
    // reply.
    EXPECT_EQ(S_OK, session.Queryf("MEAS:VOLT? %d", "%lf", 10, &reading));
    EXPECT_EQ(2.5e-3, reading);
    LONG code = 0;
    server.QueueReply("0,\"No error\"\n");
    // "%ld" takes only the 0, so the status is the success code that says more of the reply is
    // waiting.
    EXPECT_EQ(IO_S_MORE_DATA, session.QueryfWithTimeoutNoPoll(":SYST:ERR?", "%ld", 1000, &code));
    EXPECT_EQ(0, code);
    session.FlushReadBuffer(-2); // the formatted query leaves the rest of its reply unread
    ExpectInStep();
}

TEST_F(Loopback, WritesArriveByteForByte)
{
    const LONG longs[] = {1, -2, 3};
    EXPECT_EQ(S_OK, session.WriteList("DATA ", longs, 3, ",", true, -2));
    const double reals[] = {0.5, -1e-7};
    EXPECT_EQ(S_OK, session.WriteListNoPoll(reals, 2, ";", true, -2));
    const short shorts[] = {0x0102, 0x0A0B}; // 0x0A is the line feed
    EXPECT_EQ(S_OK, session.WriteBinaryBlock("BLK ", shorts, 2, true, -2));
    EXPECT_EQ(S_OK, session.WriteNumber("VOLT ", 255.0f, true, -2));
    // Numbers are written with six decimals, so -1e-7 becomes "-0.000000". The block header "#14"
    // announces four bytes, and each short goes high byte first. The length 12 counts "BLK ", the
    // header, the data and the line feed.
    const std::string expected = std::string("DATA 1,-2,3\n") + "0.500000;-0.000000\n" +
                                 std::string("BLK #14\x01\x02\x0A\x0B\n", 12) + "VOLT 255.000000\n";
    EXPECT_EQ(expected, server.Received(expected.size()));
    // Four writes but three polls, since the NoPoll form adds none.
    EXPECT_EQ(3, poller.polls);

    // A large block leaves in several writes without END and arrives whole.
    server.ClearReceived();
    std::vector<double> values(100000);
    for (std::size_t i = 0; i < values.size(); ++i) {
        values[i] = ListValue(static_cast<int>(i));
    }
    EXPECT_EQ(S_OK, session.WriteBinaryBlockNoPoll(values.data(), 100000, true, kLargeReplyTimeout));
    // The header is 8 bytes: "#", the digit 6 and the six digits of 800000. One line feed follows
    // the data.
    const std::string received = server.Received(8 + 800000 + 1);
    ASSERT_EQ(8u + 800000u + 1u, received.size());
    EXPECT_EQ("#6800000", received.substr(0, 8));
    // A step of 991 samples 101 values across the block, and being odd it meets both signs.
    for (std::size_t i = 0; i < values.size(); i += 991) {
        std::uint64_t bits;
        std::memcpy(&bits, received.data() + 8 + i * 8, 8);
        bits = __builtin_bswap64(bits);
        double back;
        std::memcpy(&back, &bits, 8);
        ASSERT_EQ(values[i], back) << i;
    }
}
