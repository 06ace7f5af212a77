/*
 * Checks CopyBstrToBuffer by table: a string that fits returns 0, otherwise the call returns the
 * size needed including the NUL and writes as much as the buffer holds. A second test covers
 * conversion to narrow characters.
 */
#include "c_api/status/StringOutput.h"

#include <comlib/comlib.h>

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct Case {
    const char* value; // null: a null BSTR
    // With size 10 the ten-character string is cut to nine plus the NUL and 11 is returned. A
    // negative size lifts the limit, so the caller vouches for the space.
    ViInt32 size;
    bool nullBuffer;
    ViStatus status;
    const char* written; // null: the buffer stays untouched
};

const Case kCases[] = {
    {"0123456789", 11, false, 0, "0123456789"},
    {"0123456789", 40, false, 0, "0123456789"},
    {"0123456789", 10, false, 11, "012345678"},
    {"0123456789", 1, false, 11, ""},
    {"0123456789", 0, false, 11, nullptr},
    {"0123456789", 40, true, 11, nullptr},
    {"0123456789", 0, true, 11, nullptr},
    {"0123456789", -1, false, 0, "0123456789"},
    {"", 1, false, 0, ""},
    {"", 0, false, 1, nullptr},
    {nullptr, 5, false, 0, ""},
    {nullptr, 0, false, 1, nullptr},
};

TEST(CopyBstrToBuffer, FollowsTheStringOutputRule)
{
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << (c.value ? c.value : "(null)") << " size " << c.size
                                        << (c.nullBuffer ? " null buffer" : ""));
        CComBSTR value(c.value);
        char buffer[48];
        std::memset(buffer, '#', sizeof buffer);
        EXPECT_EQ(CopyBstrToBuffer(value, c.nullBuffer ? nullptr : buffer, c.size), c.status);
        if (c.written) {
            EXPECT_STREQ(buffer, c.written);
            // The byte after the NUL must keep its fill; for the ten-character string that is
            // index 11 of 48.
            EXPECT_EQ(buffer[std::strlen(c.written) + 1], '#') << "wrote past the terminating NUL";
        } else {
            EXPECT_EQ(buffer[0], '#');
        }
    }
}

TEST(CopyBstrToBuffer, ConvertsToTheNarrowCodePage)
{
    // U+00B5 has a one-byte form, 0xB5, while U+2126 has none and becomes '?'.
    CComBSTR value(u"\u00b5V \u2126");
    char buffer[16];
    EXPECT_EQ(CopyBstrToBuffer(value, buffer, sizeof buffer), VI_SUCCESS);
    EXPECT_STREQ(buffer, "\xb5V ?");
}

} // namespace
