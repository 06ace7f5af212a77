// Typed reads of definite-length binary blocks.
#include <cstring>

#include "TransferFixture.h"
#include "fakes/transfer/TransferData.h"

TEST_F(Transfers, BlockIntoCallersBufferWithAndWithoutTheDiscard)
{
    session.io.QueueMessage(Block("HELLO") + "\n");
    session.io.QueueMessage("next\n");
    BYTE data[10] = {};
    LONG actual = 0;
    EXPECT_EQ(kPollResult, session.ReadBinaryBlock(data, 10, &actual, false, true, -2));
    EXPECT_EQ(5, actual);
    EXPECT_EQ(0, std::memcmp(data, "HELLO", 5));
    EXPECT_EQ(1, poller.polls);
    EXPECT_EQ("next", Rest());

    // Without the discard the terminator stays, and the read says so; BYTE blocks then do not poll.
    session.io.QueueMessage(Block("HELLO") + "\r\n");
    EXPECT_EQ(IO_S_MORE_DATA, session.ReadBinaryBlock(data, 10, &actual, false, false, -2));
    EXPECT_EQ(1, poller.polls);
    EXPECT_EQ("\r", Rest());

    // float and double blocks poll without the discard too, but only once the reply was read to
    // its end: while its terminator is unread, a status query would read it.
    const char raw[4] = {0x3F, static_cast<char>(0xC0), 0, 0}; // 1.5f big-endian
    session.io.QueueMessage(Block(std::string(raw, 4)) + "\n");
    float f = 0;
    EXPECT_EQ(IO_S_MORE_DATA, session.ReadBinaryBlock(&f, 1, &actual, false, false, -2));
    EXPECT_EQ(1.5f, f);
    EXPECT_EQ(1, poller.polls);
    session.FlushReadBuffer(-2);
    session.io.QueueMessage(Block(std::string(raw, 4)));
    EXPECT_EQ(kPollResult, session.ReadBinaryBlock(&f, 1, &actual, false, false, -2));
    EXPECT_EQ(2, poller.polls);
}

TEST_F(Transfers, BlockElementsArriveBigEndianWhileTheFlagIsSet)
{
    const std::string data("\x01\x02\x03\x04\x05\x06", 6);
    short values[3] = {};
    session.io.QueueMessage(Block(data) + "\n");
    EXPECT_EQ(S_OK, session.ReadBinaryBlockNoPoll(values, 3, nullptr, false, true, -2));
    EXPECT_EQ((std::vector<short>{0x0102, 0x0304, 0x0506}), std::vector<short>(values, values + 3));

    session.SetInstrumentBigEndian(false);
    session.io.QueueMessage(Block(data) + "\n");
    EXPECT_EQ(S_OK, session.ReadBinaryBlockNoPoll(values, 3, nullptr, false, true, -2));
    EXPECT_EQ((std::vector<short>{0x0201, 0x0403, 0x0605}), std::vector<short>(values, values + 3));
}

TEST_F(Transfers, DiscardReadsExactlyTheRestOfTheReply)
{
    struct Case {
        const char* name;
        std::string reply;
        LONG count;
        LONG stored;
    };
    const Case cases[] = {
        {"rest of the block and LF", Block(std::string(12, 'a')) + "\n", 2, 2},
        {"rest of the block and CR LF", Block(std::string(12, 'a')) + "\r\n", 2, 2},
        {"no terminator after the block", Block(std::string(12, 'a')), 2, 2},
        {"a long block", Block(std::string(5000, 'b')) + "\n", 1, 1},
        {"odd bytes of a partial element", Block(std::string(7, 'c')) + "\n", 5, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        session.io.QueueMessage(c.reply);
        session.io.QueueMessage("next\n");
        LONG values[5] = {};
        LONG actual = -1;
        EXPECT_EQ(S_OK, session.ReadBinaryBlockNoPoll(values, c.count, &actual, false, true, -2));
        EXPECT_EQ(c.stored, actual);
        EXPECT_EQ("next", Rest());
    }

    // The channel ended a read at a data byte equal to the termination character: the reply's
    // terminator is still to come, and is read.
    session.io.QueueChunk(Block("abc\n"));
    session.io.QueueChunk("\n");
    session.io.QueueMessage("next\n");
    char data[4] = {};
    EXPECT_EQ(S_OK, session.ReadBinaryBlockNoPoll(reinterpret_cast<BYTE*>(data), 4, nullptr, false, true, -2));
    EXPECT_EQ(std::string("abc\n"), std::string(data, 4));
    EXPECT_EQ("next", Rest());

    // The same inside the block: the rest of the block still comes, and then its terminator.
    session.io.QueueChunk("#16ab\n");
    session.io.QueueChunk("cde\n");
    session.io.QueueMessage("next\n");
    LONG actual = 0;
    EXPECT_EQ(S_OK, session.ReadBinaryBlockNoPoll(reinterpret_cast<BYTE*>(data), 3, &actual, false, true, -2));
    EXPECT_EQ(3, actual);
    EXPECT_EQ(std::string("ab\n"), std::string(data, 3));
    EXPECT_EQ("next", Rest());
}

TEST_F(Transfers, BlockIntoANewArray)
{
    SAFEARRAY* array = nullptr;
    session.io.QueueMessage(Block("\x01\x02\x03\x04\x05\x06\x07") + "\n");
    ASSERT_EQ(S_OK, session.ReadBinaryBlockNoPoll(&array, 1, false, true, -2));
    EXPECT_EQ((std::vector<short>{0x0102, 0x0304, 0x0506}), Elements<short>(array));

    session.io.QueueMessage("#10\n");
    session.io.QueueMessage("next\n");
    ASSERT_EQ(kPollResult, session.ReadBinaryBlock(&array, 5, false, true, -2));
    EXPECT_TRUE(Elements<double>(array).empty());
    SafeArrayDestroy(array);
    array = nullptr;
    EXPECT_EQ("next", Rest());

    // 8 MB of big-endian doubles, read past the read area straight into the array.
    const int n = 1 << 20;
    std::string data(static_cast<std::size_t>(n) * 8, '\0');
    for (int i = 0; i < n; ++i) {
        const double value = ListValue(i);
        std::uint64_t bits;
        std::memcpy(&bits, &value, 8);
        bits = __builtin_bswap64(bits);
        std::memcpy(&data[static_cast<std::size_t>(i) * 8], &bits, 8);
    }
    session.io.QueueMessage(Block(data) + "\n");
    session.io.QueueMessage("next\n");
    const std::size_t readsBefore = session.io.reads.size();
    ASSERT_EQ(kPollResult, session.ReadBinaryBlock(&array, 5, false, true, -2));
    const std::vector<double> values = Elements<double>(array);
    ASSERT_EQ(static_cast<std::size_t>(n), values.size());
    for (int i = 0; i < n; i += 997) {
        ASSERT_EQ(ListValue(i), values[static_cast<std::size_t>(i)]) << i;
    }
    EXPECT_EQ(ListValue(n - 1), values.back());
    SafeArrayDestroy(array);
    EXPECT_EQ("next", Rest());
    // The first chunk, then the rest of the block straight into the array in pieces that each take what the
    // previous left (swapped while they are fresh), then the terminator and the next reply.
    const std::size_t reads = session.io.reads.size() - readsBefore;
    ASSERT_GE(reads, 4u);
    std::size_t blockRest = 0;
    for (std::size_t i = readsBefore + 1; i + 2 < session.io.reads.size(); ++i) {
        EXPECT_LE(session.io.reads[i].count, 256 * 1024) << i;
        EXPECT_FALSE(session.io.reads[i].termCharEnabled) << "a data byte may equal the termination character";
        blockRest += static_cast<std::size_t>(session.io.reads[i].count);
    }
    EXPECT_LT(data.size() - blockRest, 4096u) << "all but what the first chunk held";
}

TEST_F(Transfers, BadHeadersAreReportedAndReadNoFurther)
{
    struct Case {
        const char* name;
        std::string reply;
        bool skip;
        const char* rest; // of the reply, after the failure
    };
    const Case cases[] = {
        {"indefinite form", "#0abc\n", false, "abc"},       {"digit count not a digit", "#Aabc\n", false, "abc"},
        {"length field cut short", "#3ab\n", false, ""},    {"length field without digits", "#2x5abc\n", false, "abc"},
        {"negative length", "#2-5abcde\n", false, "abcde"}, {"no header mark", "xyz#14abcd\n", false, "yz#14abcd"},
        {"no header mark anywhere", "xyz\n", true, ""},     {"reply ends after the mark", "#\n", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reporter.reports.clear();
        session.io.QueueMessage(c.reply);
        BYTE data[8] = {};
        LONG actual = -1;
        EXPECT_EQ(kReported, session.ReadBinaryBlockNoPoll(data, 8, &actual, c.skip, true, -2));
        EXPECT_EQ("Dorvex: Unexpected response from the instrument.\r\nBinary block header not found.", LastText());
        EXPECT_EQ(-1, actual);
        if (*c.rest != '\0') {
            EXPECT_EQ(c.rest, Rest());
        }
        EXPECT_TRUE(session.io.AllChunksRead()) << "nothing waited for another reply";
    }

    session.io.QueueMessage("xyz#14abcd\n");
    BYTE data[4] = {};
    LONG actual = 0;
    EXPECT_EQ(S_OK, session.ReadBinaryBlockNoPoll(data, 4, &actual, true, true, -2));
    EXPECT_EQ(0, std::memcmp(data, "abcd", 4));
    session.io.QueueMessage("#3012" + std::string(12, 'z') + "\n");
    BYTE twelve[12] = {};
    EXPECT_EQ(S_OK, session.ReadBinaryBlockNoPoll(twelve, 12, &actual, false, true, -2));
    EXPECT_EQ(12, actual);
    session.io.QueueMessage("#3 12" + std::string(12, 'z') + "\n");
    EXPECT_EQ(S_OK, session.ReadBinaryBlockNoPoll(twelve, 12, &actual, false, true, -2));
    EXPECT_EQ(12, actual);
}

TEST_F(Transfers, BlockShorterThanItsHeaderFailsWithoutStoringACount)
{
    // The reply's message ends before the announced 10 bytes have come. A socket or a serial line cannot tell a
    // message end from a line end among a block's data, so what comes next is the block's rest by its stated length,
    // and no read hands it out as a reply of its own.
    session.io.QueueChunk("#210abc", IO_S_MORE_DATA);
    session.io.QueueChunk("de");
    session.io.QueueMessage("next\n");
    BYTE data[10] = {};
    LONG actual = -1;
    EXPECT_EQ(kReported, session.ReadBinaryBlockNoPoll(data, 10, &actual, false, true, -2));
    EXPECT_EQ(MSG_UNEXPECTED_RESPONSE, LastMessage());
    EXPECT_EQ("Binary block ended before its announced length.", LastExtra());
    EXPECT_EQ(-1, actual);
    std::string rest;
    EXPECT_TRUE(FAILED(session.ReadStringNoPoll(rest, -2)));
    EXPECT_EQ("", rest);
    EXPECT_EQ(0, poller.polls);
}

TEST_F(Transfers, BlockIntoAnArrayShorterThanItsHeaderHandsOutNoArray)
{
    SAFEARRAY* array = nullptr;
    session.io.QueueChunk("#216abcd", IO_S_MORE_DATA);
    session.io.QueueChunk("efgh");
    EXPECT_EQ(kReported, session.ReadBinaryBlockNoPoll(&array, 2, false, true, -2));
    EXPECT_EQ(nullptr, array);
    EXPECT_EQ(0, poller.polls);
}

TEST_F(Transfers, BlockHeaderAloneFailsWithoutStoringACount)
{
    // A header alone, with the reply over.
    session.io.QueueMessage("#15");
    BYTE data[10] = {};
    LONG actual = -1;
    EXPECT_EQ(kReported, session.ReadBinaryBlockNoPoll(data, 10, &actual, false, false, -2));
    EXPECT_EQ(-1, actual);
    EXPECT_TRUE(session.io.AllChunksRead());
    EXPECT_EQ(0, poller.polls);
}

TEST_F(Transfers, BlockArgumentsAreCheckedBeforeAnythingIsRead)
{
    SAFEARRAY* array = SafeArrayCreateVector(VT_I4, 0, 3);
    EXPECT_EQ(kReported, session.ReadBinaryBlockNoPoll(&array, 6, false, true, -2));
    EXPECT_EQ(nullptr, array) << "code 6 is for lists only; the old array is gone";
    EXPECT_EQ("Dorvex: Invalid value '6' for method 'TestMethod', parameter 'eType'.", LastText());
    EXPECT_EQ(kReported, session.ReadBinaryBlockNoPoll(&array, 3, false, true, -2));
    EXPECT_EQ(kReported, session.ReadBinaryBlockNoPoll(static_cast<double*>(nullptr), 4, nullptr, false, true, -2));
    EXPECT_EQ("Dorvex: Null pointer passed for method 'TestMethod', parameter 'pData'.", LastText());
    EXPECT_TRUE(session.io.reads.empty());
}
