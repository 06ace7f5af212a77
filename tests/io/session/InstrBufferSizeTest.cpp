/*
 * Tests how the buffer's read and write areas are sized, replaced and kept when memory runs out.
 * The fixture builds its buffer with an allocator that can be told to fail, and the tests observe
 * the result through the reported sizes, the recorded errors and the transfers on the fake
 * channel. Failures are armed only after SetUp, whose own allocations must succeed.
 */
#include <string>

#include "BufferFixture.h"
#include "FlakyAllocator.h"

namespace {

class IoBufferSize : public BufferTest {
protected:
    void SetUp() override
    {
        // The allocator's counters are static and outlive a test, so they are cleared before Make
        // allocates; a failure armed earlier would otherwise break this set-up.
        FlakyAllocator::Reset();
        Make("\n", "\n", &FlakyAllocator::Allocate);
    }
    int ReadSize()
    {
        // Starts at -1 so that a getter that stores nothing can't look like a valid size.
        int size = -1;
        buffer->GetReadBufferSize(&size);
        return size;
    }
    int WriteSize()
    {
        int size = -1;
        buffer->GetWriteBufferSize(&size);
        return size;
    }
};

} // namespace

TEST_F(IoBufferSize, AreasStartAt4096AndNullOutputsGiveEPointer)
{
    EXPECT_EQ(4096, ReadSize());
    EXPECT_EQ(4096, WriteSize());
    EXPECT_EQ(E_POINTER, buffer->GetReadBufferSize(nullptr));
    EXPECT_EQ(E_POINTER, buffer->GetWriteBufferSize(nullptr));
    EXPECT_TRUE(reporter.reports.empty());
}

TEST_F(IoBufferSize, NewWriteAreaFollowsAnEndFlushOfWhatWasPending)
{
    // false keeps the bytes in the area, so the resize has something to send before it replaces
    // that area.
    buffer->WriteString("ABC", nullptr, false);
    EXPECT_EQ(S_OK, buffer->SetBufferSize(kIoBufferWrite, 100));
    EXPECT_EQ("ABC\n", io.Sent());
    EXPECT_TRUE(io.writes[0].end);
    EXPECT_EQ(100, WriteSize());
    EXPECT_EQ(4096, ReadSize());

    const std::string data(150, 'x');
    buffer->WriteBytes(data.data(), 150, nullptr, true);
    // One write came from the resize. The 150 bytes add two: 100 that fill the area, without END,
    // then the other 50 with the terminator.
    ASSERT_EQ(3u, io.writes.size());
    EXPECT_EQ(100u, io.writes[1].data.size());
    EXPECT_FALSE(io.writes[1].end);
    EXPECT_EQ(std::string(50, 'x') + "\n", io.writes[2].data);
}

TEST_F(IoBufferSize, NewReadAreaDiscardsTheCurrentMessage)
{
    io.QueueMessage("abcdef\n");
    char c = 0;
    // Reading one character brings the message into the area, so "bcdef" is still unread when the
    // resize drops it.
    buffer->ReadChar(&c);
    EXPECT_EQ(S_OK, buffer->SetBufferSize(kIoBufferRead, 4));
    EXPECT_EQ(4, ReadSize());

    io.QueueMessage("123456\n");
    char data[6];
    int actual = -1;
    EXPECT_EQ(S_OK, buffer->Read(data, 6, &actual, false));
    EXPECT_EQ("123456", std::string(data, 6));
    // The new message is longer than the area, so it takes more than one read, and the last still
    // asks for the full 4 bytes.
    EXPECT_EQ(4, io.reads.back().count);
}

TEST_F(IoBufferSize, UnknownSideDoesNothingAndEmptyOrNegativeSizesAreRefused)
{
    EXPECT_EQ(S_OK, buffer->SetBufferSize(3, 10));
    EXPECT_TRUE(reporter.reports.empty());

    for (int size : {0, -5}) {
        EXPECT_EQ(RecordingErrorReporter::kStatus, buffer->SetBufferSize(kIoBufferBoth, size));
        EXPECT_EQ(MSG_INVALID_VALUE, reporter.Last().messageId);
    }
    // A refused size leaves both areas as they were.
    EXPECT_EQ(4096, ReadSize());
    EXPECT_EQ(4096, WriteSize());
}

TEST_F(IoBufferSize, AreasThatCannotBeAllocatedAreReportedToTheCaller)
{
    FlakyAllocator::FailFromNextCall();
    // The fixture's buffer already has its areas, so a second one is needed to see the first
    // allocation fail.
    CInstrBuffer fresh(exchange, &io, &reporter, &FlakyAllocator::Allocate);
    EXPECT_EQ(RecordingErrorReporter::kStatus, fresh.AllocateAreas());
    EXPECT_EQ(MSG_OUT_OF_MEMORY, reporter.Last().messageId);
    EXPECT_EQ("Couldn't allocate formatted I/O read buffer with a capacity of 4096 bytes.",
              reporter.Last().extra);
}

TEST_F(IoBufferSize, FailedResizeLeavesTheBufferAsItWas)
{
    io.QueueMessage("abc\n");
    // Every later allocation fails too, so this one call covers both resizes below.
    FlakyAllocator::FailFromNextCall();

    EXPECT_EQ(RecordingErrorReporter::kStatus, buffer->SetBufferSize(kIoBufferWrite, 8192));
    EXPECT_EQ("Couldn't allocate formatted I/O write buffer with a capacity of 8192 bytes.",
              reporter.Last().extra);
    EXPECT_EQ(RecordingErrorReporter::kStatus, buffer->SetBufferSize(kIoBufferRead, 8192));
    EXPECT_EQ(4096, ReadSize());
    EXPECT_EQ(4096, WriteSize());

    char data[3];
    EXPECT_EQ(S_OK, buffer->Read(data, 3, nullptr, false));
    EXPECT_EQ("abc", std::string(data, 3));
    // Exactly the old capacity: the data and its terminator must still go out whole after the
    // failed resizes.
    const std::string full(4096, 'w');
    EXPECT_EQ(S_OK, buffer->WriteBytes(full.data(), 4096, nullptr, true));
    EXPECT_EQ(full + "\n", io.Sent());
}

TEST_F(IoBufferSize, NewWriteTerminatorKeepsBufferedBytesAndFitsAfterAFullArea)
{
    buffer->WriteString("ABC", nullptr, false);
    // Room is made first and the rule changed only on success, so the area can hold the new
    // terminator by the time a flush appends it.
    EXPECT_EQ(S_OK, buffer->MakeRoomForWriteTerminator(2));
    rules.writeTerminator = "\r\n";
    EXPECT_EQ(S_OK, buffer->FlushWriteBuffer(true));
    EXPECT_EQ("ABC\r\n", io.Sent());

    // Assigning in place clears the record while the buffer's pointer to the channel stays valid.
    io = FakeLowLevelIo();
    const std::string full(4096, 'f');
    EXPECT_EQ(S_OK, buffer->WriteBytes(full.data(), 4096, nullptr, true));
    EXPECT_EQ(full + "\r\n", io.Sent());
}

TEST_F(IoBufferSize, WriteTerminatorThatCannotBeMadeRoomForIsNotTaken)
{
    FlakyAllocator::FailFromNextCall();
    // The rule is left alone after the failure, so the next write still ends in "\n".
    EXPECT_EQ(RecordingErrorReporter::kStatus, buffer->MakeRoomForWriteTerminator(4));
    EXPECT_EQ(MSG_OUT_OF_MEMORY, reporter.Last().messageId);

    const std::string full(4096, 'f');
    EXPECT_EQ(S_OK, buffer->WriteBytes(full.data(), 4096, nullptr, true));
    EXPECT_EQ(full + "\n", io.Sent()) << "the old terminator, within the old area";
}

TEST_F(IoBufferSize, WriteCapacityOfOneStillMovesEveryByte)
{
    ASSERT_EQ(S_OK, buffer->SetBufferSize(kIoBufferWrite, 1));
    EXPECT_EQ(S_OK, buffer->WriteString("abc", nullptr, true));
    EXPECT_EQ("abc\n", io.Sent());
    // Four bytes leave in three writes: the terminator has room beyond the capacity and needs no
    // write of its own.
    EXPECT_EQ(3u, io.writes.size());
}
