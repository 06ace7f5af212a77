// Direct reads after a read that failed: no later read returns the rest of a reply, and a reply without end costs
// neither time nor memory beyond bounds. Also a silent meter's long time-out, which ends on time.
#include "MeterReaders.h"
#include "TaggingMeter.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using std::chrono::milliseconds;

// Direct reads: a read that fails frees what it gathered, and no later read returns the rest of that reply.
class DirectInStep : public ::testing::Test {
protected:
    DorvexClassRegistration<QuickDorvex> registration;
    CTaggingMeter meter;
    ComReader reader;

    struct Way {
        const char* name;
        std::function<HRESULT(std::string&)> read;
    };
    std::vector<Way> Ways()
    {
        IDorvexSystem* system = reader.System();
        return {
            {"ReadString",
             [system](std::string& text) {
                 CComBSTR got;
                 const HRESULT hr = system->ReadString(&got);
                 text = NarrowFromBstr(got);
                 return hr;
             }},
            {"ReadBytes",
             [system](std::string& text) {
                 SAFEARRAY* got = nullptr;
                 const HRESULT hr = system->ReadBytes(&got);
                 CComSafeArrayHolder held(got);
                 text.clear();
                 if (got != nullptr) {
                     CComSafeArrayAccess<BYTE> bytes(got);
                     text.assign(reinterpret_cast<const char*>(bytes.Data()), got->rgsabound[0].cElements);
                 }
                 return hr;
             }},
        };
    }
    std::string OwnReply() const
    {
        char expected[32];
        std::snprintf(expected, sizeof expected, "%+.6E\r\n", static_cast<double>(meter.ReadingsAsked()));
        return expected;
    }
};

TEST_F(DirectInStep, AReplyCutByATimeOutIsReadWholeOrNotAtAllNeverItsTail)
{
    ASSERT_TRUE(reader.Open(meter.ResourceName()));
    IDorvexSystem* system = reader.System();
    for (const Way& way : Ways()) {
        SCOPED_TRACE(way.name);
        // "+2.0" now, the rest after one and a half time-outs.
        meter.CutReading(meter.ReadingsAsked() + 1, milliseconds(kTimeoutMs * 3 / 2));
        ASSERT_EQ(system->WriteString(CComBSTR("READ?\n")), S_OK);
        std::string text;
        EXPECT_TRUE(FAILED(way.read(text)));
        const std::string error = ErrorInfoProbe::Take().description;
        EXPECT_NE(error.find("dropped"), std::string::npos) << error;
        // Read again with nothing written: the rest of the cut reply is no reply.
        const HRESULT again = way.read(text);
        EXPECT_TRUE(FAILED(again)) << text;
        ErrorInfoProbe::Take();
        ASSERT_EQ(system->WriteString(CComBSTR("READ?\n")), S_OK);
        ASSERT_EQ(way.read(text), S_OK) << ErrorInfoProbe::Take().description;
        EXPECT_EQ(text, OwnReply());
    }
    // The session's own reading after them is its own as well.
    double value = -1;
    ASSERT_TRUE(reader.Read(value)) << reader.Error();
    EXPECT_EQ(value, meter.ReadingsAsked());
}

TEST_F(DirectInStep, AnEndlessOrTricklingReplyEndsWithinOneTimeOutWithBoundedMemory)
{
    ASSERT_TRUE(reader.Open(meter.ResourceName()));
    IDorvexSystem* system = reader.System();
    for (const Way& way : Ways()) {
        for (const auto pace : {milliseconds(0), milliseconds(20)}) {
            SCOPED_TRACE(std::string(way.name) + (pace.count() > 0 ? ", trickling" : ", endless"));
            const long before = MaxResidentKb();
            meter.StreamReading(meter.ReadingsAsked() + 1, "+1", std::uint64_t{1} << 30, pace);
            // Out of step after the last round, the write proves step first, which the end of that stream may delay.
            HRESULT written = E_FAIL;
            for (int i = 0; i < 3 && FAILED(written); ++i)
                written = system->WriteString(CComBSTR("READ?\n"));
            ASSERT_EQ(written, S_OK) << ErrorInfoProbe::Take().description;
            const auto start = std::chrono::steady_clock::now();
            std::string text;
            EXPECT_TRUE(FAILED(way.read(text)));
            // Below two time-outs, whatever the machine's load: a second deadline would pass it.
            EXPECT_LT(Since(start), milliseconds(kTimeoutMs * 19 / 10)) << "one deadline for the whole call";
            const std::string error = ErrorInfoProbe::Take().description;
            EXPECT_TRUE(error.find("time-out") != std::string::npos || error.find("16 MiB") != std::string::npos)
                << error;
            meter.StopStream();
            // The reply is not kept whole (a gigabyte): at most the stated 16 MiB, as two bytes a character in a
            // string, with room for a sanitizer's quarantine of the blocks it outgrew.
            EXPECT_LT(MaxResidentKb() - before, 320 * 1024) << "kilobytes";
        }
    }
    double value = -1;
    for (int i = 0; i < 3 && !reader.Read(value); ++i) {
    }
    ASSERT_TRUE(reader.Read(value)) << reader.Error();
    EXPECT_EQ(value, meter.ReadingsAsked());
}

// A silent meter's time-out ends on time, not late by the kernel's coarse timer.
TEST(SilentMeter, ATimeOutOfFiveSecondsEndsWithinAHundredMilliseconds)
{
    DorvexClassRegistration<TimedDorvex<5000>> registration;
    CTaggingMeter meter;
    ComReader reader;
    ASSERT_TRUE(reader.Open(meter.ResourceName()));
    meter.LoseReading(1);
    const auto start = std::chrono::steady_clock::now();
    double value = -1;
    EXPECT_FALSE(reader.Read(value));
    const auto took = Since(start);
    EXPECT_GE(took, milliseconds(5000));
    EXPECT_LT(took, milliseconds(5100));
}

} // namespace
