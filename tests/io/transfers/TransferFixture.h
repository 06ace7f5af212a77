#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include <comrt/com.h>

#include "fakes/lowlevelio/FakeIoSession.h"
#include "fakes/lowlevelio/RecordingErrorReporter.h"

// A connected session over the scripted channel. Polls answer kPollResult, so that a test sees
// whether the poll's result replaced the operation's own status.
class Transfers : public ::testing::Test {
protected:
    static constexpr HRESULT kPollResult = static_cast<HRESULT>(0x80040BADL);
    static constexpr HRESULT kNotConnected = static_cast<HRESULT>(0x8004701DL);
    static constexpr HRESULT kReported = RecordingErrorReporter::kStatus;

    void SetUp() override
    {
        // No format used here names an enumeration, so any non-null formatter will do.
        ASSERT_EQ(S_OK, session.Initialize("TCPIP::fake::SOCKET", &poller, &reporter,
                                           reinterpret_cast<IEnumFormatter*>(0x1)));
        poller.result = kPollResult;
    }

    // The message, the whole text and the extra text of the last report. A current-method report names
    // RecordingErrorReporter::kMethod.
    ULONG LastMessage() const { return reporter.Last().messageId; }
    std::string LastText() const { return reporter.Last().text; }
    std::string LastExtra() const { return reporter.Last().extra; }

    // What reading the rest of the current reply gives (the reply must have ended).
    std::string Rest()
    {
        std::string rest;
        EXPECT_EQ(S_OK, session.ReadStringNoPoll(rest, -2));
        return rest;
    }

    FakeIoSession session;
    FakePoller poller;
    RecordingErrorReporter reporter;
};

// The i-th value of a test list: distinct, of both signs, exact in binary and in 13 digits.
inline double ListValue(int i)
{
    return (i % 2 == 0 ? 1.0 : -1.0) * (i + 0.25);
}

// n values as a meter sends a long list: "+1.234500000000E+03,...", ended by terminator.
inline std::string ListText(int n, const std::string& terminator = "\n")
{
    std::string text;
    char number[32];
    for (int i = 0; i < n; ++i) {
        std::snprintf(number, sizeof number, "%+.12E", ListValue(i));
        text += (i > 0 ? "," : "") + std::string(number);
    }
    return text + terminator;
}
