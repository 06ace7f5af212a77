#include "ScriptedPeer.h"

#include "LoopbackListener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

CScriptedPeer::CScriptedPeer()
{
    ListenOnLoopback(m_listener, m_port, m_stop);
    m_thread = std::thread([this] { Serve(); });
}

CScriptedPeer::~CScriptedPeer()
{
    (void)!::write(m_stop[1], "x", 1);
    m_thread.join();
    ::close(m_stop[0]);
    ::close(m_stop[1]);
    ::close(m_listener);
}

void CScriptedPeer::Answer(std::string bytes)
{
    std::lock_guard lock(m_mutex);
    m_answers.push_back(std::move(bytes));
}

std::string CScriptedPeer::ResourceName() const
{
    return "TCPIP::127.0.0.1::" + std::to_string(m_port) + "::SOCKET";
}

void CScriptedPeer::Serve()
{
    // One answer per line received.
    const auto received = [&](int client, const char* data, ssize_t n) {
        for (ssize_t i = 0; i < n; ++i) {
            if (data[i] != '\n')
                continue;
            std::string answer;
            {
                std::lock_guard lock(m_mutex);
                if (m_answers.empty())
                    continue;
                answer = std::move(m_answers.front());
                m_answers.pop_front();
            }
            (void)!::write(client, answer.data(), answer.size());
        }
    };
    const int client = ServeConnections(
        m_listener, m_stop[0], [](int) {}, received, [](int ended) { ::close(ended); });
    if (client >= 0)
        ::close(client);
}
