// A byte stream to the instrument over one file descriptor: reads and writes bounded by a deadline. Sockets and
// serial devices differ in how they are opened, how bytes move, how a read waits and what "discard input" means.
#pragma once

#include <comrt/types.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

struct CVisaResource;

// The end of an operation; empty: no time limit.
using VisaDeadline = std::optional<std::chrono::steady_clock::time_point>;
// timeoutMs < 0 never expires (VISA_TMO_INFINITE).
VisaDeadline VisaDeadlineAfter(LONG timeoutMs);

class CVisaTransport {
public:
    explicit CVisaTransport(int fd) : m_fd(fd) {}
    virtual ~CVisaTransport();
    CVisaTransport(const CVisaTransport&) = delete;
    CVisaTransport& operator=(const CVisaTransport&) = delete;

    // Takes what has arrived (at most max bytes), waiting for input until the deadline when there is none.
    // S_OK with got > 0; S_FALSE at the end of the stream (the peer closed it); VISA_E_TMO; VISA_E_IO or
    // VISA_E_CONN_LOST with `error` set.
    // This form waits with poll() before a read that would block.
    virtual HRESULT ReadSome(char* data, size_t max, const VisaDeadline& deadline, size_t& got, std::string& error);
    // Sends everything or fails; `written` counts what went out.
    HRESULT WriteAll(const char* data, size_t count, const VisaDeadline& deadline, size_t& written, std::string& error);
    // Drops input that has arrived but not been read.
    virtual void DiscardInput() = 0;
    // The peer has closed its end, told without reading what it sent before; false where the line cannot tell.
    virtual bool PeerClosed() { return false; }
    // Takes what has arrived (at most max bytes) without waiting: S_OK with got >= 0 (0: nothing there); S_FALSE at
    // the end of the stream; VISA_E_IO or VISA_E_CONN_LOST with `error` set.
    HRESULT TakeArrived(char* data, size_t max, size_t& got, std::string& error);
    // Serial line speed; VISA_E_NSUP_ATTR where it has no meaning.
    virtual HRESULT SetBaudRate(LONG baud, std::string& error);
    virtual HRESULT GetBaudRate(LONG& baud);

protected:
    // A read that finds nothing says so with EAGAIN, so that it may run before any wait; where it returns 0 bytes
    // instead (a serial line without VMIN), 0 only means the end after a wait found input.
    virtual bool EmptyReadWouldBlock() const { return true; }
    virtual long RawRead(char* data, size_t max) = 0;
    virtual long RawWrite(const char* data, size_t count) = 0;
    int Fd() const { return m_fd; }
    // What one raw read that returned n means: S_OK with `got` set (the reply flows), S_FALSE at the end of the
    // stream, E_PENDING when it found nothing (the reply no longer flows) or was interrupted, for the caller to wait
    // or retry, or the failure with its text.
    HRESULT TakeRead(long n, size_t& got, std::string& error);

    bool m_flowing = false; // the last read got bytes and no command went out since

private:
    // Waits for the events; false on time-out.
    HRESULT Wait(short events, const VisaDeadline& deadline, std::string& error);
    int m_fd;
};

// Connects to host:port within the time-out (non-blocking connect), with TCP_NODELAY.
HRESULT VisaOpenSocket(const CVisaResource& resource, LONG timeoutMs, std::unique_ptr<CVisaTransport>& out,
                       std::string& error);
// Opens the serial device of the board (see VisaSerialDevicePath): raw mode, 9600 baud, 8 data bits, no parity,
// 1 stop bit, no flow control. Only character devices that are terminals are opened.
HRESULT VisaOpenSerial(const CVisaResource& resource, std::unique_ptr<CVisaTransport>& out, std::string& error);
// VISACOM_ASRL<board> when set (an absolute path), otherwise /dev/ttyS<board-1>. Empty when there is none.
std::string VisaSerialDevicePath(int board, std::string& error);

// strerror_r, thread-safe.
std::string VisaErrnoText(int err);
