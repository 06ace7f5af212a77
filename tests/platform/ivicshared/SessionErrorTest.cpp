#include "SessionFixture.h"

#include <cstring>
#include <string>
#include <thread>

namespace {

struct RecordedError {
    ViStatus code;
    std::string text;
};

RecordedError Read(ViSession vi)
{
    ViStatus code = 12345;
    ViChar text[128];
    EXPECT_EQ(IviSession_GetError(vi, sizeof text, &code, text), VI_SUCCESS);
    return {code, text};
}

TEST_F(SessionTest, ErrorIsRecordedPerSessionUntilCleared)
{
    ViSession other = VI_NULL;
    ASSERT_EQ(IviSession_New(&other), VI_SUCCESS);
    ASSERT_EQ(IviSession_SetError(vi, IVI_ERROR_CANNOT_RECOVER, "first"), VI_SUCCESS);
    ASSERT_EQ(IviSession_SetError(vi, IVI_WARN_NSUP_RESET, "second"), VI_SUCCESS); // the last one counts
    ASSERT_EQ(IviSession_SetError(other, IVI_ERROR_NULL_POINTER, "other"), VI_SUCCESS);

    ASSERT_EQ(IviSession_ClearError(other), VI_SUCCESS);
    const auto cleared = Read(other);
    EXPECT_EQ(cleared.code, VI_SUCCESS);
    EXPECT_EQ(cleared.text, "");

    const auto kept = Read(vi);
    EXPECT_EQ(kept.code, IVI_WARN_NSUP_RESET);
    EXPECT_EQ(kept.text, "second");
    IviSession_Dispose(other);
}

TEST_F(SessionTest, NullDescriptionRecordsAnEmptyText)
{
    ASSERT_EQ(IviSession_SetError(vi, IVI_ERROR_CANNOT_RECOVER, nullptr), VI_SUCCESS);
    const auto error = Read(vi);
    EXPECT_EQ(error.code, IVI_ERROR_CANNOT_RECOVER);
    EXPECT_EQ(error.text, "");
}

// The description buffer follows the string-output rule; the record survives until its whole text has gone out.
TEST_F(SessionTest, GetErrorFollowsTheBufferRule)
{
    struct Case {
        ViInt32 size;
        bool nullBuffer;
        ViStatus status;
        const char* copied; // null: buffer untouched
        bool cleared;
    };
    const Case cases[] = {
        {11, false, VI_SUCCESS, "0123456789", true},
        {64, false, VI_SUCCESS, "0123456789", true},
        {-1, false, VI_SUCCESS, "0123456789", true},
        {10, false, 11, "012345678", false},
        {1, false, 11, "", false},
        {0, false, 11, nullptr, false},
        {64, true, 11, nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "size " << c.size << (c.nullBuffer ? " null buffer" : ""));
        ASSERT_EQ(IviSession_SetError(vi, IVI_ERROR_READING_FILE, "0123456789"), VI_SUCCESS);
        ViChar buffer[64];
        std::memset(buffer, '#', sizeof buffer);
        ViStatus code = 0;
        EXPECT_EQ(IviSession_GetError(vi, c.size, &code, c.nullBuffer ? nullptr : buffer), c.status);
        EXPECT_EQ(code, IVI_ERROR_READING_FILE);
        if (c.copied)
            EXPECT_STREQ(buffer, c.copied);
        else
            EXPECT_EQ(buffer[0], '#');
        EXPECT_EQ(Read(vi).code, c.cleared ? VI_SUCCESS : IVI_ERROR_READING_FILE);
    }
}

TEST_F(SessionTest, GetErrorAcceptsANullCodePointer)
{
    IviSession_SetError(vi, IVI_ERROR_READING_FILE, "abc");
    ViChar text[8];
    EXPECT_EQ(IviSession_GetError(vi, sizeof text, nullptr, text), VI_SUCCESS);
    EXPECT_STREQ(text, "abc");
}

TEST(SessionErrors, ErrorWithoutSessionBelongsToTheCallingThread)
{
    ASSERT_EQ(IviSession_SetError(VI_NULL, IVI_ERROR_RESOURCE_UNKNOWN, "no such meter"), VI_SUCCESS);
    std::thread([] {
        EXPECT_EQ(Read(VI_NULL).code, VI_SUCCESS);
        IviSession_SetError(VI_NULL, IVI_ERROR_CANNOT_RECOVER, "elsewhere");
    }).join();

    const auto error = Read(VI_NULL);
    EXPECT_EQ(error.code, IVI_ERROR_RESOURCE_UNKNOWN);
    EXPECT_EQ(error.text, "no such meter");
    EXPECT_EQ(Read(VI_NULL).code, VI_SUCCESS) << "delivered error should be cleared";

    IviSession_SetError(VI_NULL, IVI_ERROR_RESOURCE_UNKNOWN, "again");
    EXPECT_EQ(IviSession_ClearError(VI_NULL), VI_SUCCESS);
    EXPECT_EQ(Read(VI_NULL).code, VI_SUCCESS);
}

TEST(SessionErrors, DisposedSessionTakesItsErrorAlong)
{
    ViSession vi = VI_NULL;
    ASSERT_EQ(IviSession_New(&vi), VI_SUCCESS);
    IviSession_SetError(vi, IVI_ERROR_CANNOT_RECOVER, "gone with the session");
    ASSERT_EQ(IviSession_Dispose(vi), VI_SUCCESS);
    EXPECT_EQ(Read(VI_NULL).code, VI_SUCCESS);
    ViStatus code = 0;
    ViChar text[8];
    EXPECT_EQ(IviSession_GetError(vi, sizeof text, &code, text), IVI_ERROR_INVALID_SESSION_HANDLE);
}

} // namespace
