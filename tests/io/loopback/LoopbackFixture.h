/*
 * Gives each test a fresh server and a session already connected to it, and closes the session
 * afterwards.
 */
#pragma once

#include <gtest/gtest.h>

#include <comrt/com.h>

#include "LoopbackServer.h"
#include "fakes/lowlevelio/FakeIoSession.h" // FakePoller
#include "fakes/lowlevelio/RecordingErrorReporter.h"
#include "fakes/visacom/NoEnumFormatter.h"
#include "io/visacom/VisaComSession.h"

// The VISA-COM session connected to a loopback instrument, under the given time-out.
template <LONG TimeoutMs>
class LoopbackSession : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(S_OK, session.Initialize(server.Resource(), &poller, &reporter, &formatter));
        ASSERT_EQ(S_OK, session.SetTimeout(TimeoutMs));
    }
    void TearDown() override { session.Close(); }

    // Declared before the session, and so destroyed after it: the server and the helpers passed by
    // pointer outlive the session.
    CLoopbackServer server;
    FakePoller poller;
    RecordingErrorReporter reporter;
    NoEnumFormatter formatter;
    CVisaComSession session;
};
