// Fixtures of CVisaComSession tests: the session's services, a session opened on a FakeVisaSession through a
// FakeResourceManager registered under the standard class, and a session opened on the simulated meter.
// (Header only; test targets that include it link fake_visacom, fake_lowlevelio, dorvex_io_visacom and, for the
// simulator, dorvex_sim_lib.)
#pragma once

#include <gtest/gtest.h>

#include <comlib/comlib.h>

#include "FakeIoSession.h" // FakePoller
#include "FakeVisaCom.h"
#include "RecordingErrorReporter.h"
#include "fakes/driver/ErrorInfoProbe.h"
#include "fakes/visacom/NoEnumFormatter.h"
#include "io/visacom/VisaComSession.h"

// The description the last failure left on the thread, taken off it (empty when none).
inline std::string ThreadErrorDescription()
{
    return ErrorInfoProbe::Take().description;
}

class VisaComSessionFixture : public ::testing::Test {
protected:
    VisaComSessionFixture()
        : visa(new FakeVisaSession),
          held(static_cast<IMessage*>(visa)),
          rm(new FakeResourceManager),
          heldRm(static_cast<IResourceManager*>(rm)),
          registration(CLSID_ResourceManager, ScopedClassRegistration::Serving(heldRm))
    {
        rm->session = static_cast<IMessage*>(visa);
    }
    HRESULT Open(const std::string& resource = "TCPIP0::127.0.0.1::5025::SOCKET")
    {
        return session.Initialize(resource, &poller, &reporter, &formatter);
    }

    FakeVisaSession* visa;
    CComPtr<IMessage> held;
    FakeResourceManager* rm;
    CComPtr<IResourceManager> heldRm;
    ScopedClassRegistration registration;
    FakePoller poller;
    RecordingErrorReporter reporter;
    NoEnumFormatter formatter;
    CVisaComSession session;
};

// A session whose resource offers every optional interface (registers, shared memory, asynchronous messages).
class VisaComRegisterSessionFixture : public VisaComSessionFixture {
protected:
    void SetUp() override
    {
        visa->offerRegister = true;
        visa->offerSharedRegister = true;
        visa->offerAsyncMessage = true;
        ASSERT_EQ(S_OK, Open());
        visa->calls.clear();
    }
};
