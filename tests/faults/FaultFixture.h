#pragma once
// A VISA-COM session on the simulated meter, with a short time-out, and the checks that every
// fault test shares: the call came back within the time-out, and no descriptor was left open.

#include "contracts/IEnumFormatter.h"
#include "fakes/lowlevelio/FakeIoSession.h"
#include "fakes/lowlevelio/RecordingErrorReporter.h"
#include "io/visacom/VisaComSession.h"
#include "sim/Simulator.h"

#include <comlib/comlib.h>
#include <comrt/com.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <iterator>
#include <string>

// Short enough for a quick suite, long enough that a loaded machine does not miss a reply.
inline constexpr LONG kFaultTimeoutMs = 1000;

#define EXPECT_FAILED(expression) EXPECT_TRUE(FAILED(expression))

class Stopwatch {
public:
    std::chrono::milliseconds Elapsed() const
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_start);
    }

private:
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
};

// One wait of the time-out at most (two would mean the fault was waited for twice).
inline void ExpectWithinTimeout(const Stopwatch& watch, LONG timeoutMs = kFaultTimeoutMs)
{
    EXPECT_LT(watch.Elapsed().count(), timeoutMs * 19 / 10);
}

inline int OpenDescriptors()
{
    return static_cast<int>(
        std::distance(std::filesystem::directory_iterator("/proc/self/fd"), std::filesystem::directory_iterator()));
}

inline std::string ThreadErrorText()
{
    CComPtr<IErrorInfo> info;
    if (GetErrorInfo(0, &info) != S_OK || !info)
        return {};
    CComBSTR text;
    info->GetDescription(&text);
    return NarrowFromBstr(text);
}

class NoEnumTexts : public IEnumFormatter {
public:
    HRESULT FormatEnum(const std::string&, LONG, std::string&) override { return E_NOTIMPL; }
    HRESULT ParseEnum(const std::string&, const std::string&, LONG&) override { return E_NOTIMPL; }
    LONG GetEnumMaxLength(const std::string&) override { return 0; }
    virtual ~NoEnumTexts() = default;
};

class FaultFixture : public ::testing::Test {
public:
    // What a session needs around it; opened with the fault time-out.
    struct Parts {
        FakePoller poller;
        RecordingErrorReporter reporter;
        NoEnumTexts formatter;
        CVisaComSession session;

        // Set up as the driver sets up its session for the meter: replies end with "\r\n".
        HRESULT Open(const std::string& resource)
        {
            HRESULT hr = session.Initialize(resource, &poller, &reporter, &formatter);
            if (FAILED(hr))
                return hr;
            session.SetReadTerminator("\r\n");
            return session.SetTimeout(kFaultTimeoutMs);
        }
    };

protected:
    FaultFixture() { sim.Start(); }

    HRESULT OpenOn(const std::string& resource) { return parts.Open(resource); }

    dorvex::sim::Simulator sim;
    Parts parts;
    FakePoller& poller = parts.poller;
    CVisaComSession& session = parts.session;
};
