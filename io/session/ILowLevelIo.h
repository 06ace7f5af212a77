#pragma once

#include <string>

#include <comrt/com.h>

// The session's settings of the message channel that its buffer changes around a transfer, and the raw transfers
// past the buffer, which go through the exchange like every other and poll the instrument's status after a success.
//
// Read status: IO_S_MORE_DATA (0x00040102) when the count was reached before the message
// ended; any other success means the message ended (END or the termination character).
// A timeout of -1 or more replaces the session time-out for the one call; -2 keeps it.
class ILowLevelIo {
public:
    virtual HRESULT SetTerminationCharacterEnabled(bool enabled) = 0;
    virtual HRESULT GetTerminationCharacterEnabled(bool* enabled) = 0;
    virtual HRESULT SetSendEndEnabled(bool enabled) = 0;
    virtual HRESULT GetSendEndEnabled(bool* enabled) = 0;

    virtual HRESULT LowLevelRead(SAFEARRAY** data, int count, LONG timeout) = 0;
    virtual HRESULT LowLevelRead(char* data, int count, int* actual, LONG timeout) = 0;
    virtual HRESULT LowLevelReadString(BSTR* text, int count, LONG timeout) = 0;
    virtual HRESULT LowLevelReadString(std::string& text, int count, LONG timeout) = 0;

    virtual HRESULT LowLevelWrite(SAFEARRAY* data, int count, int* written, LONG timeout) = 0;
    virtual HRESULT LowLevelWrite(const char* data, int count, int* written, LONG timeout) = 0;
    virtual HRESULT LowLevelWriteString(BSTR text, int* written, LONG timeout) = 0;
    virtual HRESULT LowLevelWriteString(const std::string& text, int* written, LONG timeout) = 0;

protected:
    ~ILowLevelIo() = default;
};
