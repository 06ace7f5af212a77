// IIviDriverUtility's own members through the coclass: the meter's error query, on the meter and simulated, and its
// missing self-test.

#include "fakes/driver/ErrorInfoProbe.h"
#include "fakes/meter/MeterOnSimulator.h"

#include <cstdint>

namespace {

// The top bit is set, so this is a failing HRESULT. The constants are unsigned because the literal
// doesn't fit a signed HRESULT, and for the same reason the tests cast each result before
// comparing.
constexpr uint32_t kUnexpectedResponse = 0x80047059;
// The top bit is clear, so SUCCEEDED holds for this code: a caller that checks only for failure
// carries on.
constexpr uint32_t kSelfTestNotSupported = 0x00047067;

using UtilityOwnMembers = MeterOnSimulator;

TEST_F(UtilityOwnMembers, ErrorQueryReadsTheMeterWithoutAStatusPoll)
{
    // Even the two refused replies expect the outputs to be written, with 0 and "No error."; the
    // failure shows only in the HRESULT and the error text.
    const struct {
        const char* reply; // null: simulated session
        uint32_t hr;
        LONG code;
        const char* message;
        const char* error;
    } cases[] = {
        {nullptr, S_OK, 0, "No error.", ""},
        {"0", S_OK, 0, "No error.", ""},
        {"5", S_OK, 5, "Instrument error 5.", ""},
        {"#x", kUnexpectedResponse, 0, "No error.",
         "Dorvex: Unexpected response from the instrument.\r\nReply to 'EER?': '#x'"},
        {"1;1;1", kUnexpectedResponse, 0, "No error.", "Dorvex: Unexpected response from the instrument.\r\nReply to 'EER?': '1;1;1'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply != nullptr ? c.reply : "simulated");
        ASSERT_EQ(c.reply != nullptr ? Initialize("QueryInstrStatus=true") : InitializeSimulated(), S_OK)
            << LastError();
        // Canned after the session is open, so the reply is in place for the ErrorQuery call
        // below.
        if (c.reply != nullptr)
            sim.SetCannedReply("EER?", c.reply);
        // No case expects 77, so a code that was left unwritten fails the comparison.
        LONG code = 77;
        BSTR message = SysAllocStringFromNarrow("the caller's"); // freed by ErrorQuery
        EXPECT_EQ(static_cast<uint32_t>(As<IIviDriverUtility>()->ErrorQuery(&code, &message)), c.hr);
        EXPECT_EQ(LastError(), c.error);
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(NarrowFromBstr(message), c.message);
        SysFreeString(message);
        // The session was opened with QueryInstrStatus=true, yet EER? must be the one line sent. A
        // simulated session sends nothing.
        EXPECT_EQ(Wire(), c.reply != nullptr ? Lines{"EER?"} : Lines{});
        sim.WithInstrument([](auto& meter) { meter.ClearCannedReplies(); });
        ASSERT_EQ(As<IIviDriver>()->Close(), S_OK);
    }
}

TEST_F(UtilityOwnMembers, ErrorQueryReportsAFailedReadAsAnUnexpectedResponse)
{
    ASSERT_EQ(Initialize(), S_OK) << LastError();
    sim.CloseDuringNextReply(0);
    LONG code = 77;
    BSTR message = nullptr;
    EXPECT_EQ(static_cast<uint32_t>(As<IIviDriverUtility>()->ErrorQuery(&code, &message)), kUnexpectedResponse);
    const std::string error = LastError();
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(error.rfind("Dorvex: Unexpected response from the instrument.\r\n", 0), 0u) << error;
    EXPECT_NE(error.find("closed the connection"), std::string::npos) << error;
    EXPECT_EQ(error.find("Dorvex:", 1), std::string::npos) << error << ": the heading stands once";
    EXPECT_EQ(code, 0);
    EXPECT_EQ(NarrowFromBstr(message), "No error.");
    SysFreeString(message);
}

TEST_F(UtilityOwnMembers, SelfTestWarnsAndLeavesItsOutputsAlone)
{
    ASSERT_EQ(Initialize(), S_OK) << LastError();
    LONG result = 77;
    const CComBSTR mine("the caller's");
    // The pointer is borrowed: mine still owns the string. If SelfTest freed it, the destructor of
    // mine would free it a second time.
    BSTR message = mine.m_str;
    EXPECT_EQ(static_cast<uint32_t>(As<IIviDriverUtility>()->SelfTest(&result, &message)), kSelfTestNotSupported);
    const ErrorInfoProbe info = ErrorInfoProbe::Take();
    EXPECT_EQ(info.description, "Dorvex: Self test is not supported by this instrument.");
    EXPECT_EQ(info.iid, IID_IIviDriverUtility);
    EXPECT_EQ(result, 77);
    // Comparing pointers, not just text, shows that the string wasn't swapped for an equal copy.
    EXPECT_EQ(message, mine.m_str);
    EXPECT_EQ(NarrowFromBstr(message), "the caller's");
    EXPECT_TRUE(Wire().empty());
}

TEST_F(UtilityOwnMembers, NullPointersAreNamedBeforeAnythingIsSent)
{
    ASSERT_EQ(Initialize(), S_OK) << LastError();
    LONG code = 77;
    BSTR message = nullptr;
    EXPECT_EQ(static_cast<uint32_t>(As<IIviDriverUtility>()->ErrorQuery(nullptr, &message)), 0x80047058u);
    EXPECT_EQ(LastError(), "Dorvex: Null pointer passed for method 'ErrorQuery', parameter 'ErrorCode'.");
    EXPECT_EQ(static_cast<uint32_t>(As<IIviDriverUtility>()->SelfTest(&code, nullptr)), 0x80047058u);
    EXPECT_EQ(LastError(), "Dorvex: Null pointer passed for method 'SelfTest', parameter 'TestMessage'.");
    // This 77 was passed only to SelfTest, since ErrorQuery got null in its place. A null second
    // pointer must therefore stop the call before the first output is written.
    EXPECT_EQ(code, 77);
    EXPECT_TRUE(Wire().empty());
}

} // namespace
