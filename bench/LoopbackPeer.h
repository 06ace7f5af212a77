#pragma once
// An instrument on a loopback TCP port, in a thread of its own: it answers every command line that has a reply
// registered (the line without its terminator) with that reply, sent whole and at once, and ignores other lines.
// Each connection is served on a thread of its own, so that a driver and a plain client can take turns on it.

#include <cstdint>
#include <map>
#include <string>
#include <thread>
#include <vector>

class CLoopbackPeer {
public:
    // replies: command line -> the bytes sent back.
    explicit CLoopbackPeer(std::map<std::string, std::string> replies);
    ~CLoopbackPeer();
    CLoopbackPeer(const CLoopbackPeer&) = delete;
    CLoopbackPeer& operator=(const CLoopbackPeer&) = delete;

    bool Listening() const { return m_port != 0; }
    std::uint16_t Port() const { return m_port; }
    std::string Resource() const; // "TCPIP::127.0.0.1::<port>::SOCKET"

private:
    void Run();
    void Serve(int fd);

    std::map<std::string, std::string, std::less<>> m_replies;
    int m_listener = -1;
    std::uint16_t m_port = 0;
    std::thread m_thread;
    // Written by the accepting thread only, read once it has ended.
    std::vector<int> m_connections;
    std::vector<std::thread> m_servers;
};

// A plain client connected to the peer: blocking socket with TCP_NODELAY, -1 when it cannot connect.
int ConnectPlainClient(std::uint16_t port);
