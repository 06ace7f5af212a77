/*
 * Binds a loopback listener, then runs one accept thread that starts a server thread for each
 * connection. The listener is ready before that thread starts, so a client can connect as soon as
 * the constructor returns; if setup fails the port stays 0 and no thread runs. The server threads
 * share the reply map without a lock because it does not change after construction. The destructor
 * stops the accept thread first, then the servers, and closes descriptors last.
 */
#include "bench/LoopbackPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

CLoopbackPeer::CLoopbackPeer(std::map<std::string, std::string> replies) : m_replies(replies.begin(), replies.end())
{
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The port is still 0 here, so bind() lets the kernel choose a free one, and getsockname()
    // writes the choice back into address.
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_listener, 4) != 0 ||
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return;
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { Run(); });
}

CLoopbackPeer::~CLoopbackPeer()
{
    // Ends a blocked accept().
    if (m_listener >= 0)
        ::shutdown(m_listener, SHUT_RDWR);
    if (m_thread.joinable())
        m_thread.join();
    // Ends each server's blocked recv().
    for (int fd : m_connections)
        ::shutdown(fd, SHUT_RDWR);
    for (std::thread& server : m_servers)
        server.join();
    // Closed only after the joins: a number released while a server still used it could be given
    // to another descriptor.
    for (int fd : m_connections)
        ::close(fd);
    if (m_listener >= 0)
        ::close(m_listener);
}

std::string CLoopbackPeer::Resource() const
{
    return "TCPIP::127.0.0.1::" + std::to_string(m_port) + "::SOCKET";
}

void CLoopbackPeer::Run()
{
    for (;;) {
        const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            return;
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        m_connections.push_back(fd);
        m_servers.emplace_back([this, fd] { Serve(fd); });
    }
}

void CLoopbackPeer::Serve(int fd)
{
    std::string line;
    char chunk[256];
    for (;;) {
        const ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
        if (got <= 0)
            return;
        // One recv() may hold part of a line or several lines; line keeps an unfinished command
        // until its line feed arrives in a later chunk.
        for (ssize_t i = 0; i < got; ++i) {
            if (chunk[i] != '\n') {
                line.push_back(chunk[i]);
                continue;
            }
            // "LIST?\r\n" and "LIST?\n" both look up "LIST?".
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            auto reply = m_replies.find(line);
            line.clear();
            if (reply == m_replies.end())
                continue;
            const std::string& bytes = reply->second;
            // send() may take only part of a large reply. MSG_NOSIGNAL turns a closed client into
            // an error here instead of a SIGPIPE that ends the process.
            for (std::size_t sent = 0; sent < bytes.size();) {
                const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
                if (n <= 0)
                    return;
                sent += static_cast<std::size_t>(n);
            }
        }
    }
}

int ConnectPlainClient(std::uint16_t port)
{
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    const int one = 1;
    if (fd >= 0)
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}
