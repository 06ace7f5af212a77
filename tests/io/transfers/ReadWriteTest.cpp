// Reads and writes of bytes and strings through the session buffer.
#include "TransferFixture.h"

TEST_F(Transfers, ReadStringEndsAtANulWithoutJoiningTextAcrossIt)
{
    // The NUL sits in the first of two chunks; the text after it must not be appended.
    session.io.QueueChunk(std::string("ab\0cd", 5), IO_S_MORE_DATA);
    session.io.QueueChunk("ef\n");
    session.io.QueueMessage("next\n");
    session.SetBufferSize(kIoBufferRead, 5);
    std::string text;
    EXPECT_EQ(kPollResult, session.ReadString(text, -2));
    EXPECT_EQ("ab", text);
    EXPECT_EQ("next", Rest()) << "the whole reply was read";
}

TEST_F(Transfers, OneByteReadThatSucceedsHasStoredItsByte)
{
    session.io.QueueMessage("\n"); // a reply with nothing but its terminator
    BYTE value = 0x55;
    EXPECT_EQ(S_OK, session.ReadNoPoll(&value, -2));
    EXPECT_EQ(0, value);

    session.io.QueueMessage("xy\n");
    EXPECT_EQ(IO_S_MORE_DATA, session.Read(&value, -2));
    EXPECT_EQ('x', value);
    EXPECT_EQ(0, poller.polls);
    EXPECT_EQ(kPollResult, session.Read(&value, -2));
    EXPECT_EQ('y', value);
    EXPECT_EQ(1, poller.polls);
}

TEST_F(Transfers, WritesBufferUntilTheMessageEnds)
{
    EXPECT_EQ(S_OK, session.Write(static_cast<BYTE>('A'), false, -2));
    int written = 0;
    EXPECT_EQ(S_OK, session.WriteNoPoll("BC", 2, &written, false, -2));
    EXPECT_EQ(2, written);
    EXPECT_TRUE(session.io.writes.empty());
    EXPECT_EQ(kPollResult, session.WriteString("D\n", true, -2));
    EXPECT_EQ("ABCD\n", session.io.Sent()) << "the terminator is not doubled";
    EXPECT_EQ(1, poller.polls);
}
