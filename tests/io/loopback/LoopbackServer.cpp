/*
 * Plays the instrument on one background thread while the test thread queues replies and looks at
 * what arrived. Received bytes are cut into lines, each ordinary line takes the next entry of
 * m_replies, and that entry becomes either a scheduled send or the repeated stream piece. The
 * queues and the received text are shared under m_mutex. A reply has to be queued before its
 * command arrives, because a line that finds the queue empty is recorded but never answered.
 */
#include "LoopbackServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <string_view>
#include <chrono>
#include <stdexcept>

CLoopbackServer::CLoopbackServer()
{
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The port in the address is still 0, so the system picks a free one at bind, and getsockname
    // reads it back for Resource().
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_listener, 1) != 0 ||
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw std::runtime_error("loopback server cannot listen");
    }
    m_port = ntohs(address.sin_port);
    // Started last, because Run uses the listener at once.
    m_thread = std::thread([this] { Run(); });
}

CLoopbackServer::~CLoopbackServer()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    // The lock is released by now, as Run needs it to see m_stop. The listener is closed only
    // after the join, since Run may still be polling it.
    m_thread.join();
    ::close(m_listener);
}

std::string CLoopbackServer::Resource() const
{
    return "TCPIP::127.0.0.1::" + std::to_string(m_port) + "::SOCKET";
}

void CLoopbackServer::QueueReply(std::string reply, std::chrono::milliseconds delay)
{
    std::lock_guard lock(m_mutex);
    m_replies.push_back({std::move(reply), delay, false});
}

void CLoopbackServer::QueueStream(std::string piece)
{
    std::lock_guard lock(m_mutex);
    m_replies.push_back({std::move(piece), std::chrono::milliseconds(0), true});
}

void CLoopbackServer::StopStream()
{
    std::lock_guard lock(m_mutex);
    // Run copies the piece and the due replies under one lock, so the line end goes out in a later
    // pass than the last piece.
    m_streamPiece.clear();
    // The streamed reply ends with its line end, as a meter's reply does once it is done.
    m_scheduled.push_front({std::chrono::steady_clock::now(), "\n"});
}

std::string CLoopbackServer::Received(std::size_t count)
{
    // The wait releases the mutex so that Run can add lines. When time runs out, whatever has
    // arrived is returned and the caller's comparison fails.
    std::unique_lock lock(m_mutex);
    // Generous: it returns as soon as the bytes are there, and a sanitizer build on a loaded machine is slow.
    m_arrived.wait_for(lock, std::chrono::seconds(30), [&] { return m_received.size() >= count; });
    return m_received;
}

void CLoopbackServer::ClearReceived()
{
    std::lock_guard lock(m_mutex);
    m_received.clear();
}

namespace {

// How many times a line repeats "*OPC?", ";"-joined, and nothing else; 0 otherwise.
int MarkerRepeats(std::string_view line)
{
    constexpr std::string_view kMarker = "*OPC?";
    int repeats = 0;
    // "*OPC?;*OPC?" gives 2, while "*OPC?;" ends the loop with nothing after the ";" and gives 0.
    while (line.starts_with(kMarker)) {
        ++repeats;
        line.remove_prefix(kMarker.size());
        if (line.empty()) {
            return repeats;
        }
        if (line.front() != ';') {
            return 0;
        }
        line.remove_prefix(1);
    }
    return 0;
}

} // namespace

void CLoopbackServer::SendAll(int fd, const std::string& bytes)
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a closed
        // connection into an error return where SIGPIPE would end the test process.
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            return;
        }
        sent += static_cast<std::size_t>(n);
    }
}

void CLoopbackServer::Run()
{
    int client = -1;
    char chunk[65536];
    for (;;) {
        std::deque<std::string> due;
        bool streaming = false;
        std::string piece;
        {
            std::lock_guard lock(m_mutex);
            if (m_stop) {
                break;
            }
            const auto now = std::chrono::steady_clock::now();
            while (!m_scheduled.empty() && m_scheduled.front().at <= now) {
                due.push_back(std::move(m_scheduled.front().bytes));
                m_scheduled.pop_front();
            }
            piece = m_streamPiece;
            streaming = !piece.empty();
        }
        if (client >= 0) {
            // Sent without the lock, so a send that blocks does not hold up the test thread.
            for (const std::string& reply : due) {
                SendAll(client, reply);
            }
            if (streaming) {
                // A piece a millisecond: endless, yet little is in flight when it stops.
                ::send(client, piece.data(), piece.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            }
        }
        pollfd watched{client >= 0 ? client : m_listener, POLLIN, 0};
        // The short wait limits how late a due reply or m_stop is noticed, and at 1 ms it paces
        // the stream.
        if (::poll(&watched, 1, streaming ? 1 : 5) <= 0) {
            continue;
        }
        if (client < 0) {
            client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            continue;
        }
        const ssize_t n = ::recv(client, chunk, sizeof chunk, 0);
        if (n <= 0) {
            ::close(client);
            client = -1;
            continue;
        }
        {
            std::lock_guard lock(m_mutex);
            // TCP keeps no message borders: a chunk may hold part of a line or several, so the
            // unfinished rest waits here for the next one.
            m_partial.append(chunk, static_cast<std::size_t>(n));
            const auto now = std::chrono::steady_clock::now();
            for (std::size_t end = m_partial.find('\n'); end != std::string::npos; end = m_partial.find('\n')) {
                const std::string line = m_partial.substr(0, end);
                m_partial.erase(0, end + 1);
                // A single "*OPC?" is an ordinary command and takes a queued reply; three joined
                // ones are answered "1;1;1".
                if (const int markers = MarkerRepeats(line); markers >= 2) {
                    // The session's proof of step, answered in order behind every reply still to go out.
                    std::string reply = "1";
                    for (int i = 1; i < markers; ++i) {
                        reply += ";1";
                    }
                    // Never earlier than the last scheduled reply: behind one due in 450 ms, the
                    // answer waits those 450 ms too.
                    const auto at = m_scheduled.empty() ? now : std::max(now, m_scheduled.back().at);
                    m_scheduled.push_back({at, reply + "\n"});
                    continue;
                }
                m_received += line + "\n";
                if (m_replies.empty()) {
                    continue;
                }
                Reply reply = std::move(m_replies.front());
                m_replies.pop_front();
                if (reply.stream) {
                    m_streamPiece = std::move(reply.bytes);
                } else {
                    const auto at = now + reply.delay;
                    // Replies due at the same time stay in command order, but a delayed one can be
                    // overtaken by a later command's immediate reply.
                    const auto later = std::find_if(m_scheduled.begin(), m_scheduled.end(),
                                                    [&](const Scheduled& s) { return s.at > at; });
                    m_scheduled.insert(later, {at, std::move(reply.bytes)});
                }
            }
        }
        m_arrived.notify_all();
    }
    if (client >= 0) {
        ::close(client);
    }
}
