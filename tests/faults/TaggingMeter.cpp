#include "TaggingMeter.h"

#include "LoopbackListener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace {

std::string Trimmed(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

} // namespace

CTaggingMeter::CTaggingMeter()
{
    ListenOnLoopback(m_listener, m_port, m_stop);
    m_receiver = std::thread([this] { Receive(); });
    m_worker = std::thread([this] { Work(); });
}

CTaggingMeter::~CTaggingMeter()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    (void)!::write(m_stop[1], "x", 1);
    m_receiver.join();
    m_worker.join();
    if (m_client >= 0)
        ::close(m_client);
    ::close(m_stop[0]);
    ::close(m_stop[1]);
    ::close(m_listener);
}

std::string CTaggingMeter::ResourceName() const
{
    return "TCPIP::127.0.0.1::" + std::to_string(m_port) + "::SOCKET";
}

void CTaggingMeter::DelayReading(int n, std::chrono::milliseconds delay)
{
    std::lock_guard lock(m_mutex);
    m_delays[n] = delay;
}

void CTaggingMeter::LoseReading(int n)
{
    std::lock_guard lock(m_mutex);
    m_lost[n] = true;
}

void CTaggingMeter::StreamReading(int n, std::string head, std::uint64_t bytes)
{
    std::lock_guard lock(m_mutex);
    m_streams[n] = {std::move(head), bytes};
}

void CTaggingMeter::StopStream()
{
    {
        std::lock_guard lock(m_mutex);
        m_streamStopped = true;
    }
    m_changed.notify_all();
}

void CTaggingMeter::IgnoreMarkers(int count)
{
    std::lock_guard lock(m_mutex);
    m_markersToIgnore = count;
}

int CTaggingMeter::ReadingsAsked() const
{
    std::lock_guard lock(m_mutex);
    return m_readings;
}

std::vector<std::string> CTaggingMeter::Log() const
{
    std::lock_guard lock(m_mutex);
    return m_log;
}

void CTaggingMeter::ClearLog()
{
    std::lock_guard lock(m_mutex);
    m_log.clear();
}

void CTaggingMeter::Receive()
{
    std::string partial;
    const auto accepted = [&](int client) {
        std::lock_guard lock(m_mutex);
        if (m_client >= 0)
            ::close(m_client);
        m_client = client;
        partial.clear();
    };
    const auto received = [&](int, const char* data, ssize_t n) {
        partial.append(data, static_cast<std::size_t>(n));
        std::size_t end = 0;
        while ((end = partial.find('\n')) != std::string::npos) {
            std::string line = Trimmed(partial.substr(0, end));
            partial.erase(0, end + 1);
            std::lock_guard lock(m_mutex);
            m_log.push_back("> " + line);
            m_lines.push_back(std::move(line));
        }
        m_changed.notify_all();
    };
    // A connection its peer ended is closed with the next one or at the end.
    ServeConnections(m_listener, m_stop[0], accepted, received, [](int) {});
}

std::string CTaggingMeter::Answer(const std::string& line, std::chrono::milliseconds& delay, bool& stream)
{
    // Called under the lock.
    std::string reply;
    bool any = false;
    std::size_t from = 0;
    while (from <= line.size()) {
        std::size_t to = line.find(';', from);
        if (to == std::string::npos)
            to = line.size();
        const std::string query = Trimmed(line.substr(from, to - from));
        from = to + 1;
        std::string part;
        bool answered = true;
        if (query == "READ?") {
            const int n = ++m_readings;
            if (m_delays.count(n) != 0)
                delay = m_delays[n];
            if (m_lost.count(n) != 0) {
                answered = false;
            } else if (m_streams.count(n) != 0) {
                part = m_streams[n].first;
                m_streamLeft = m_streams[n].second;
                m_streamStopped = false;
                stream = true;
            } else {
                char text[32];
                std::snprintf(text, sizeof text, "%+.6E", static_cast<double>(n));
                part = text;
            }
        } else if (query == "*OPC?") {
            answered = m_markersToIgnore == 0;
            if (!answered)
                --m_markersToIgnore;
            part = "1";
        } else if (query == "*ESR?") {
            part = "0";
        } else if (query == "*IDN?") {
            part = "BREVALON,7452P,1,1.0";
        } else {
            answered = false;
        }
        if (answered) {
            reply += (any ? ";" : "") + part;
            any = true;
        }
    }
    if (!any)
        return {};
    return stream ? reply : reply + "\r\n";
}

void CTaggingMeter::Send(const std::string& bytes)
{
    int client = -1;
    {
        std::lock_guard lock(m_mutex);
        client = m_client;
        if (!bytes.empty())
            m_log.push_back("< " + Trimmed(bytes.substr(0, std::min<std::size_t>(bytes.size(), 64))));
    }
    std::size_t sent = 0;
    while (client >= 0 && sent < bytes.size()) {
        const ssize_t n = ::send(client, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        sent += static_cast<std::size_t>(n);
    }
}

bool CTaggingMeter::SendStream()
{
    // Sends as fast as the client takes it; false once stopped, done, or the client is gone.
    const std::string piece(65536, '1');
    for (;;) {
        int client = -1;
        std::size_t n = 0;
        {
            std::lock_guard lock(m_mutex);
            if (m_stopping || m_streamStopped || m_streamLeft == 0)
                return false;
            client = m_client;
            n = static_cast<std::size_t>(std::min<std::uint64_t>(m_streamLeft, piece.size()));
        }
        pollfd fd{client, POLLOUT, 0};
        if (client < 0 || ::poll(&fd, 1, 50) < 0)
            return false;
        if ((fd.revents & (POLLERR | POLLHUP)) != 0)
            return false;
        if ((fd.revents & POLLOUT) == 0)
            continue;
        const ssize_t sent = ::send(client, piece.data(), n, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0)
            continue;
        std::lock_guard lock(m_mutex);
        m_streamLeft -= static_cast<std::uint64_t>(sent);
    }
}

void CTaggingMeter::Work()
{
    for (;;) {
        std::string reply;
        bool stream = false;
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return m_stopping || !m_lines.empty(); });
            if (m_stopping)
                return;
            const std::string line = std::move(m_lines.front());
            m_lines.pop_front();
            std::chrono::milliseconds delay{0};
            reply = Answer(line, delay, stream);
            // Busy with this command: nothing else is done meanwhile.
            if (delay.count() > 0 && m_changed.wait_for(lock, delay, [this] { return m_stopping; }))
                return;
        }
        Send(reply);
        if (stream)
            SendStream();
    }
}
