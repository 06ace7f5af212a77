#pragma once

#include <span>

#include <comrt/com.h>

// The line to the meter as the exchange alone sees it: it moves bytes and tells what has arrived, nothing else. The
// session hands it to its exchange and to nobody else, so no code reaches the meter past the exchange.
//
// Read status: IO_S_MORE_DATA (0x00040102) when the count was reached before the message ended; any other success
// means the message ended (END or the termination character). A read that fails still tells in *actual how many
// bytes it received: they are gone. A timeout of -1 or more bounds the one transfer; -2 keeps the session's.
class IExchangeChannel {
public:
    virtual HRESULT LowLevelReadNoPoll(char* data, int count, int* actual, LONG timeout) = 0;
    virtual HRESULT LowLevelWriteNoPoll(const char* data, int count, int* written, LONG timeout) = 0;
    // Drops every byte that has arrived and not been read; *dropped says whether there was any besides blanks and
    // line ends. When head is given, it receives the first bytes dropped, up to its size, even when the drop then
    // finds the connection gone: taken in the same step, so that nothing can arrive between a look and the drop and
    // go unseen.
    virtual HRESULT DropArrivedInput(bool* dropped, std::span<char> head, int* headCount) = 0;
    // Input besides blanks and line ends has arrived and is not read: what the channel has received already, and on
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
    ~IExchangeChannel() = default;
};
