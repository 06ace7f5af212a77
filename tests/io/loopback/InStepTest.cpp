// The session stays in step with the instrument over TCP: a failed write, a reply that does not
// parse, a reply that comes late and one that never ends leave nothing behind that could answer
// a later command; valid replies that end early or begin with the terminator are read whole.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "LoopbackFixture.h"
#include "fakes/transfer/TransferData.h"

namespace {

// Short enough to keep the suite fast, long enough for a loaded machine.
constexpr LONG kTimeout = 300;

class InStep : public LoopbackSession<kTimeout> {
protected:
    // The session is in step with the instrument: each query gets its own reply.
    void ExpectInStep(int queries = 1)
    {
        for (int i = 0; i < queries; ++i) {
            const std::string answer = "+" + std::to_string(i) + ".5E+00";
            server.QueueReply(answer + "\n");
            double value = -1;
            EXPECT_EQ(S_OK, session.QueryNumberNoPoll("READ?", &value, true, -2)) << i << reporter.Last().text;
            EXPECT_EQ(i + 0.5, value);
        }
    }
};

} // namespace

TEST_F(InStep, AFailedMessageIsDroppedWholeNotGluedToTheNext)
{
    // A second session locks the resource, so that every write of the first one fails.
    CVisaComSession other;
    FakePoller otherPoller;
    ASSERT_EQ(S_OK, other.Initialize(server.Resource(), &otherPoller, &reporter, &formatter));
    std::string key;
    ASSERT_EQ(S_OK, other.Lock(0, 1000, "", key));
    EXPECT_TRUE(FAILED(session.WriteString("NULL", true, -2)));
    EXPECT_TRUE(FAILED(session.Printf("VDC %dV\n", 10)));
    EXPECT_TRUE(FAILED(session.Printf("NULL")));
    ASSERT_EQ(S_OK, other.Unlock());
    other.Close();

    ASSERT_EQ(S_OK, session.WriteString("*CLS", true, -2));
    EXPECT_EQ("*CLS\n", server.Received(5));
    server.QueueReply("1\n");
    std::string text;
    ASSERT_EQ(S_OK, session.QueryStringNoPoll("*OPC?", text, -2));
    EXPECT_EQ("1", text);
    EXPECT_EQ("*CLS\n*OPC?\n", server.Received(11));
}

TEST_F(InStep, AGarbageReplyIsDroppedAndTenQueriesGetTheirOwn)
{
    // "ABC" is no number; the line after it answers no command.
    server.QueueReply("ABC\nJUNK\n");
    double value = 0;
    EXPECT_TRUE(FAILED(session.QueryNumber("READ?", &value, false, -2)));
    ExpectInStep(10);

    // A list that stops parsing half-way is dropped as well.
    server.QueueReply("1,2,X,4\n");
    LONG values[4] = {};
    LONG actual = 0;
    EXPECT_TRUE(FAILED(session.QueryListNoPoll("DATA?", values, 4, &actual, ",", -2)));
    ExpectInStep();
    // So is the rest of a reply that a number read left unread, and an error queue read after it
    // reports what the meter says.
    server.QueueReply("+1.5E+00,+2.5E+00\n");
    ASSERT_EQ(S_OK, session.QueryNumberNoPoll("READ?", &value, false, -2));
    server.QueueReply("0,\"No error\"\n");
    LONG code = -1;
    std::string message;
    EXPECT_EQ(S_OK, session.QueryfNoPoll(":SYST:ERR?\n", "%ld,%$Ct", &code, &message));
    EXPECT_EQ(0, code);
    EXPECT_EQ("\"No error\"", message);
    EXPECT_EQ(0, poller.polls);
}

TEST_F(InStep, ALateReplyDoesNotAnswerTheNextCommand)
{
    struct Case {
        const char* name;
        bool query; // the next command is a query, or a write and a read of its own
    };
    for (const Case& c : {Case{"query", true}, Case{"write, then read", false}}) {
        SCOPED_TRACE(c.name);
        server.QueueReply("+9.0E+00\n", std::chrono::milliseconds(kTimeout * 3 / 2));
        double value = 0;
        EXPECT_TRUE(FAILED(session.QueryNumberNoPoll("READ?", &value, true, -2)));

        server.QueueReply("+1.0E+00\n");
        if (c.query) {
            EXPECT_EQ(S_OK, session.QueryNumberNoPoll("READ?", &value, true, -2));
        } else {
            ASSERT_EQ(S_OK, session.WriteString("READ?", true, -2));
            EXPECT_EQ(S_OK, session.ReadNumberNoPoll(&value, true, -2));
        }
        EXPECT_EQ(1.0, value);
        ExpectInStep(2);
    }
}

TEST_F(InStep, AnEndlessReplyEndsWithinTheTimeOut)
{
    const std::string piece(1000, 'x');
    struct Case {
        const char* name;
        std::function<HRESULT()> read;
    };
    std::string text;
    double value = 0;
    const Case cases[] = {
        {"read to its end", [&] { return session.QueryStringNoPoll("DATA?", text, -2); }},
        {"rest discarded after a number", [&] { return session.QueryNumberNoPoll("DATA?", &value, true, -2); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.QueueStream("1" + piece);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_TRUE(FAILED(c.read()));
        // Bounded by the time-out (plus the settling of the one before), not by the stream.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(kTimeout * 10));
        server.StopStream();
        ExpectInStep();
    }
}

TEST_F(InStep, BlocksThatEndEarlyOrBeginWithTheTerminator)
{
    const std::string noLf = [] {
        std::string data;
        for (int i = 0; i < 1200; ++i) {
            data += static_cast<char>(i % 256 == '\n' ? 'n' : i % 256);
        }
        return data;
    }();
    struct Case {
        const char* name;
        const char* terminator; // the session's read terminator; the termination character is LF
        std::string reply;
        const char* format;
        std::string data;
    };
    const Case cases[] = {
        {"indefinite, 3 bytes", "\n", "#0abc\n", "%$Sb", "abc"},
        {"indefinite, 1200 bytes", "\n", "#0" + noLf + "\n", "%$Sb", noLf},
        {"definite, data begin with LF", "\n", "#13\nab\n", "%$Sb", "\nab"},
        {"definite, data begin with CR LF", "\r\n", "#14\r\nab\r\n", "%$Sb", "\r\nab"},
        {"definite, LF inside", "\n", "#15ab\ncd\n", "%$Sb", "ab\ncd"},
        {"raw data past the reply's end", "\n", "xab\n", "%*c%$Sy", "ab\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        session.SetReadTerminator(c.terminator);
        server.QueueReply(c.reply);
        SAFEARRAY* array = nullptr;
        EXPECT_TRUE(SUCCEEDED(session.QueryfNoPoll("DATA?\n", c.format, &array)));
        const std::vector<BYTE> bytes = Elements<BYTE>(array);
        EXPECT_EQ(c.data, std::string(bytes.begin(), bytes.end()));
        SafeArrayDestroy(array);
        ExpectInStep();
    }
}

TEST_F(InStep, TypedBlocksWhoseDataBeginWithTheTerminator)
{
    struct Case {
        const char* terminator;
        std::string reply;
        std::string data;
    };
    for (const Case& c : {Case{"\n", "#13\nab\n", "\nab"}, Case{"\r\n", "#14\r\nab\r\n", "\r\nab"}}) {
        SCOPED_TRACE(c.data.size());
        session.SetReadTerminator(c.terminator);
        server.QueueReply(c.reply);
        ASSERT_EQ(S_OK, session.WriteString("DATA?", true, -2));
        BYTE bytes[8] = {};
        LONG actual = 0;
        EXPECT_EQ(S_OK, session.ReadBinaryBlockNoPoll(bytes, 8, &actual, false, true, -2));
        EXPECT_EQ(c.data, std::string(reinterpret_cast<char*>(bytes), static_cast<std::size_t>(actual)));
        ExpectInStep();
    }
}

TEST_F(InStep, AFloatBlockWithDataLeftIsNotFollowedByThePoll)
{
    // Two doubles, read into room for one: the rest of the block is still unread.
    server.QueueReply(Block(std::string(16, '\x3f')) + "\n");
    ASSERT_EQ(S_OK, session.WriteStringNoPoll("DATA?", true, -2));
    double values[1] = {};
    LONG actual = 0;
    EXPECT_EQ(IO_S_MORE_DATA, session.ReadBinaryBlock(values, 1, &actual, false, false, -2));
    EXPECT_EQ(0, poller.polls);
    ExpectInStep();
}

TEST_F(InStep, ABulkReadOfAReplysLastBytesSaysItEnded)
{
    for (const int n : {4095, 4096, 4097}) {
        SCOPED_TRACE(n);
        server.QueueReply(std::string(static_cast<std::size_t>(n), 'a') + "\n");
        ASSERT_EQ(S_OK, session.WriteString("DATA?", true, -2));
        std::vector<char> data(static_cast<std::size_t>(n));
        int actual = 0;
        EXPECT_EQ(S_OK, session.ReadNoPoll(data.data(), n, &actual, false, -2));
        EXPECT_EQ(n, actual);
        ExpectInStep();
    }
}

TEST_F(InStep, ALongListThatFailsOrStopsPastItsFirstPieceLeavesNothingBehind)
{
    std::string ones;
    for (int i = 0; i < 5000; ++i) {
        ones += "1,";
    }
    struct Case {
        const char* name;
        std::string reply;
        LONG elementType;   // 2 long, 5 double
        ULONG report;       // the last report's message, 0 for the device's own failure
    };
    const Case cases[] = {
        {"a number that does not parse", ones + "X,1\n", 5, 0},
        {"a number that does not fit", ones + "9e99,1\n", 2, MSG_IO_GENERAL},
        {"a reply that stops half-way", ones + "1", 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reporter.reports.clear();
        server.QueueReply(c.reply);
        SAFEARRAY* array = nullptr;
        EXPECT_TRUE(FAILED(session.QueryListNoPoll("DATA?", &array, c.elementType, ",", -2)));
        EXPECT_EQ(nullptr, array);
        if (c.report != 0) {
            EXPECT_EQ(c.report, reporter.Last().messageId);
        }
        if (c.reply.back() != '\n') {
            // The line was never ended: a new command ends the wait for its rest, and its reply is its own.
            server.QueueReply("+9.5E+00\n");
            double value = -1;
            EXPECT_EQ(S_OK, session.QueryNumberNoPoll("READ?", &value, true, -2));
            EXPECT_EQ(9.5, value);
        }
        ExpectInStep(3);
    }
}
