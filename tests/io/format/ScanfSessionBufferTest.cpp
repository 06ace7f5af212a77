// The scanf engine over the session's own read buffer, where long replies arrive in
// several chunks and number lists take the buffer's direct (non-virtual) path.
#include "ScanHelpers.h"

#include "FakeLowLevelIo.h"
#include "RecordingErrorReporter.h"
#include "io/session/InstrBuffer.h"

#include <gtest/gtest.h>

namespace {

class SessionBufferScan : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(buffer.AllocateAreas(), S_OK); }

    FakeLowLevelIo io;
    RecordingErrorReporter reporter;
    CInstrBuffer buffer{&io, &reporter, "\n", 1, "\n", 1};
};

TEST_F(SessionBufferScan, LongNumberListAcrossChunks)
{
    std::string reply;
    for (int i = 0; i < 2000; ++i)
        reply += std::to_string(i) + ".25" + (i + 1 < 2000 ? "," : "\n");
    ASSERT_GT(reply.size(), 3u * 4096u);
    // The device hands the message over in segments that cut through numbers.
    for (std::size_t at = 0; at < reply.size(); at += 3000)
        io.QueueChunk(reply.substr(at, 3000), at + 3000 < reply.size() ? IO_S_MORE_DATA : S_OK);

    SAFEARRAY* values = nullptr;
    int count = 5000;
    EXPECT_EQ(ScanWithList(&buffer, nullptr, "%,#$Slf", &count, &values), S_OK);
    EXPECT_EQ(count, 2000);
    double* data = nullptr;
    ASSERT_EQ(SafeArrayAccessData(values, reinterpret_cast<void**>(&data)), S_OK);
    EXPECT_EQ(data[0], 0.25);
    EXPECT_EQ(data[1999], 1999.25);
    SafeArrayUnaccessData(values);
    SafeArrayDestroy(values);
}

TEST_F(SessionBufferScan, NumbersThenABlockThenText)
{
    io.QueueMessage(std::string("+1.5E+00;#14") + std::string("\x01\x02\x03\x04", 4) + ";done\n");
    double number = 0;
    short shorts[2] = {};
    char text[8] = {};
    EXPECT_EQ(ScanWithList(&buffer, nullptr, "%lf;%2hb;%7s", &number, shorts, text), S_OK);
    EXPECT_EQ(number, 1.5);
    EXPECT_EQ(shorts[1], 0x0304);
    EXPECT_STREQ(text, "done");
}

} // namespace
