/*
 * Checks what a formatted write buffer puts on the line, by running it over a fake channel that
 * keeps each write's accepted bytes and END flag. Text gathers in a 4096-byte area and leaves when
 * more bytes need the room or when a message end or a flush asks for it. Results queued on the
 * fake turn a coming write into a short send or a time-out, so they have to be queued before the
 * call they are meant for.
 */
#include <string>
#include <vector>

#include "BufferFixture.h"

using IoBufferWrite = BufferTest;

namespace {

struct Sent {
    std::string data;
    bool end;
};

std::vector<Sent> SentPieces(const FakeLowLevelIo& io)
{
    std::vector<Sent> pieces;
    for (const auto& w : io.writes) {
        pieces.push_back({w.data, w.end});
    }
    return pieces;
}

// Compares the whole write history, so a second call in one test has to list the earlier pieces
// again. The ASSERT leaves only this helper, not the calling test.
void ExpectPieces(const FakeLowLevelIo& io, const std::vector<Sent>& expected)
{
    const auto actual = SentPieces(io);
    ASSERT_EQ(expected.size(), actual.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(expected[i].data.size(), actual[i].data.size()) << "piece " << i;
        EXPECT_EQ(expected[i].data, actual[i].data) << "piece " << i;
        EXPECT_EQ(expected[i].end, actual[i].end) << "piece " << i;
    }
}

} // namespace

TEST_F(IoBufferWrite, MessageAroundTheAreaSizeEndsWithOneTerminatorAndEnd)
{
    struct Case {
        int size;
        std::vector<Sent> pieces;
    };
    const std::string x4096(4096, 'x');
    // The terminator does not count against the area: 4096 bytes leave as one 4097-byte piece with
    // END. One byte more splits the message, and 5000 leaves 5000 - 4096 = 904 for the second
    // piece.
    const Case cases[] = {
        {4095, {{std::string(4095, 'x') + "\n", true}}},
        {4096, {{x4096 + "\n", true}}}, // a full area still ends the message
        {4097, {{x4096, false}, {"x\n", true}}},
        {5000, {{x4096, false}, {std::string(904, 'x') + "\n", true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        // Assigning a new value clears the previous case's history while io stays the same object,
        // the one the buffer writes to.
        io = FakeLowLevelIo();
        const std::string data(static_cast<std::size_t>(c.size), 'x');
        int written = -1;
        EXPECT_EQ(S_OK, buffer->WriteBytes(data.data(), c.size, &written, true));
        EXPECT_EQ(c.size, written);
        ExpectPieces(io, c.pieces);
        EXPECT_TRUE(io.sendEndEnabled) << "END sending is left as the session has it";
    }
}

TEST_F(IoBufferWrite, FullAreaWithoutEndWaitsForTheNextBytes)
{
    const std::string data(4096, 'x');
    EXPECT_EQ(S_OK, buffer->WriteBytes(data.data(), 4096, nullptr, false));
    EXPECT_TRUE(io.writes.empty());

    // The area is full, so the 4096 bytes go out first, without END, and y stays behind until the
    // flush.
    EXPECT_EQ(S_OK, buffer->WriteChar('y', false));
    ExpectPieces(io, {{data, false}});
    EXPECT_EQ(S_OK, buffer->FlushWriteBuffer(true));
    ExpectPieces(io, {{data, false}, {"y\n", true}});
    EXPECT_EQ((std::vector<bool>{false, true}), io.sendEndChanges);
}

TEST_F(IoBufferWrite, TerminatorIsNotDoubled)
{
    EXPECT_EQ(S_OK, buffer->WriteString("*RST", nullptr, true));
    EXPECT_EQ(S_OK, buffer->WriteString("*RST\n", nullptr, true));
    ExpectPieces(io, {{"*RST\n", true}, {"*RST\n", true}});
}

TEST_F(IoBufferWrite, EndFlushWithNothingBufferedSendsNothing)
{
    EXPECT_EQ(S_OK, buffer->FlushWriteBuffer(true));
    EXPECT_TRUE(io.writes.empty());
}

TEST_F(IoBufferWrite, ShortSendIsReportedAndEmptiesTheArea)
{
    // The fake takes 3 bytes yet returns success, so the buffer has to notice the gap itself. The
    // 10 in the message is nine digits plus the terminator.
    io.QueueWriteResult(S_OK, 3);
    EXPECT_EQ(RecordingErrorReporter::kStatus, buffer->WriteString("123456789", nullptr, true));
    EXPECT_EQ(MSG_IO_GENERAL, reporter.Last().messageId);
    EXPECT_EQ("Flush of formatted I/O write buffer only successfully sent 3 of 10 bytes to the device.",
              reporter.Last().extra);

    EXPECT_EQ(S_OK, buffer->FlushWriteBuffer(true));
    // Still the one short write: the seven unsent bytes were dropped, not kept.
    EXPECT_EQ(1u, io.writes.size());
}

TEST_F(IoBufferWrite, MessageThatFailedPartWayIsNeverCompleted)
{
    io.QueueWriteResult(FakeLowLevelIo::kTimeout);
    const std::string data(5000, 'x');
    int written = -1;

    EXPECT_EQ(FakeLowLevelIo::kTimeout, buffer->WriteBytes(data.data(), 5000, &written, true));
    EXPECT_EQ(-1, written);
    ASSERT_EQ(1u, io.writes.size()) << "no END flush after the failure";
    EXPECT_TRUE(io.sendEndEnabled);

    // The meter may hold part of the broken line: the session proves step before the next one.
    EXPECT_EQ(S_OK, buffer->WriteString("*CLS", nullptr, true));
    EXPECT_EQ("*OPC?;*OPC?\n*CLS\n", io.Sent()) << "nothing of the broken message goes out";
}

TEST_F(IoBufferWrite, FailedEndFlushDropsTheMessageWhole)
{
    // Nothing sent, or a part of it before the time-out: that part is not sent again either.
    for (const int sentBefore : {-1, 0, 2}) {
        SCOPED_TRACE(sentBefore);
        io.writes.clear();
        io.QueueWriteResult(FakeLowLevelIo::kTimeout, sentBefore);
        EXPECT_EQ(FakeLowLevelIo::kTimeout, buffer->WriteString("NULL", nullptr, true));
        EXPECT_EQ(S_OK, buffer->FlushWriteBuffer(true));
        EXPECT_EQ(1u, io.writes.size()) << "nothing was left to flush";
        EXPECT_EQ(S_OK, buffer->WriteString("*CLS", nullptr, true));
        // Only the last write is compared, because the session may send its proof line before the
        // command, as in the test above.
        EXPECT_EQ("*CLS\n", io.writes.back().data);
    }
}

TEST_F(IoBufferWrite, EndSwitchFailuresAreReturnedWithoutHidingEarlierOnes)
{
    io.getSendEndFailure = E_FAIL;
    buffer->WriteChar('a', false);
    // With the END setting unreadable, the flush gives up before writing, and a stays in the area.
    EXPECT_EQ(E_FAIL, buffer->FlushWriteBuffer(false));
    EXPECT_TRUE(io.writes.empty());

    io.getSendEndFailure = S_OK;
    io.QueueWriteResult(FakeLowLevelIo::kTimeout);
    // Reaching the queued time-out shows that a was kept, since an empty area sends nothing.
    // Switching END back on must not replace that code.
    EXPECT_EQ(FakeLowLevelIo::kTimeout, buffer->FlushWriteBuffer(false));
    EXPECT_TRUE(io.sendEndEnabled) << "switched on again after the failed send";
}

TEST_F(IoBufferWrite, SafeArrayWriteSendsNoMoreThanTheArrayHolds)
{
    SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, 3);
    std::memcpy(array->pvData, "abc", 3);

    EXPECT_EQ(RecordingErrorReporter::kStatus, buffer->WriteSafeArray(array, 4, nullptr, true));
    EXPECT_EQ(MSG_INVALID_VALUE, reporter.Last().messageId);
    EXPECT_TRUE(io.writes.empty());

    int written = -1;
    EXPECT_EQ(S_OK, buffer->WriteSafeArray(array, 2, &written, true));
    EXPECT_EQ(2, written);
    EXPECT_EQ("ab\n", io.Sent());
    // A lock left behind would also make SafeArrayDestroy fail, as it refuses a locked array.
    EXPECT_EQ(0u, array->cLocks) << "locked only for the write";
    SafeArrayDestroy(array);
}

TEST_F(IoBufferWrite, SafeArrayOfTheWrongKindIsRefused)
{
    SAFEARRAY* longs = SafeArrayCreateVector(VT_I4, 0, 2);
    // One element is within bounds, so the refusal comes from the element type.
    EXPECT_EQ(RecordingErrorReporter::kStatus, buffer->WriteSafeArray(longs, 1, nullptr, true));
    EXPECT_EQ(MSG_INVALID_VALUE, reporter.Last().messageId);
    SafeArrayDestroy(longs);

    EXPECT_EQ(RecordingErrorReporter::kStatus, buffer->WriteSafeArray(nullptr, 1, nullptr, true));
    EXPECT_EQ(MSG_NULL_POINTER, reporter.Last().messageId);
    EXPECT_TRUE(io.writes.empty());
}

TEST_F(IoBufferWrite, BstrIsSentAsLatin1Bytes)
{
    BSTR text = SysAllocString(u"V\u00e9?");
    int written = -1;
    EXPECT_EQ(S_OK, buffer->WriteBstr(text, &written, true));
    // U+00E9 becomes the single byte E9, which gives three bytes; UTF-8 would need two for it and
    // give four.
    EXPECT_EQ(3, written);
    EXPECT_EQ("V\xE9?\n", io.Sent());
    SysFreeString(text);
}

// A command written once its operation's deadline has passed would be answered for nobody: the operation stops
// before it, however far it got.
TEST_F(IoBufferWrite, NothingIsWrittenOnceTheOperationsTimeOutHasPassed)
{
    io.QueueMessage("+1.0\n");
    io.arrivedChunks = 1;
    // A time-out of 0 has run out by the time a second transfer is due, so the write after the
    // read is refused.
    buffer->Exchange().BeginOperation(0);
    char reply[8];
    int read = 0;
    EXPECT_EQ(S_OK, buffer->Read(reply, sizeof reply, &read, false)) << "the first transfer always runs";
    EXPECT_EQ(RecordingErrorReporter::kStatus, buffer->WriteString("READ?", nullptr, true));
    EXPECT_EQ(MSG_IO_TIMEOUT, reporter.Last().messageId);
    EXPECT_TRUE(io.writes.empty());
}

// The driver ends a program's unended line before it sends a byte of its own; when that line end cannot be sent
// whole, its own command is not sent at all, since it would join the program's.
TEST_F(IoBufferWrite, TheDriverSendsNothingWhenAProgramsLineCannotBeEnded)
{
    int sent = 0;
    ASSERT_EQ(S_OK, buffer->Exchange().SendDirect("VDC 10V", 7, &sent, true));
    io.QueueWriteResult(S_OK, 0);
    EXPECT_EQ(RecordingErrorReporter::kStatus, buffer->WriteString("READ?", nullptr, true));
    EXPECT_NE(std::string::npos, reporter.Last().extra.find("could not be sent whole")) << reporter.Last().extra;
    // The second entry is the attempted line end, of which the fake took 0 bytes; a third would be
    // READ? itself.
    ASSERT_EQ(2u, io.writes.size());
    EXPECT_EQ("VDC 10V", io.writes[0].data);
    EXPECT_EQ("", io.writes[1].data);
}
