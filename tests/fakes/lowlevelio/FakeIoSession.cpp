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
    timeoutChanges.push_back(milliseconds);
    io.sessionTimeout = milliseconds;
    return S_OK;
}

HRESULT FakeIoSession::GetTimeout(LONG* milliseconds)
{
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
    return io.SetTerminationCharacterEnabled(enabled);
}
HRESULT FakeIoSession::GetTerminationCharacterEnabled(bool* enabled)
{
    return io.GetTerminationCharacterEnabled(enabled);
}
HRESULT FakeIoSession::Lock(int, LONG, const std::string& requestedKey, std::string& accessKey)
{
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
HRESULT FakeIoSession::LowLevelReadNoPoll(SAFEARRAY** data, int count, LONG timeout)
{
    return io.LowLevelReadNoPoll(data, count, timeout);
}
HRESULT FakeIoSession::LowLevelReadNoPoll(char* data, int count, int* actual, LONG timeout)
{
    return io.LowLevelReadNoPoll(data, count, actual, timeout);
}
HRESULT FakeIoSession::LowLevelReadStringNoPoll(BSTR* text, int count, LONG timeout)
{
    return io.LowLevelReadStringNoPoll(text, count, timeout);
}
HRESULT FakeIoSession::LowLevelReadStringNoPoll(std::string& text, int count, LONG timeout)
{
    return io.LowLevelReadStringNoPoll(text, count, timeout);
}
HRESULT FakeIoSession::LowLevelWriteNoPoll(SAFEARRAY* data, int count, int* written, LONG timeout)
{
    return io.LowLevelWriteNoPoll(data, count, written, timeout);
}
HRESULT FakeIoSession::LowLevelWriteNoPoll(const char* data, int count, int* written, LONG timeout)
{
    return io.LowLevelWriteNoPoll(data, count, written, timeout);
}
HRESULT FakeIoSession::LowLevelWriteStringNoPoll(BSTR text, int* written, LONG timeout)
{
    return io.LowLevelWriteStringNoPoll(text, written, timeout);
}
HRESULT FakeIoSession::LowLevelWriteStringNoPoll(const std::string& text, int* written, LONG timeout)
{
    return io.LowLevelWriteStringNoPoll(text, written, timeout);
}
