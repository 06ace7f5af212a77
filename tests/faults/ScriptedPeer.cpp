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
    int client = -1;
    for (;;) {
        pollfd fds[2] = {{m_stop[0], POLLIN, 0}, {client >= 0 ? client : m_listener, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0)
            continue;
        if (fds[0].revents != 0)
            break;
        if (client < 0) {
            client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            continue;
        }
        char data[4096];
        const ssize_t n = ::read(client, data, sizeof data);
        if (n <= 0) {
            ::close(client);
            client = -1;
            continue;
        }
        // One answer per line received.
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
    }
    if (client >= 0)
        ::close(client);
}
