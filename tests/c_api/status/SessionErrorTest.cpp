/*
 * Checks how HResultToStatus turns a COM result into a session status and where the accompanying
 * text ends up. A test leaves error information on the thread, converts a result, then reads code
 * and text back with IviSession_GetError, from the session or, under VI_NULL, from the thread. The
 * thread's COM error object and its VI_NULL error outlive a single test, so the fixture clears
 * both when a test ends. SetSessionError is tested for the status it passes back.
 */
#include "c_api/status/SessionError.h"

#include <comlib/comlib.h>
#include <ivicshared/ivisession.h>

#include <gtest/gtest.h>

#include <string>

namespace {

struct Recorded {
    ViStatus code;
    std::string text;
};

// A session of the shared components and helpers to leave COM error information on the thread.
class HResultToStatusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Error information left by earlier code on this thread would otherwise be picked up as
        // the text of the first conversion.
        SetErrorInfo(0, nullptr);
        ASSERT_EQ(IviSession_New(&vi), VI_SUCCESS);
    }
    void TearDown() override
    {
        IviSession_Dispose(vi);
        SetErrorInfo(0, nullptr);
        IviSession_ClearError(VI_NULL);
    }

    // SetErrorInfo takes its own reference, so the object outlives the local pointers. A failed
    // ASSERT leaves just this helper; the calling test runs on.
    static void LeaveErrorInfo(const char16_t* description)
    {
        CComPtr<ICreateErrorInfo> create;
        ASSERT_EQ(CreateErrorInfo(&create), S_OK);
        create->SetDescription(const_cast<LPOLESTR>(description));
        CComQIPtr<IErrorInfo> info(create);
        ASSERT_TRUE(info);
        SetErrorInfo(0, info);
    }
    // GetErrorInfo also clears the thread's slot, so asking is destructive: a second call returns
    // false even if the first returned true.
    static bool ErrorInfoLeft()
    {
        CComPtr<IErrorInfo> info;
        return GetErrorInfo(0, &info) == S_OK && info;
    }
    static Recorded Read(ViSession session)
    {
        ViStatus code = 0;
        ViChar text[256];
        EXPECT_EQ(IviSession_GetError(session, sizeof text, &code, text), VI_SUCCESS);
        return {code, text};
    }

    ViSession vi = VI_NULL;
};

TEST_F(HResultToStatusTest, SuccessRecordsNothingAndLeavesErrorInfoOnTheThread)
{
    // Seeds the session so that a success that wrongly cleared or replaced the recorded error
    // would show.
    IviSession_SetError(vi, 7, "earlier");
    LeaveErrorInfo(u"not consumed");
    EXPECT_EQ(HResultToStatus(vi, S_OK), VI_SUCCESS);
    EXPECT_TRUE(ErrorInfoLeft());
    EXPECT_EQ(Read(vi).text, "earlier");
}

TEST_F(HResultToStatusTest, WarningIsMappedAndRecordedLikeAnError)
{
    LeaveErrorInfo(u"Dorvex: Over Range\r\n");
    // The severity bit is clear in 0x00042001, so SUCCEEDED would accept it, yet it takes the same
    // recording path as a failure.
    EXPECT_EQ(HResultToStatus(vi, static_cast<HRESULT>(0x00042001)), static_cast<ViStatus>(0x3FFA2001));
    EXPECT_FALSE(ErrorInfoLeft()) << "the error information is taken off the thread";
    const auto error = Read(vi);
    EXPECT_EQ(error.code, static_cast<ViStatus>(0x3FFA2001));
    EXPECT_EQ(error.text, "Dorvex: Over Range\r\n");
}

TEST_F(HResultToStatusTest, UnmappedResultWithDescriptionIsRecordedUnder80000000)
{
    LeaveErrorInfo(u"caf\u00e9 \u20ac"); // Latin-1 survives, other units become '?'
    EXPECT_EQ(HResultToStatus(vi, E_FAIL), static_cast<ViStatus>(0x80000000));
    const auto error = Read(vi);
    EXPECT_EQ(error.code, static_cast<ViStatus>(0x80000000));
    EXPECT_EQ(error.text, "caf\xe9 ?");
}

// Without error information every non-zero status is still described: a mapped one by its status text, an unmapped
// one by a text that names the result.
TEST_F(HResultToStatusTest, ResultsWithoutErrorInfoAreRecordedWithTheStatusText)
{
    const struct {
        HRESULT hr;
        ViStatus status;
        std::string text;
    } cases[] = {
        {static_cast<HRESULT>(0x00042001), static_cast<ViStatus>(0x3FFA2001), "Over Range"},
        {static_cast<HRESULT>(0x00044001), static_cast<ViStatus>(0x3FFA4001), "No Secondary Reading Function Selected"},
        {static_cast<HRESULT>(0x00044003), static_cast<ViStatus>(0x3FFA4003), ""},
        {static_cast<HRESULT>(0x80047060), static_cast<ViStatus>(0xBFFA0060), "Unknown resource."},
        {E_NOTIMPL, static_cast<ViStatus>(0x80000000), "Unexpected result E_NOTIMPL (0x80004001) from the driver."},
        {S_FALSE, static_cast<ViStatus>(0x80000000), "Unexpected result 0x00000001 from the driver."},
    };
    for (const auto& c : cases) {
        // Seeded again for each case. The case with an empty text passes only if the conversion
        // really replaced "earlier" and code 7.
        IviSession_SetError(vi, 7, "earlier");
        EXPECT_EQ(HResultToStatus(vi, c.hr), c.status) << std::hex << c.hr;
        const auto error = Read(vi);
        EXPECT_EQ(error.code, c.status) << std::hex << c.hr;
        EXPECT_EQ(error.text, c.text) << std::hex << c.hr;
    }
}

TEST_F(HResultToStatusTest, NullOrClosedSessionRecordsOnTheThread)
{
    LeaveErrorInfo(u"Dorvex: Unknown resource.\r\n");
    EXPECT_EQ(HResultToStatus(VI_NULL, static_cast<HRESULT>(0x80047060)), static_cast<ViStatus>(0xBFFA0060));
    EXPECT_EQ(Read(VI_NULL).text, "Dorvex: Unknown resource.\r\n");

    // A call whose session was closed under it keeps its text where the caller can still ask for it.
    ViSession closed = VI_NULL;
    ASSERT_EQ(IviSession_New(&closed), VI_SUCCESS);
    ASSERT_EQ(IviSession_Dispose(closed), VI_SUCCESS);
    LeaveErrorInfo(u"Timeout expired before the read completed.");
    EXPECT_EQ(HResultToStatus(closed, static_cast<HRESULT>(0x80047060)), static_cast<ViStatus>(0xBFFA0060));
    // The closed handle can no longer be read, so the text is looked up under VI_NULL. Its code
    // and text differ from the result's standard message, which shows that the description left on
    // the thread won.
    const Recorded onThread = Read(VI_NULL);
    EXPECT_EQ(onThread.code, static_cast<ViStatus>(0xBFFA0060));
    EXPECT_EQ(onThread.text, "Timeout expired before the read completed.");
}

TEST_F(HResultToStatusTest, SetSessionErrorReturnsTheStatusItWasGiven)
{
    EXPECT_EQ(SetSessionError(vi, static_cast<ViStatus>(0xBFFA0058), "Parameter Reading is VI_NULL."),
              static_cast<ViStatus>(0xBFFA0058));
    EXPECT_EQ(Read(vi).text, "Parameter Reading is VI_NULL.");
    // This checks the returned status alone; the recorded text is not read back, and TearDown
    // clears the thread's error.
    EXPECT_EQ(SetSessionError(0xFFFFFFF0u, 5, "on the thread"), 5);
}

} // namespace
