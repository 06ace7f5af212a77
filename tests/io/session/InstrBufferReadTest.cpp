#include <algorithm>
#include <string>
#include <vector>

#include "BufferFixture.h"

namespace {

struct CharRead {
    char c;
    HRESULT status;
};

std::vector<CharRead> ReadChars(CInstrBuffer& buffer, int n)
{
    std::vector<CharRead> result;
    for (int i = 0; i < n; ++i) {
        char c = 0;
        const HRESULT hr = buffer.ReadChar(&c);
        result.push_back({c, hr});
    }
    return result;
}

} // namespace

using IoBufferRead = BufferTest;

TEST_F(IoBufferRead, CharactersOfAnEndedMessageHideTheTerminatorAndEndWithTheLastVisibleOne)
{
    io.QueueMessage("1.5\n");
    io.QueueMessage("7\n");

    const auto chars = ReadChars(*buffer, 3);
    EXPECT_EQ('1', chars[0].c);
    EXPECT_EQ(IO_S_MORE_DATA, chars[0].status);
    EXPECT_EQ('.', chars[1].c);
    EXPECT_EQ(IO_S_MORE_DATA, chars[1].status);
    EXPECT_EQ('5', chars[2].c);
    EXPECT_EQ(S_OK, chars[2].status) << "the terminator goes with the last visible character";
    EXPECT_EQ(1u, io.reads.size());

    char c = 0;
    EXPECT_EQ(S_OK, buffer->ReadChar(&c));
    EXPECT_EQ('7', c);
    EXPECT_EQ(2u, io.reads.size()) << "a read after the end starts the next message";
}

TEST_F(IoBufferRead, LastCharacterBeforeATerminatorArrivingAloneStillEndsTheReply)
{
    // The device delivers the reply and its terminator in separate reads: the last visible
    // character must still come with S_OK, and nothing follows it.
    io.QueueChunk("1.5", IO_S_MORE_DATA);
    io.QueueMessage("\n");

    const auto chars = ReadChars(*buffer, 3);
    EXPECT_EQ(IO_S_MORE_DATA, chars[1].status);
    EXPECT_EQ('5', chars[2].c);
    EXPECT_EQ(S_OK, chars[2].status);
    ASSERT_EQ(S_OK, buffer->UnreadChar());
    char c = 0;
    EXPECT_EQ(S_OK, buffer->ReadChar(&c));
    EXPECT_EQ('5', c);
}

TEST_F(IoBufferRead, AnEmptyReplyHasNothingToGiveBack)
{
    io.QueueMessage("\n");
    char c = 'x';
    EXPECT_EQ(S_OK, buffer->ReadChar(&c));
    EXPECT_EQ('\0', c);
    EXPECT_EQ(S_OK, buffer->UnreadChar()) << "giving back nothing is no failure";
    EXPECT_TRUE(reporter.reports.empty());
}

TEST_F(IoBufferRead, ReadAreaMustHoldTheTerminatorAndOneByte)
{
    Make("\r\n", "\n");
    EXPECT_TRUE(FAILED(buffer->SetBufferSize(kIoBufferRead, 2)));
    EXPECT_EQ(S_OK, buffer->SetBufferSize(kIoBufferRead, 3));
}

TEST_F(IoBufferRead, UnreadCharGivesBackTheCharacterJustReadEvenAfterTheHiddenTerminator)
{
    io.QueueMessage("1.5\n");
    ReadChars(*buffer, 3);

    ASSERT_EQ(S_OK, buffer->UnreadChar());
    char c = 0;
    EXPECT_EQ(S_OK, buffer->ReadChar(&c));
    EXPECT_EQ('5', c);

    ASSERT_EQ(S_OK, buffer->UnreadChar());
    ASSERT_EQ(S_OK, buffer->UnreadChar());
    EXPECT_EQ(IO_S_MORE_DATA, buffer->ReadChar(&c));
    EXPECT_EQ('.', c);
    EXPECT_EQ(1u, io.reads.size());
}

TEST_F(IoBufferRead, UnreadCharAtTheStartOfTheAreaIsReported)
{
    EXPECT_EQ(RecordingErrorReporter::kStatus, buffer->UnreadChar());
    EXPECT_EQ(MSG_OUT_OF_MEMORY, reporter.Last().messageId);
    EXPECT_EQ("Can't push character back into read buffer.  Buffer has not been read from.",
              reporter.Last().extra);
}

TEST_F(IoBufferRead, NothingIsGivenBackAfterABinaryReadWentPastTheArea)
{
    io.QueueMessage("5\n");
    io.QueueMessage("AB");
    char c = 0;
    buffer->ReadChar(&c);
    char data[2];
    ASSERT_EQ(S_OK, buffer->ReadBinary(data, 2, nullptr, false));

    EXPECT_EQ(RecordingErrorReporter::kStatus, buffer->UnreadChar());
    EXPECT_EQ(MSG_OUT_OF_MEMORY, reporter.Last().messageId);
}

TEST_F(IoBufferRead, LongMessageIsReadInAreaSizedChunksWithTheTerminatorHidden)
{
    io.QueueMessage(std::string(9999, 'x') + "\n");
    std::string data(10000, '\0');
    int actual = -1;

    EXPECT_EQ(S_OK, buffer->Read(data.data(), 10000, &actual, false));
    EXPECT_EQ(9999, actual);
    EXPECT_EQ(std::string(9999, 'x'), data.substr(0, 9999));
    ASSERT_EQ(3u, io.reads.size());
    EXPECT_TRUE(io.AllChunksRead());
}

TEST_F(IoBufferRead, TerminatorSplitAcrossTheAreaBoundaryIsStillHidden)
{
    Make("\r\n", "\n");
    io.QueueChunk(std::string(4095, 'a') + "\r", IO_S_MORE_DATA);
    io.QueueChunk("\n", S_OK);
    std::string data(10000, '\0');
    int actual = -1;

    EXPECT_EQ(S_OK, buffer->Read(data.data(), 10000, &actual, false));
    EXPECT_EQ(4095, actual);
    EXPECT_EQ(std::string(4095, 'a'), data.substr(0, 4095));
    ASSERT_EQ(2u, io.reads.size());
    EXPECT_EQ(4095, io.reads[1].count) << "the held-back byte keeps its place in the area";
}

TEST_F(IoBufferRead, HeldBackBytesThatAreNotTheTerminatorAreDelivered)
{
    Make("\r\n", "\n");
    io.QueueChunk(std::string(4095, 'a') + "\r", IO_S_MORE_DATA);
    io.QueueChunk("b\r\n", S_OK);
    std::string data(10000, '\0');
    int actual = -1;

    EXPECT_EQ(S_OK, buffer->Read(data.data(), 10000, &actual, false));
    EXPECT_EQ(std::string(4095, 'a') + "\rb", data.substr(0, static_cast<std::size_t>(actual)));
}

TEST_F(IoBufferRead, AChunkThatMayOnlyStartTheTerminatorDoesNotEndTheRead)
{
    Make("\r\n", "\n");
    for (const char* chunk : {"a", "\r", "\r", "!", "\r", "\r\n"})
        io.QueueChunk(chunk, std::string(chunk) == "\r\n" ? S_OK : IO_S_MORE_DATA);
    std::string data(100, '\0');
    int actual = -1;

    EXPECT_EQ(S_OK, buffer->Read(data.data(), 100, &actual, false));
    EXPECT_EQ("a\r\r!\r", data.substr(0, static_cast<std::size_t>(std::max(actual, 0))));
}

TEST_F(IoBufferRead, ReadOfNothingOnAnIdleBufferMakesNoDeviceRead)
{
    char c = 0;
    int actual = -1;
    EXPECT_EQ(S_OK, buffer->Read(&c, 0, &actual, false));
    EXPECT_EQ(0, actual);
    EXPECT_TRUE(io.reads.empty());
}

TEST_F(IoBufferRead, PartialReadReportsMoreDataAndFlushLeavesNothingPending)
{
    io.QueueMessage("abcde");
    char data[2];
    EXPECT_EQ(IO_S_MORE_DATA, buffer->Read(data, 2, nullptr, false));

    EXPECT_EQ(S_OK, buffer->FlushReadBuffer());
    EXPECT_EQ(1u, io.reads.size()) << "the message had ended: nothing to discard from the device";

    io.QueueMessage("z\n");
    char c = 0;
    EXPECT_EQ(S_OK, buffer->ReadChar(&c));
    EXPECT_EQ('z', c);
}

TEST_F(IoBufferRead, FlushDiscardsTheRestOfAnUnfinishedMessageFromTheDevice)
{
    io.QueueChunk("abc", IO_S_MORE_DATA);
    io.QueueChunk(std::string(2500, 'r'), S_OK);
    char c = 0;
    buffer->ReadChar(&c);

    EXPECT_EQ(S_OK, buffer->FlushReadBuffer());
    EXPECT_TRUE(io.AllChunksRead());
    EXPECT_EQ(1000, io.reads.back().count);
}

TEST_F(IoBufferRead, FailedChunkEndsTheReadWithoutASecondWait)
{
    io.QueueChunk("abc", IO_S_MORE_DATA);
    io.QueueReadFailure(FakeLowLevelIo::kTimeout);
    io.QueueMessage("def\n");
    char data[10];
    int actual = -1;

    EXPECT_EQ(FakeLowLevelIo::kTimeout, buffer->Read(data, 10, &actual, false));
    EXPECT_EQ(3, actual);
    EXPECT_EQ(2u, io.reads.size());
    EXPECT_FALSE(io.AllChunksRead());
}

TEST_F(IoBufferRead, BinaryReadKeepsTheTerminator)
{
    io.QueueMessage("1.5\n");
    char data[4];
    int actual = -1;
    EXPECT_EQ(S_OK, buffer->ReadBinary(data, 4, &actual, false));
    EXPECT_EQ(4, actual);
    EXPECT_EQ(std::string("1.5\n"), std::string(data, 4));
}

TEST_F(IoBufferRead, BinaryReadFromTheAreaSaysWhetherTheMessageGoesOn)
{
    io.QueueMessage("#3abc\n");
    char c = 0;
    buffer->ReadChar(&c);
    const std::size_t flagChanges = io.termCharChanges.size();

    char data[3];
    EXPECT_EQ(IO_S_MORE_DATA, buffer->ReadBinary(data, 3, nullptr, false));
    EXPECT_EQ("3ab", std::string(data, 3));
    int actual = -1;
    EXPECT_EQ(S_OK, buffer->ReadBinary(data, 2, &actual, false));
    EXPECT_EQ("c\n", std::string(data, 2));
    EXPECT_EQ(flagChanges, io.termCharChanges.size()) << "served from the area: no device call";
    EXPECT_EQ(1u, io.reads.size());
}

TEST_F(IoBufferRead, BinaryReadPastTheAreaGoesToTheDeviceWithTheTerminationCharacterOff)
{
    io.QueueChunk("ABCD", IO_S_MORE_DATA);
    io.QueueChunk("EFGHIJ", S_OK);
    char c = 0;
    buffer->ReadChar(&c);

    char data[9];
    int actual = -1;
    EXPECT_EQ(S_OK, buffer->ReadBinary(data, 9, &actual, false));
    EXPECT_EQ(9, actual);
    EXPECT_EQ("BCDEFGHIJ", std::string(data, 9));
    ASSERT_EQ(2u, io.reads.size());
    EXPECT_EQ(6, io.reads[1].count);
    EXPECT_FALSE(io.reads[1].termCharEnabled);
    EXPECT_TRUE(io.termCharEnabled) << "switched on again";
}

TEST_F(IoBufferRead, BinaryReadWithFlushDiscardsTheRestWithTheTerminationCharacterOff)
{
    io.QueueChunk("AB", IO_S_MORE_DATA);
    io.QueueChunk("\n\n\n", S_OK);
    char data[2];
    EXPECT_EQ(S_OK, buffer->ReadBinary(data, 2, nullptr, true));
    EXPECT_TRUE(io.AllChunksRead());
    EXPECT_FALSE(io.reads.back().termCharEnabled);
    EXPECT_TRUE(io.termCharEnabled);
}

TEST_F(IoBufferRead, BstrAndSafeArrayReadsKeepTheBytesAsTheyCame)
{
    io.QueueMessage("a\xE9z\n");
    BSTR text = nullptr;
    ASSERT_EQ(S_OK, buffer->ReadBstr(&text, 10, false));
    ASSERT_NE(nullptr, text);
    EXPECT_EQ(3u, SysStringByteLen(text));
    EXPECT_EQ(0, std::memcmp(text, "a\xE9z", 3));
    SysFreeString(text);

    io.QueueMessage("xyz\n");
    SAFEARRAY* array = nullptr;
    ASSERT_EQ(S_OK, buffer->ReadSafeArray(&array, 10, false));
    ASSERT_NE(nullptr, array);
    EXPECT_EQ(3u, array->rgsabound[0].cElements) << "shrunk to what was read";
    EXPECT_EQ(0, std::memcmp(array->pvData, "xyz", 3));
    SafeArrayDestroy(array);
}

TEST_F(IoBufferRead, NullDestinationsAreReportedByParameterName)
{
    struct Case {
        const char* parameter;
        HRESULT (*call)(CInstrBuffer&);
    };
    const Case cases[] = {
        {"pBuf", [](CInstrBuffer& b) { return b.Read(nullptr, 1, nullptr, false); }},
        {"pBuf", [](CInstrBuffer& b) { return b.ReadBinary(nullptr, 1, nullptr, false); }},
        {"pbstrBuf", [](CInstrBuffer& b) { return b.ReadBstr(nullptr, 1, false); }},
        {"ppsaBuf", [](CInstrBuffer& b) { return b.ReadSafeArray(nullptr, 1, false); }},
        {"pBuf", [](CInstrBuffer& b) { return b.WriteBytes(nullptr, 1, nullptr, true); }},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RecordingErrorReporter::kStatus, c.call(*buffer)) << c.parameter;
        EXPECT_EQ("Dorvex: Null pointer passed for method 'TestMethod', parameter '" + std::string(c.parameter) + "'.",
                  reporter.Last().text);
    }
    EXPECT_TRUE(io.reads.empty());
    EXPECT_TRUE(io.writes.empty());
}

TEST_F(IoBufferRead, NegativeCountsAreRefusedBeforeAnyTransfer)
{
    char data[4] = {};
    BSTR text = nullptr;
    SAFEARRAY* array = nullptr;
    SAFEARRAY* bytes = SafeArrayCreateVector(VT_UI1, 0, 4);
    const std::vector<HRESULT> results = {
        buffer->Read(data, -1, nullptr, false),      buffer->ReadBinary(data, -1, nullptr, false),
        buffer->ReadBstr(&text, -1, false),          buffer->ReadSafeArray(&array, -1, false),
        buffer->WriteBytes(data, -1, nullptr, true), buffer->WriteSafeArray(bytes, -1, nullptr, true),
    };
    SafeArrayDestroy(bytes);

    ASSERT_EQ(results.size(), reporter.reports.size());
    for (std::size_t i = 0; i < results.size(); ++i) {
        EXPECT_EQ(RecordingErrorReporter::kStatus, results[i]) << i;
        EXPECT_EQ(MSG_INVALID_VALUE, reporter.reports[i].messageId) << i;
        EXPECT_TRUE(reporter.reports[i].text.starts_with("Dorvex: Invalid value '-1' for method 'TestMethod', "))
            << reporter.reports[i].text;
    }
    EXPECT_EQ(nullptr, text);
    EXPECT_EQ(nullptr, array);
    EXPECT_TRUE(io.reads.empty());
    EXPECT_TRUE(io.writes.empty());
}

TEST_F(IoBufferRead, BinaryReadPastTheEndOfAnEndedMessageLeavesTheDeviceAlone)
{
    io.QueueMessage("xab\n");
    io.QueueMessage("next\n");
    char c = 0;
    buffer->ReadChar(&c);
    const std::size_t flagChanges = io.termCharChanges.size();

    char data[10];
    int actual = -1;
    EXPECT_EQ(S_OK, buffer->ReadBinary(data, 10, &actual, false));
    EXPECT_EQ("ab\n", std::string(data, static_cast<std::size_t>(actual)));
    EXPECT_EQ(1u, io.reads.size());
    EXPECT_EQ(flagChanges, io.termCharChanges.size());
    // The next binary read starts the next message.
    EXPECT_EQ(S_OK, buffer->ReadBinary(data, 10, &actual, false));
    EXPECT_EQ("next\n", std::string(data, static_cast<std::size_t>(actual)));
}

TEST_F(IoBufferRead, ABulkReadThatTakesAChunksLastByteLearnsWhetherTheReplyEndsThere)
{
    // The reply's last visible bytes end a chunk; the terminator, or its end, comes alone.
    struct Case {
        const char* name;
        const char* terminator;
        std::vector<std::pair<std::string, HRESULT>> chunks;
    };
    const Case cases[] = {
        {"terminator alone", "\n", {{"abc", IO_S_MORE_DATA}, {"\n", S_OK}}},
        {"one byte a chunk", "\n", {{"a", IO_S_MORE_DATA}, {"b", IO_S_MORE_DATA}, {"c", IO_S_MORE_DATA}, {"\n", S_OK}}},
        {"terminator split", "\r\n", {{"abc\r", IO_S_MORE_DATA}, {"\n", S_OK}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Make(c.terminator, "\n");
        for (const auto& [data, status] : c.chunks) {
            io.QueueChunk(data, status);
        }
        char data[3];
        int actual = -1;
        EXPECT_EQ(S_OK, buffer->Read(data, 3, &actual, false));
        EXPECT_EQ("abc", std::string(data, static_cast<std::size_t>(actual)));
        EXPECT_TRUE(io.AllChunksRead());
    }
}

TEST_F(IoBufferRead, AnOperationStartsNoTransferOnceItsTimeOutHasPassed)
{
    // A device that never stops sending.
    for (int i = 0; i < 10; ++i) {
        io.QueueChunk(std::string(1000, 'x'), IO_S_MORE_DATA);
    }
    io.arrivedChunks = 10;
    char c = 0;
    buffer->Exchange().BeginOperation(0);
    EXPECT_EQ(IO_S_MORE_DATA, buffer->ReadChar(&c)) << "the first transfer always runs";
    EXPECT_EQ(RecordingErrorReporter::kStatus, buffer->FlushReadBuffer());
    EXPECT_EQ(MSG_IO_TIMEOUT, reporter.Last().messageId);
    EXPECT_EQ(1u, io.reads.size());
    EXPECT_TRUE(buffer->Exchange().OutOfStep());

    // Nor does a write: the operation is over.
    const std::string data(10000, 'y');
    EXPECT_EQ(RecordingErrorReporter::kStatus, buffer->WriteBytes(data.data(), 10000, nullptr, true));
    EXPECT_TRUE(io.writes.empty());

    buffer->Exchange().EndOperation(S_OK);
    EXPECT_EQ(S_OK, buffer->WriteString("*CLS", nullptr, true));
    EXPECT_EQ("*CLS\n", io.writes.back().data);
}

TEST_F(IoBufferRead, AReplyLateForAFailedReadIsDroppedBeforeTheNextCommand)
{
    char data[8];
    int actual = 0;
    EXPECT_EQ(FakeLowLevelIo::kTimeout, buffer->Read(data, 8, &actual, false));
    io.QueueMessage("9\n"); // the late reply, here by now
    io.arrivedChunks = 1;
    io.QueueMessage("1\n");
    EXPECT_EQ(S_OK, buffer->WriteString("READ?", nullptr, true));
    EXPECT_EQ(S_OK, buffer->Read(data, 8, &actual, false));
    EXPECT_EQ("1", std::string(data, static_cast<std::size_t>(actual)));
    EXPECT_FALSE(buffer->Exchange().OutOfStep());
}

// Out of step, the marker goes first and everything up to its reply is dropped: whether the meter's answer is
// scripted (in two pieces, behind a late reply still to come) or the channel answers as a meter does (behind a late
// reply that has arrived), the reading after it is the query's own.
TEST_F(IoBufferRead, OutOfStepTheMarkerGoesFirstAndEverythingUpToItsReplyIsDropped)
{
    for (const bool scripted : {true, false}) {
        SCOPED_TRACE(scripted ? "scripted answer" : "answered by the channel");
        io.answersMarkers = !scripted;
        io.writes.clear();
        char data[8];
        int actual = 0;
        EXPECT_EQ(FakeLowLevelIo::kTimeout, buffer->Read(data, 8, &actual, false));
        EXPECT_TRUE(buffer->Exchange().OutOfStep());
        io.QueueMessage("+9\n"); // the late reply
        if (scripted) {
            io.QueueChunk("1;1\r", IO_S_MORE_DATA);
            io.QueueMessage("\n"); // the marker's, in two pieces
        } else {
            io.arrivedChunks = 1; // here by now
        }
        io.QueueMessage("+2\n");
        EXPECT_EQ(S_OK, buffer->WriteString("READ?", nullptr, true));
        EXPECT_EQ("*OPC?;*OPC?\nREAD?\n", io.Sent());
        EXPECT_EQ(S_OK, buffer->Read(data, 8, &actual, false));
        EXPECT_EQ("+2", std::string(data, static_cast<std::size_t>(actual)));
        EXPECT_FALSE(buffer->Exchange().OutOfStep());
        EXPECT_TRUE(io.AllChunksRead());
    }
}

TEST_F(IoBufferRead, AMarkerWithoutReplyHoldsTheCommandBackAndTheNextAttemptIsToldFromIt)
{
    io.answersMarkers = false; // silent first, then late
    buffer->Exchange().Distrust();
    EXPECT_EQ(RecordingErrorReporter::kStatus, buffer->WriteString("READ?", nullptr, true));
    EXPECT_EQ(MSG_IO_TIMEOUT, reporter.Last().messageId);
    EXPECT_EQ("*OPC?;*OPC?\n", io.Sent()) << "the command is dropped, never sent later";
    EXPECT_TRUE(buffer->Exchange().OutOfStep());

    // A single "1" (a reset's late reply) and the first attempt's own reply come late: neither counts for the second
    // attempt, and the second's reply answers them all.
    io.QueueMessage("1\n");
    io.QueueMessage("1;1\n");
    io.QueueMessage("1;1;1\n");
    EXPECT_EQ(S_OK, buffer->WriteString("READ?", nullptr, true));
    EXPECT_EQ("*OPC?;*OPC?\n*OPC?;*OPC?;*OPC?\nREAD?\n", io.Sent());
    EXPECT_TRUE(io.AllChunksRead());
    EXPECT_FALSE(buffer->Exchange().OutOfStep());
}

// A proof's wait that gives up inside a message leaves that message's rest to come: whatever it shows, it never
// passes for a later proof's reply, not even for one whose count an answer has freed.
TEST_F(IoBufferRead, TheRestOfAMessageAProofGaveUpInsideNeverProvesALaterOne)
{
    io.answersMarkers = false;
    buffer->Exchange().Distrust();
    EXPECT_EQ(RecordingErrorReporter::kStatus, buffer->WriteString("READ?", nullptr, true));
    // The first proof's answer, then the start of the second's, and the wait gives up inside it.
    io.QueueMessage("1;1\n");
    io.QueueChunk("1;", IO_S_MORE_DATA);
    io.QueueReadFailure(FakeLowLevelIo::kTimeout);
    EXPECT_EQ(RecordingErrorReporter::kStatus, buffer->WriteString("READ?", nullptr, true));
    // The next proof reuses the freed count of two, and the rest that comes first shows two fields.
    io.QueueMessage("1;1\n");
    io.QueueMessage("1;1\n");
    io.QueueMessage("+2\n");
    EXPECT_EQ(S_OK, buffer->WriteString("READ?", nullptr, true));
    EXPECT_EQ("*OPC?;*OPC?\n*OPC?;*OPC?;*OPC?\n*OPC?;*OPC?\nREAD?\n", io.Sent());
    char data[8];
    int actual = 0;
    EXPECT_EQ(S_OK, buffer->Read(data, 8, &actual, false));
    EXPECT_EQ("+2", std::string(data, static_cast<std::size_t>(actual)));
}

TEST_F(IoBufferRead, EveryQueryStartsFromAnEmptyLineWhateverTheSessionBelieves)
{
    // In step, every reply read to its end: a line the meter sent unasked is dropped all the same.
    // The replies may have shifted, so the session proves step before the query.
    io.QueueMessage("+9\n");
    io.arrivedChunks = 1;
    ASSERT_EQ(S_OK, buffer->WriteString("READ?", nullptr, true));
    EXPECT_EQ("*OPC?;*OPC?\nREAD?\n", io.Sent());
    EXPECT_TRUE(io.AllChunksRead());
    EXPECT_FALSE(buffer->Exchange().OutOfStep());
}

// A proof's count of "*OPC?" is one no line still unanswered could reply with, whole or in part: not an earlier
// proof's (while six stay unanswered, the seventh is told from each), nor a line of the program's own with as many
// queries. The oldest proof's late reply then settles only what was sent before it, and frees the counts below.
TEST_F(IoBufferRead, AProofIsNeverOneAnUnansweredLineCouldAnswer)
{
    io.answersMarkers = false; // silent, then late
    const auto proof = [](int k) {
        std::string line = "*OPC?";
        for (int i = 1; i < k; ++i)
            line += ";*OPC?";
        return line + "\n";
    };
    // The program's own line of two queries, never read: a proof of two would be answered by it.
    ASSERT_EQ(S_OK, buffer->WriteString("READ?;READ?", nullptr, true));
    buffer->Exchange().Distrust();
    std::string sent = "READ?;READ?\n";
    for (int k = 3; k <= 8; ++k) {
        EXPECT_EQ(RecordingErrorReporter::kStatus, buffer->WriteString("READ?", nullptr, true)) << k;
        sent += proof(k);
        EXPECT_EQ(sent, io.Sent()) << "the command is held back, and each proof counts differently";
    }
    // The program's line and the first proof are answered late: they settle only themselves.
    io.QueueMessage("+1;+2\n");
    io.QueueMessage("1;1;1\n");
    EXPECT_EQ(RecordingErrorReporter::kStatus, buffer->WriteString("READ?", nullptr, true));
    EXPECT_EQ(sent + proof(9), io.Sent());
    EXPECT_TRUE(buffer->Exchange().OutOfStep());
    // The next proof takes the shortest count now free; the latest proof's reply, then its own, bring the session back.
    io.QueueMessage("1;1;1;1;1;1;1;1;1\n");
    io.answersMarkers = true;
    io.arrivedChunks = 1;
    EXPECT_EQ(S_OK, buffer->WriteString("READ?", nullptr, true));
    EXPECT_EQ(sent + proof(9) + proof(2) + "READ?\n", io.Sent());
    EXPECT_FALSE(buffer->Exchange().OutOfStep());
}
