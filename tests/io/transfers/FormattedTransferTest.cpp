// Formatted transfers: the printf and scanf engines over the session buffer.
#include <cstdarg>

#include "TransferFixture.h"

TEST_F(Transfers, PrintfSendsTheCommandWithEndThenPolls)
{
    EXPECT_EQ(kPollResult, session.Printf("CONF:VOLT %d,%s", 10, "MIN"));
    ASSERT_EQ(1u, session.io.writes.size());
    EXPECT_EQ("CONF:VOLT 10,MIN\n", session.io.writes[0].data);
    EXPECT_TRUE(session.io.writes[0].end);
    EXPECT_EQ(1, poller.polls);

    // A newline of the format ends a message there; the rest waits for the END flush.
    EXPECT_EQ(S_OK, session.PrintfNoPoll("A\nB"));
    ASSERT_EQ(2u, session.io.writes.size());
    EXPECT_EQ("A\n", session.io.writes[1].data);
    EXPECT_EQ(S_OK, session.FlushWriteBuffer(true, -2));
    EXPECT_EQ("B\n", session.io.writes[2].data);
}

TEST_F(Transfers, PrintfThatFailsPartWayLeavesNothingToGlueToTheNextCommand)
{
    EXPECT_TRUE(FAILED(session.PrintfNoPoll("CONF %s", static_cast<const char*>(nullptr))));
    EXPECT_TRUE(FAILED(session.Printf("VOLT %d;%s", 5, static_cast<const char*>(nullptr))));
    EXPECT_EQ(0, poller.polls);
    EXPECT_EQ(kPollResult, session.WriteString("*RST", true, -2));
    EXPECT_EQ("*RST\n", session.io.Sent());
}

TEST_F(Transfers, ScanfDiscardsTheRestAndPollsButScanfNoPollDoesNot)
{
    LONG a = 0;
    LONG b = 0;
    session.io.QueueMessage("1,2,3\n");
    EXPECT_EQ(IO_S_MORE_DATA, session.ScanfNoPoll("%ld,", &a));
    EXPECT_EQ(1, a);
    EXPECT_EQ(kPollResult, session.Scanf("%ld", &b));
    EXPECT_EQ(2, b);
    EXPECT_EQ(1, poller.polls);
    session.io.QueueMessage("next\n");
    EXPECT_EQ("next", Rest());

    session.io.QueueMessage("x\n");
    EXPECT_EQ(E_UNEXPECTED, session.Scanf("%ld", &a));
    EXPECT_EQ(1, poller.polls);
}

// The engine itself reports nothing; the session names the format and the start of the reply, quoted by the one rule
// for a reply in a failure text: line ends trimmed, control bytes and NUL shown as '?', cut at 120 characters.
TEST_F(Transfers, AReplyThatDoesNotMatchItsFormatIsReportedWithBoth)
{
    const std::string mismatch = "The reply does not match the format ";
    const struct {
        std::string reply; // "" queues no message
        const char* format;
        std::string extra;
    } cases[] = {
        {"", "%ld%q", mismatch + "'%ld%q'; nothing was read."},
        {"VOLT 1.5\n", "%ld", mismatch + "'%ld'; it reads 'VOLT 1.5'."},
        {"1;2\n", "%ld,%ld", mismatch + "'%ld,%ld'; it reads '1;2'."},
        {"\x01\t\xE9\\'\n", "%ld", mismatch + "'%ld'; it reads '???\\''."},
        {std::string("\0\x07" "1.5\r\n", 7), "%ld", mismatch + "'%ld'; it reads '??1.5'."},
        {std::string(130, 'x') + "\n", "%ld", mismatch + "'%ld'; it reads '" + std::string(120, 'x') + "...'."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        if (!c.reply.empty())
            session.io.QueueMessage(c.reply);
        LONG a = 0;
        LONG b = 0;
        EXPECT_EQ(E_UNEXPECTED, session.Scanf(c.format, &a, &b)); // the engine's code, unchanged
        EXPECT_EQ(LastText(), "Dorvex: Unexpected response from the instrument.\r\n" + c.extra);
        EXPECT_EQ(S_OK, session.FlushReadBuffer(-2));
    }
    session.io.QueueMessage("OVLD\n");
    double value = 0;
    EXPECT_EQ(E_UNEXPECTED, session.Queryf("MEAS?", "%lf", &value));
    EXPECT_EQ(LastExtra(), mismatch + "'%lf'; it reads 'OVLD'.");
}

TEST_F(Transfers, QueryfDiscardsAnEarlierRestAndSharesOneArgumentList)
{
    session.io.QueueMessage("stale,rest\n");
    char first = 0;
    ASSERT_EQ(IO_S_MORE_DATA, session.ReadNoPoll(reinterpret_cast<BYTE*>(&first), -2));
    session.io.QueueMessage("+2.5E+00\n");
    double value = 0;
    EXPECT_EQ(kPollResult, session.Queryf("MEAS:VOLT? %d", "%lf", 10, &value));
    EXPECT_EQ(2.5, value);
    EXPECT_EQ("MEAS:VOLT? 10\n", session.io.Sent());
    EXPECT_EQ(1, poller.polls);

    // What the read format leaves is not discarded; the status query would meet it, so no poll.
    session.io.QueueMessage("1,2\n");
    LONG one = 0;
    EXPECT_EQ(IO_S_MORE_DATA, session.Queryf("DATA?", "%ld", &one));
    EXPECT_EQ(1, one);
    EXPECT_EQ(1, poller.polls);
    EXPECT_EQ(",2", Rest());

    // An empty write format sends nothing and only parses.
    session.io.QueueMessage("7\n");
    EXPECT_EQ(S_OK, session.QueryfNoPoll("", "%ld", &one));
    EXPECT_EQ(7, one);
    EXPECT_EQ(2u, session.io.writes.size());
}

TEST_F(Transfers, QueryfWithTimeoutCoversTheWholeExchangeOnce)
{
    session.io.QueueMessage("3\n");
    LONG value = 0;
    EXPECT_EQ(kPollResult, session.QueryfWithTimeout("READ?", "%ld", 500, &value));
    EXPECT_EQ(3, value);
    EXPECT_TRUE(session.timeoutChanges.empty());
    EXPECT_TRUE(FakeLowLevelIo::WithinTimeout(session.io.writes.back().timeout, 500));
    EXPECT_TRUE(FakeLowLevelIo::WithinTimeout(session.io.reads.back().timeout, 500));
}

namespace {

HRESULT ScanThrough(IIoSession& session, LONG timeout, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const HRESULT hr = session.VScanf(format, &args, timeout);
    va_end(args);
    return hr;
}

} // namespace

TEST_F(Transfers, VScanfAppliesItsTimeoutToTheParseAndToTheFlushSeparately)
{
    session.io.QueueChunk("4,", IO_S_MORE_DATA);
    session.io.QueueChunk("5\n");
    LONG value = 0;
    EXPECT_EQ(kPollResult, ScanThrough(session, 5000, "%ld", &value));
    EXPECT_EQ(4, value);
    EXPECT_TRUE(session.timeoutChanges.empty());
    EXPECT_TRUE(FakeLowLevelIo::WithinTimeout(session.io.reads.back().timeout, 5000))
        << "the flush read the rest under the call's time-out";
    EXPECT_EQ(2000, session.io.sessionTimeout);
}
