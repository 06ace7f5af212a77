#pragma once

#include <span>
#include <string>

#include <comrt/com.h>

// Raw message transfers of the instrument channel and two of its flags: the back end of
// the session buffer. The NoPoll transfers go straight to the channel; the plain forms
// poll the instrument's status after every success.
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
    virtual HRESULT LowLevelReadNoPoll(SAFEARRAY** data, int count, LONG timeout) = 0;
    virtual HRESULT LowLevelReadNoPoll(char* data, int count, int* actual, LONG timeout) = 0;

    virtual HRESULT LowLevelReadString(BSTR* text, int count, LONG timeout) = 0;
    virtual HRESULT LowLevelReadString(std::string& text, int count, LONG timeout) = 0;
    virtual HRESULT LowLevelReadStringNoPoll(BSTR* text, int count, LONG timeout) = 0;
    virtual HRESULT LowLevelReadStringNoPoll(std::string& text, int count, LONG timeout) = 0;

    virtual HRESULT LowLevelWrite(SAFEARRAY* data, int count, int* written, LONG timeout) = 0;
    virtual HRESULT LowLevelWrite(const char* data, int count, int* written, LONG timeout) = 0;
    virtual HRESULT LowLevelWriteNoPoll(SAFEARRAY* data, int count, int* written, LONG timeout) = 0;
    virtual HRESULT LowLevelWriteNoPoll(const char* data, int count, int* written, LONG timeout) = 0;

    virtual HRESULT LowLevelWriteString(BSTR text, int* written, LONG timeout) = 0;
    virtual HRESULT LowLevelWriteString(const std::string& text, int* written, LONG timeout) = 0;
    virtual HRESULT LowLevelWriteStringNoPoll(BSTR text, int* written, LONG timeout) = 0;
    virtual HRESULT LowLevelWriteStringNoPoll(const std::string& text, int* written, LONG timeout) = 0;

    // Drops every byte that has arrived and not been read, and the rest of a message that it cuts, as it comes;
    // *dropped says whether there was any besides blanks and line ends. When head is given, it receives the first
    // bytes dropped, up to its size, even when the drop then finds the connection gone: taken in the same step, so
    // that nothing can arrive between a look and the drop and go unseen.
    virtual HRESULT DropArrivedInput(bool* dropped, std::span<char> head, int* headCount) = 0;
    // Input besides blanks and line ends stands behind what was read: what the channel has received already, and on
    // a line whose bytes come one by one (serial) what comes within a few characters' time.
    virtual bool InputBehind() = 0;
    // The status says the connection is gone: no later transfer can succeed.
    virtual bool ConnectionLost(HRESULT status) const = 0;
    // The status is the channel's time-out.
    virtual bool TimedOut(HRESULT status) const = 0;
    // Bytes the line carries each second, each way (a serial line's baud rate over ten bits); 0 when the line is
    // fast enough that a few hundred bytes take no noticeable time (a network connection).
    virtual long LineBytesPerSecond() { return 0; }

protected:
    ~ILowLevelIo() = default;
};
