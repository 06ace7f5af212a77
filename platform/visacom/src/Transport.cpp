/*
 * Moves bytes over one owned descriptor, using the raw reads and writes of the derived class and
 * poll() for the waiting. ReadSome and TakeArrived hand each raw result to TakeRead, which
 * classifies it by errno, so nothing may disturb errno in between. The flag m_flowing links the
 * two directions: received bytes set it, and WriteAll clears it so that the read after a command
 * waits first.
 */
#include "Transport.h"

#include <visacom/VisaComTypes.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <poll.h>
#include <unistd.h>

VisaDeadline VisaDeadlineAfter(LONG timeoutMs)
{
    // Zero is a real limit: the deadline is already reached, so a wait polls once without
    // blocking.
    if (timeoutMs < 0)
        return std::nullopt;
    return std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
}

std::string VisaErrnoText(int err)
{
    char buffer[256];
    // The GNU form returns the text, which need not lie in the buffer, so the returned pointer is
    // what counts.
    const char* text = strerror_r(err, buffer, sizeof buffer);
    return text ? std::string(text) : std::string("error ") + std::to_string(err);
}

CVisaTransport::~CVisaTransport()
{
    // Derived destructors run before this one and still find the descriptor open, which the serial
    // transport needs to release its lock.
    if (m_fd >= 0)
        ::close(m_fd);
}

HRESULT CVisaTransport::SetBaudRate(LONG, std::string& error)
{
    error = "The baud rate applies to serial resources only.";
    return VISA_E_NSUP_ATTR;
}

HRESULT CVisaTransport::GetBaudRate(LONG&)
{
    return VISA_E_NSUP_ATTR;
}

HRESULT CVisaTransport::Wait(short events, const VisaDeadline& deadline, std::string& error)
{
    for (;;) {
        int waitMs = -1;
        if (deadline) {
            // Rounded up so that a remainder of 0.4 ms polls for 1 ms instead of spinning with 0.
            auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - std::chrono::steady_clock::now());
            waitMs = left.count() <= 0 ? 0 : static_cast<int>(std::min<long long>(left.count(), INT_MAX));
        }
        pollfd p{m_fd, events, 0};
        int n = ::poll(&p, 1, waitMs);
        if (n > 0)
            return S_OK; // readable, writable, hung up or in error: the transfer itself tells which
        // poll() takes at most INT_MAX ms, so a longer deadline is waited out in several rounds.
        if (n == 0) {
            if (deadline && std::chrono::steady_clock::now() < *deadline)
                continue;
            return VISA_E_TMO;
        }
        if (errno == EINTR)
            continue;
        error = "Waiting for the instrument failed: " + VisaErrnoText(errno) + ".";
        return VISA_E_IO;
    }
}

HRESULT CVisaTransport::ReadSome(char* data, size_t max, const VisaDeadline& deadline, size_t& got, std::string& error)
{
    got = 0;
    // While a reply flows, its bytes are taken at once and the wait is only for a read that would block. Right
    // after a command the reply has yet to come: the wait goes first, which spares the read that finds nothing.
    bool wait = !EmptyReadWouldBlock() || !m_flowing;
    for (;;) {
        if (wait) {
            HRESULT hr = Wait(POLLIN, deadline, error);
            if (FAILED(hr))
                return hr;
        }
        wait = true;
        const HRESULT hr = TakeRead(RawRead(data, max), got, error);
        if (hr != E_PENDING)
            return hr;
        // Nothing there: the next read waits first, and a read that may not wait ends here.
        if (!m_flowing && deadline && std::chrono::steady_clock::now() >= *deadline)
            return VISA_E_TMO;
    }
}

HRESULT CVisaTransport::TakeArrived(char* data, size_t max, size_t& got, std::string& error)
{
    got = 0;
    for (;;) {
        const long n = RawRead(data, max);
        // Must come before TakeRead, which would report 0 bytes as the end of the stream.
        if (n == 0 && !EmptyReadWouldBlock())
            return S_OK; // a line with nothing on it
        const HRESULT hr = TakeRead(n, got, error);
        if (hr != E_PENDING)
            return hr;
        // E_PENDING covers two cases: an interrupted read is tried again, while an empty line ends
        // the call with got at 0.
        if (errno != EINTR)
            return S_OK;
    }
}

HRESULT CVisaTransport::TakeRead(long n, size_t& got, std::string& error)
{
    if (n > 0) {
        got = static_cast<size_t>(n);
        m_flowing = true;
        return S_OK;
    }
    if (n == 0)
        return S_FALSE;
    const int err = errno;
    if (err == EAGAIN || err == EWOULDBLOCK) {
        m_flowing = false;
        return E_PENDING;
    }
    // An interruption says nothing about the input, so m_flowing keeps its value.
    if (err == EINTR)
        return E_PENDING;
    error = "Reading from the instrument failed: " + VisaErrnoText(err) + ".";
    return (err == ECONNRESET || err == EPIPE || err == ENOTCONN || err == EIO) ? VISA_E_CONN_LOST : VISA_E_IO;
}

HRESULT CVisaTransport::WriteAll(const char* data, size_t count, const VisaDeadline& deadline, size_t& written,
                                 std::string& error)
{
    written = 0;
    m_flowing = false;
    while (written < count) {
        long n = RawWrite(data + written, count - written);
        if (n > 0) {
            // A partial write is normal: if 4 of 10 bytes went out, the next round offers the 6
            // from offset 4.
            written += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            error = "Writing to the instrument failed: " + VisaErrnoText(errno) + ".";
            return (errno == ECONNRESET || errno == EPIPE || errno == ENOTCONN) ? VISA_E_CONN_LOST : VISA_E_IO;
        }
        // The deadline is checked only here, so data the descriptor accepts at once goes out even
        // after it has passed. On a time-out `written` keeps the count already sent.
        HRESULT hr = Wait(POLLOUT, deadline, error);
        if (FAILED(hr))
            return hr;
    }
    return S_OK;
}
