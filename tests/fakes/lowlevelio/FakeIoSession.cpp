/*
 * Answers the session's operations from memory. The time-out, termination switch and send-end
 * switch live in io, where transfers record them, while the termination character stays in
 * termChar.
 */
#include "FakeIoSession.h"

HRESULT FakeIoSession::ReadStatusByte(short* statusByte)
{
    *statusByte = 0;
    return S_OK;
}
HRESULT FakeIoSession::Clear()
{
    return S_OK;
}

HRESULT FakeIoSession::SetTimeout(LONG milliseconds)
{
    // Every request is listed, even one that repeats the current value.
    timeoutChanges.push_back(milliseconds);
    io.sessionTimeout = milliseconds;
    return S_OK;
}

HRESULT FakeIoSession::GetTimeout(LONG* milliseconds)
{
    // On this failure *milliseconds is left untouched; SetTimeout still works.
    if (FAILED(getTimeoutFailure)) {
        return getTimeoutFailure;
    }
    *milliseconds = io.sessionTimeout;
    return S_OK;
}

HRESULT FakeIoSession::SetTerminationCharacter(BYTE character)
{
    termChar = character;
    return S_OK;
}
HRESULT FakeIoSession::GetTerminationCharacter(BYTE* character)
{
    *character = termChar;
    return S_OK;
}
HRESULT FakeIoSession::SetTerminationCharacterEnabled(bool enabled)
{
    // io keeps the history of changes and the scripted failure for this switch.
    return io.SetTerminationCharacterEnabled(enabled);
}
HRESULT FakeIoSession::GetTerminationCharacterEnabled(bool* enabled)
{
    return io.GetTerminationCharacterEnabled(enabled);
}
HRESULT FakeIoSession::Lock(int, LONG, const std::string& requestedKey, std::string& accessKey)
{
    // The requested key is granted as it is, so an empty request gives an empty key.
    accessKey = requestedKey;
    return S_OK;
}
HRESULT FakeIoSession::Unlock()
{
    return S_OK;
}

HRESULT FakeIoSession::SetSendEndEnabled(bool enabled)
{
    return io.SetSendEndEnabled(enabled);
}
HRESULT FakeIoSession::GetSendEndEnabled(bool* enabled)
{
    return io.GetSendEndEnabled(enabled);
}
