#pragma once

#include <string>
#include <vector>

#include "contracts/IInstrErrorPoller.h"
#include "io/session/IoSession.h"

#include "FakeLowLevelIo.h"

// Counts polls and answers with a scripted status.
class FakePoller : public IInstrErrorPoller {
public:
    HRESULT CheckInstrumentStatus() override
    {
        ++polls;
        return result;
    }
    int polls = 0;
    HRESULT result = S_OK;
    virtual ~FakePoller() = default;
};

// A complete session: CIoSession over a FakeLowLevelIo channel (`io`), with the VISA-level
// operations kept in plain fields. The session time-out lives in io.sessionTimeout so that
// every transfer records the time-out in force.
class FakeIoSession : public CIoSession {
public:
    FakeLowLevelIo io;
    HRESULT getTimeoutFailure = S_OK;
    std::vector<LONG> timeoutChanges; // every SetTimeout value, in order
    BYTE termChar = '\n';
    using CIoSession::SetAreaAllocator; // for allocation failures

    HRESULT ReadStatusByte(short* statusByte) override;
    HRESULT Clear() override;
    HRESULT SetTimeout(LONG milliseconds) override;
    HRESULT GetTimeout(LONG* milliseconds) override;
    HRESULT SetTerminationCharacter(BYTE character) override;
    HRESULT GetTerminationCharacter(BYTE* character) override;
    HRESULT SetTerminationCharacterEnabled(bool enabled) override;
    HRESULT GetTerminationCharacterEnabled(bool* enabled) override;
    HRESULT Lock(int accessMode, LONG timeout, const std::string& requestedKey, std::string& accessKey) override;
    HRESULT Unlock() override;

    HRESULT SetSendEndEnabled(bool enabled) override;
    HRESULT GetSendEndEnabled(bool* enabled) override;

private:
    IExchangeChannel* Channel() override { return &io; }
};
