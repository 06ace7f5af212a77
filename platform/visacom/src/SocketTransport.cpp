// TCP transport of TCPIP::host::port::SOCKET resources.
#include "ResourceName.h"
#include "Transport.h"

#include <visacom/VisaComTypes.h>

#include <cerrno>
#include <algorithm>
#include <climits>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

// The socket blocks; a read that must wait does so inside recv() with the time-out set on the socket
// (SO_RCVTIMEO), so that a query costs its send() and one recv(). The option is set again only when the time a
// read may wait changes: the session's time-out, or what is left of it when a reply pauses midway.
// The kernel rounds a long socket time-out up to a coarse timer tick, up to an eighth of it late, so recv() waits
// seven eighths of what is left and the rest is waited again in ever shorter steps: the read ends within a few
// milliseconds of its deadline, and only a read that does time out pays the extra steps.
class CSocketTransport : public CVisaTransport {
public:
    using CVisaTransport::CVisaTransport;

    HRESULT ReadSome(char* data, size_t max, const VisaDeadline& deadline, size_t& got, std::string& error) override
    {
        got = 0;
        for (;;) {
            // What is left of the deadline; kForever without one.
            const auto now = std::chrono::steady_clock::now();
            long left = kForever;
            if (deadline) {
                const auto rest = std::chrono::ceil<std::chrono::milliseconds>(*deadline - now);
                left = static_cast<long>(std::clamp<long long>(rest.count(), 0, LONG_MAX));
            }
            // While a reply flows its bytes are taken without a wait; right after a command, or once a read found
            // nothing, the read waits for what is left.
            const bool wait = !m_flowing && left != 0;
            if (wait && !WaitAtMost(left == kForever ? kForever : std::max(left - left / 8, 1L), error))
                return VISA_E_IO;
            const HRESULT hr = TakeRead(::recv(Fd(), data, max, wait ? 0 : MSG_DONTWAIT), got, error);
            if (hr == S_OK && wait && std::chrono::steady_clock::now() - now >= kSlowReply)
                AckAtOnce();
            if (hr != E_PENDING)
                return hr;
            // The reply paused, or the socket's clock ran out a little before ours: wait for the rest.
            if (!m_flowing && left == 0)
                return VISA_E_TMO;
        }
    }

    void DiscardInput() override
    {
        char sink[4096];
        while (::recv(Fd(), sink, sizeof sink, MSG_DONTWAIT) > 0) {
        }
    }

    bool PeerClosed() override
    {
        pollfd fd{Fd(), POLLRDHUP, 0};
        return ::poll(&fd, 1, 0) > 0 && (fd.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
    }

protected:
    long RawRead(char* data, size_t max) override { return ::recv(Fd(), data, max, MSG_DONTWAIT); }
    long RawWrite(const char* data, size_t count) override
    {
        return ::send(Fd(), data, count, MSG_NOSIGNAL | MSG_DONTWAIT);
    }

private:
    static constexpr long kForever = -1;

    // A reply that kept the read waiting is acknowledged at once, not with the next command. A meter that was busy
    // may have more to send behind it (a second reply, then the next command's), and holds each segment back until
    // its last one is acknowledged (Nagle's rule): acknowledged at once, what follows the reply comes at once, where
    // the drain before the next query finds it, instead of after that query's command, which would leave every
    // later reply one behind. A quick reply costs no extra packet: the next command acknowledges it.
    static constexpr auto kSlowReply = std::chrono::milliseconds(1);
    void AckAtOnce()
    {
        int one = 1;
        ::setsockopt(Fd(), IPPROTO_TCP, TCP_QUICKACK, &one, sizeof one);
    }

    // SO_RCVTIMEO of `ms` (kForever: none), set only when it differs from the socket's.
    bool WaitAtMost(long ms, std::string& error)
    {
        if (ms == m_receiveTimeout)
            return true;
        timeval limit{};
        if (ms != kForever) {
            limit.tv_sec = ms / 1000;
            limit.tv_usec = (ms % 1000) * 1000;
        }
        if (::setsockopt(Fd(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit) != 0) {
            error = "Setting the read time-out failed: " + VisaErrnoText(errno) + ".";
            return false;
        }
        m_receiveTimeout = ms;
        return true;
    }

    long m_receiveTimeout = kForever; // a new socket waits without limit
};

// Connects one address within the deadline. 0 or an errno value (ETIMEDOUT at the deadline).
int ConnectOne(const addrinfo& ai, const VisaDeadline& deadline, int& fdOut)
{
    int fd = ::socket(ai.ai_family, ai.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ai.ai_protocol);
    if (fd < 0)
        return errno;
    int err = 0;
    if (::connect(fd, ai.ai_addr, ai.ai_addrlen) != 0) {
        err = errno;
        while (err == EINPROGRESS || err == EINTR) {
            int waitMs = -1;
            if (deadline) {
                auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - std::chrono::steady_clock::now());
                waitMs = left.count() <= 0 ? 0 : static_cast<int>(std::min<long long>(left.count(), INT_MAX));
            }
            pollfd p{fd, POLLOUT, 0};
            int n = ::poll(&p, 1, waitMs);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                err = n == 0 ? ETIMEDOUT : errno;
                break;
            }
            socklen_t len = sizeof err;
            if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0)
                err = errno;
            break;
        }
    }
    if (err != 0) {
        ::close(fd);
        return err;
    }
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // Connected: from now on reads wait inside recv() (writes still never block).
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        err = errno;
        ::close(fd);
        return err;
    }
    fdOut = fd;
    return 0;
}

} // namespace

HRESULT VisaOpenSocket(const CVisaResource& resource, LONG timeoutMs, std::unique_ptr<CVisaTransport>& out,
                       std::string& error)
{
    const std::string where = resource.host + " port " + std::to_string(resource.port);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* list = nullptr;
    const std::string service = std::to_string(resource.port);
    int rc = ::getaddrinfo(resource.host.c_str(), service.c_str(), &hints, &list);
    if (rc != 0) {
        error = "Cannot resolve host " + resource.host + ": " + gai_strerror(rc) + ".";
        return VISA_E_RSRC_NFOUND;
    }
    const VisaDeadline deadline = VisaDeadlineAfter(timeoutMs);
    int lastErr = ECONNREFUSED;
    for (addrinfo* ai = list; ai; ai = ai->ai_next) {
        int fd = -1;
        lastErr = ConnectOne(*ai, deadline, fd);
        if (lastErr == 0) {
            ::freeaddrinfo(list);
            out = std::make_unique<CSocketTransport>(fd);
            return S_OK;
        }
        if (lastErr == ETIMEDOUT)
            break;
    }
    ::freeaddrinfo(list);
    if (lastErr == ETIMEDOUT) {
        error = "Connecting to " + where + " timed out after " + std::to_string(timeoutMs) + " ms.";
        return VISA_E_TMO;
    }
    if (lastErr == ECONNREFUSED) {
        error = "Connection to " + where + " refused: nothing is listening there.";
    } else {
        error = "Cannot connect to " + where + ": " + VisaErrnoText(lastErr) + ".";
    }
    return VISA_E_RSRC_NFOUND;
}
