/*
 * Drives a session over a fake channel and checks what it adds to its buffer: connection state,
 * terminators, time-outs and the poll for instrument errors. A call goes through the session to
 * the buffer and on to session.io, which records each read and write with the time-out it was
 * given. A polling call that completes a message returns the poll's result as its own. The
 * variants ending in NoPoll skip that step, so their tests see the transfer's own code. A time-out
 * of -2 stands for the session's own setting, 2000 here.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "fakes/lowlevelio/FakeIoSession.h"
#include "fakes/lowlevelio/RecordingErrorReporter.h"

#include "FlakyAllocator.h"

namespace {

constexpr HRESULT kNotConnected = static_cast<HRESULT>(0x8004701DL);
// A failure code that no transfer here is set up to return, so a call that returns it shows that
// the poll ran and that its result was passed on.
constexpr HRESULT kPollResult = static_cast<HRESULT>(0x80040BADL);

// Any non-null enumeration formatter will do: nothing here formats enumerations.
IEnumFormatter* SomeFormatter()
{
    // The pointer only has to pass Initialize's null check; calling through it would be an invalid
    // access.
    return reinterpret_cast<IEnumFormatter*>(0x1);
}

class IoSession : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(S_OK, session.Initialize("TCPIP::fake::SOCKET", &poller, &reporter, SomeFormatter()));
        poller.result = kPollResult;
    }

    FakeIoSession session;
    FakePoller poller;
    RecordingErrorReporter reporter;
};

} // namespace

TEST(IoSessionLifecycle, InitializeNeedsAllThreeServices)
{
    FakeIoSession session;
    FakePoller poller;
    RecordingErrorReporter reporter;
    EXPECT_EQ(E_POINTER, session.Initialize("", nullptr, &reporter, SomeFormatter()));
    EXPECT_EQ(E_POINTER, session.Initialize("", &poller, nullptr, SomeFormatter()));
    EXPECT_EQ(E_POINTER, session.Initialize("", &poller, &reporter, nullptr));
    // With a service missing, the error comes back as a code alone, and the session stays
    // unconnected.
    EXPECT_TRUE(reporter.reports.empty());
    int size = 0;
    EXPECT_EQ(kNotConnected, session.GetReadBufferSize(&size));
}

TEST(IoSessionLifecycle, EveryBufferOperationWithoutAConnectionFailsAndTouchesNothing)
{
    FakeIoSession session;
    FakePoller poller;
    RecordingErrorReporter reporter;
    char data[4] = {};
    int count = 0;
    BYTE byte = 0;
    std::string text;
    double number = 0;
    // The list runs twice, before the first Initialize and after Close. The lambdas hold
    // references to the locals above, and a failure names its entry by position from 0, so 4 is
    // PollInstrumentErrors.
    const std::vector<std::function<HRESULT()>> operations = {
        [&] { return session.SetBufferSize(kIoBufferBoth, 10); },
        [&] { return session.GetWriteBufferSize(&count); },
        [&] { return session.FlushWriteBuffer(true, 100); },
        [&] { return session.FlushReadBuffer(100); },
        [&] { return session.PollInstrumentErrors(); },
        [&] { return session.WriteString("*RST", true, 100); },
        [&] { return session.Write(byte, true, 100); },
        [&] { return session.Read(data, 4, &count, true, 100); },
        [&] { return session.ReadString(text, 100); },
        [&] { return session.Printf("*CLS"); },
        [&] { return session.Scanf("%d", &count); },
        [&] { return session.ReadNumber(&number, true, 100); },
        [&] { return session.QueryNumber("READ?", &number, true, 100); },
        [&] { return session.WriteNumber("VOLT ", number, true, 100); },
        [&] { return session.LowLevelRead(data, 4, &count, 100); },
        [&] { return session.LowLevelWriteString(std::string("x"), &count, 100); },
    };
    auto checkAll = [&](const char* when) {
        for (std::size_t i = 0; i < operations.size(); ++i) {
            EXPECT_EQ(kNotConnected, operations[i]()) << when << ", operation " << i;
        }
        EXPECT_TRUE(session.io.reads.empty()) << when;
        EXPECT_TRUE(session.io.writes.empty()) << when;
        EXPECT_TRUE(session.timeoutChanges.empty()) << when;
        EXPECT_EQ(0, poller.polls) << when;
    };

    checkAll("before Initialize");
    EXPECT_EQ("\n", session.GetReadTerminator());

    ASSERT_EQ(S_OK, session.Initialize("", &poller, &reporter, SomeFormatter()));
    EXPECT_EQ(S_OK, session.Close());
    EXPECT_EQ(S_OK, session.Close());
    checkAll("after Close");
}

TEST(IoSessionLifecycle, BufferWhoseAreasCannotBeAllocatedLeavesTheSessionUnconnected)
{
    FakeIoSession session;
    FakePoller poller;
    RecordingErrorReporter reporter;
    // The allocator's state is shared between tests, so it is reset first. The allocator has to be
    // in place before Initialize, which is when the areas are allocated.
    FlakyAllocator::Reset();
    FlakyAllocator::FailFromNextCall();
    session.SetAreaAllocator(&FlakyAllocator::Allocate);

    EXPECT_EQ(RecordingErrorReporter::kStatus, session.Initialize("", &poller, &reporter, SomeFormatter()));
    EXPECT_EQ(MSG_OUT_OF_MEMORY, reporter.Last().messageId);
    EXPECT_EQ(kNotConnected, session.WriteString("*RST", true, -2));
    EXPECT_TRUE(session.io.writes.empty());
}

TEST(IoSessionLifecycle, WriteTerminatorTheBufferCannotTakeIsKeptByNeither)
{
    FakeIoSession session;
    FakePoller poller;
    RecordingErrorReporter reporter;
    FlakyAllocator::Reset();
    session.SetAreaAllocator(&FlakyAllocator::Allocate);
    ASSERT_EQ(S_OK, session.Initialize("", &poller, &reporter, SomeFormatter()));

    // Failures start only after Initialize, so connecting succeeds and the longer terminator meets
    // the failed allocation. The getter then shows the session's copy and the write shows the
    // buffer's; both must still be a line feed.
    FlakyAllocator::FailFromNextCall();
    session.SetWriteTerminator("\r\n");
    EXPECT_EQ("\n", session.GetWriteTerminator());
    EXPECT_EQ(S_OK, session.WriteStringNoPoll("*CLS", true, -2));
    EXPECT_EQ("*CLS\n", session.io.Sent());
}

TEST(IoSessionLifecycle, TerminatorsSetWithoutAConnectionServeTheNextOne)
{
    FakeIoSession session;
    FakePoller poller;
    RecordingErrorReporter reporter;
    session.SetReadTerminator("\r\n");
    session.SetWriteTerminator("\r\n");
    ASSERT_EQ(S_OK, session.Initialize("", &poller, &reporter, SomeFormatter()));

    session.io.QueueMessage("ok\r\n");
    std::string text;
    EXPECT_EQ(S_OK, session.ReadStringNoPoll(text, -2));
    EXPECT_EQ("ok", text);
    EXPECT_EQ(S_OK, session.WriteStringNoPoll("*CLS", true, -2));
    EXPECT_EQ("*CLS\r\n", session.io.Sent());
    EXPECT_TRUE(session.GetInstrumentBigEndian());
    session.SetInstrumentBigEndian(false);
    EXPECT_FALSE(session.GetInstrumentBigEndian());
}

TEST_F(IoSession, WritePollsOnlyWhenItEndsTheMessage)
{
    // Nothing has been sent yet, so S_OK comes back, not the poll's code. The next write ends the
    // message and sends both texts joined, with no separator between them.
    EXPECT_EQ(S_OK, session.WriteString("*CLS", false, -2));
    EXPECT_EQ(0, poller.polls);
    EXPECT_TRUE(session.io.writes.empty());

    EXPECT_EQ(kPollResult, session.WriteString(std::string("*RST"), true, -2));
    EXPECT_EQ(1, poller.polls);
    EXPECT_EQ("*CLS*RST\n", session.io.Sent());
}

TEST_F(IoSession, FailedTransferIsReturnedWithoutAPoll)
{
    // The caller gets kTimeout, not kPollResult: a failed transfer's code must not be covered by a
    // poll after it.
    session.io.QueueWriteResult(FakeLowLevelIo::kTimeout);
    EXPECT_EQ(FakeLowLevelIo::kTimeout, session.WriteString("*RST", true, -2));
    session.io.QueueReadFailure(FakeLowLevelIo::kTimeout);
    std::string text;
    EXPECT_EQ(FakeLowLevelIo::kTimeout, session.ReadString(text, -2));
    EXPECT_EQ(0, poller.polls);
}

TEST_F(IoSession, ReadPollsOnlyOnceTheReplyHasBeenReadToItsEnd)
{
    session.io.QueueMessage("abcde\n");
    char data[2];
    int actual = 0;
    EXPECT_EQ(IO_S_MORE_DATA, session.Read(data, 2, &actual, false, -2));
    EXPECT_EQ(0, poller.polls);
    // With the flag true, the read takes c and d and drops the rest of the reply, e and the line
    // end. That completes the reply, so the poll runs, and the next read starts at x.
    EXPECT_EQ(kPollResult, session.Read(data, 2, &actual, true, -2));
    EXPECT_EQ(1, poller.polls);

    session.io.QueueMessage("xy\n");
    BYTE byte = 0;
    EXPECT_EQ(IO_S_MORE_DATA, session.Read(&byte, -2));
    EXPECT_EQ(1, poller.polls) << "the status query would meet the rest of this reply";
    EXPECT_EQ(kPollResult, session.Read(&byte, -2));
    EXPECT_EQ('y', byte);
    EXPECT_EQ(2, poller.polls);

    char raw[4];
    session.io.QueueChunk("abcd", IO_S_MORE_DATA);
    EXPECT_EQ(IO_S_MORE_DATA, session.LowLevelRead(raw, 4, &actual, -2));
    EXPECT_EQ(2, poller.polls);
}

TEST_F(IoSession, ReadStringReadsTheWholeReplyThenPollsOnce)
{
    session.SetReadTerminator("\r\n");
    // 9998 + 2 = 10000 bytes take three channel reads, yet the poll runs once, after the last.
    session.io.QueueMessage(std::string(9998, 's') + "\r\n");
    std::string text;
    EXPECT_EQ(kPollResult, session.ReadString(text, -2));
    EXPECT_EQ(std::string(9998, 's'), text);
    EXPECT_EQ(3u, session.io.reads.size());
    EXPECT_EQ(1, poller.polls);

    // The explicit length 6 keeps the NUL inside the message, and the text handed back stops
    // before it. The BSTR is delivered although the poll returned a failure code, and the caller
    // has to free it.
    session.io.QueueMessage(std::string("ab\0cd\n", 6));
    BSTR wide = nullptr;
    EXPECT_EQ(kPollResult, session.ReadString(&wide, -2));
    EXPECT_EQ(u"ab", std::u16string(BstrView(wide)));
    SysFreeString(wide);
}

TEST_F(IoSession, ATimeOutGoesWithTheOneOperationsTransfers)
{
    // The session's own setting is never changed for a call: each transfer is handed the call's time-out.
    struct Case {
        LONG timeout;
        LONG inForce;
    };
    // Both -5 and -2 fall back on the session's 2000. The values -1 and 0 are passed on as they
    // are, and a positive value applies to the call.
    const Case cases[] = {{-5, 2000}, {-2, 2000}, {-1, -1}, {0, 0}, {5000, 5000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timeout);
        session.io.QueueMessage("1\n");
        session.io.arrivedChunks = 1;
        char data[1];
        EXPECT_EQ(S_OK, session.ReadNoPoll(data, 1, nullptr, false, c.timeout));
        const LONG ran = session.io.reads.back().timeout;
        EXPECT_TRUE(c.inForce <= 0 ? ran == c.inForce : FakeLowLevelIo::WithinTimeout(ran, c.inForce)) << ran;
    }
    EXPECT_TRUE(session.timeoutChanges.empty());
}

TEST_F(IoSession, TheSessionsTimeOutStaysAfterAFailureAndAfterAnException)
{
    char data[1];
    session.io.QueueReadFailure(FakeLowLevelIo::kTimeout);
    EXPECT_EQ(FakeLowLevelIo::kTimeout, session.ReadNoPoll(data, 1, nullptr, false, 500));
    EXPECT_TRUE(FakeLowLevelIo::WithinTimeout(session.io.reads.back().timeout, 500));
    EXPECT_EQ(2000, session.io.sessionTimeout);

    session.io.QueueReadException();
    // The exception passes through the session to the caller and is not turned into an HRESULT.
    // The 2000 needs no restoring, since the 700 went with the transfer alone.
    EXPECT_THROW(session.ReadNoPoll(data, 1, nullptr, false, 700), std::runtime_error);
    EXPECT_TRUE(FakeLowLevelIo::WithinTimeout(session.io.reads.back().timeout, 700));
    EXPECT_EQ(2000, session.io.sessionTimeout);

    session.io.QueueWriteException();
    EXPECT_THROW(session.WriteStringNoPoll("*RST", true, 900), std::runtime_error);
    EXPECT_EQ(2000, session.io.sessionTimeout);
}

TEST_F(IoSession, AnUnreadableSessionTimeOutLeavesTheCallToTheChannelsOwn)
{
    session.getTimeoutFailure = E_FAIL;
    // Failing to read the session's setting does not fail the call: -2 falls back on the channel's
    // own 2000. An explicit 500 applies either way.
    EXPECT_EQ(S_OK, session.WriteStringNoPoll("*RST", true, -2));
    EXPECT_EQ(2000, session.io.writes.back().timeout);
    EXPECT_EQ(S_OK, session.WriteStringNoPoll("*RST", true, 500));
    EXPECT_TRUE(FakeLowLevelIo::WithinTimeout(session.io.writes.back().timeout, 500));
    EXPECT_TRUE(session.timeoutChanges.empty());
}

TEST_F(IoSession, BufferSizesAndFlushesGoToTheBuffer)
{
    EXPECT_EQ(S_OK, session.SetBufferSize(3, 10));
    EXPECT_EQ(E_POINTER, session.GetReadBufferSize(nullptr));
    EXPECT_TRUE(reporter.reports.empty());

    session.WriteString("ABC", false, -2);
    // This sends the message with END yet returns S_OK, not the poll's code: a flush does not
    // poll.
    EXPECT_EQ(S_OK, session.FlushWriteBuffer(true, 300));
    EXPECT_EQ("ABC\n", session.io.Sent());
    EXPECT_TRUE(FakeLowLevelIo::WithinTimeout(session.io.writes.back().timeout, 300));

    EXPECT_EQ(S_OK, session.SetBufferSize(kIoBufferBoth, 64));
    int size = 0;
    EXPECT_EQ(S_OK, session.GetReadBufferSize(&size));
    EXPECT_EQ(64, size);
    EXPECT_EQ(S_OK, session.GetWriteBufferSize(&size));
    EXPECT_EQ(64, size);
}

TEST_F(IoSession, ReconnectingDropsWhatTheOldBufferHeld)
{
    session.WriteString("lost", false, -2);
    // A second Initialize without a Close replaces the buffer. The held text is discarded, not
    // flushed, so it cannot lead the first message of the new connection.
    ASSERT_EQ(S_OK, session.Initialize("", &poller, &reporter, SomeFormatter()));
    EXPECT_EQ(S_OK, session.FlushWriteBuffer(true, -2));
    EXPECT_TRUE(session.io.writes.empty());
}
