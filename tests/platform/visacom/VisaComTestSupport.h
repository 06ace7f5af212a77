// Test support for the VISA-COM stand-in: a loopback TCP peer driven from the test, a pseudo-terminal pair and
// small helpers around the COM calls.
#pragma once

#include <visacom/VisaCom.h>
#include <visacom/server.h>

#include <comlib/comlib.h>

#include "fakes/driver/ErrorInfoProbe.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

// A listening socket on 127.0.0.1; Accept() takes the session's connection, then the test plays the instrument.
class LoopbackPeer {
public:
    LoopbackPeer()
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(m_listen, 4);
        socklen_t len = sizeof a;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
    }
    ~LoopbackPeer()
    {
        if (m_conn >= 0)
            ::close(m_conn);
        ::close(m_listen);
    }
    std::string Resource() const { return "TCPIP::127.0.0.1::" + std::to_string(m_port) + "::SOCKET"; }
    uint16_t Port() const { return m_port; }

    void Accept()
    {
        m_conn = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        int one = 1;
        ::setsockopt(m_conn, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }
    void Send(const std::string& bytes) { ::send(m_conn, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
    void Hangup()
    {
        ::close(m_conn);
        m_conn = -1;
    }
    // Whatever arrives within the wait.
    std::string Receive(int waitMs = 500)
    {
        std::string out;
        pollfd p{m_conn, POLLIN, 0};
        while (::poll(&p, 1, waitMs) > 0) {
            char buf[4096];
            long n = ::recv(m_conn, buf, sizeof buf, 0);
            if (n <= 0) {
                m_sawEof = n == 0;
                break;
            }
            out.append(buf, static_cast<size_t>(n));
            waitMs = 50;
        }
        return out;
    }
    bool SawEof() const { return m_sawEof; }

private:
    int m_listen = -1;
    int m_conn = -1;
    uint16_t m_port = 0;
    bool m_sawEof = false;
};

inline CComBSTR Bstr(const std::string& text)
{
    return CComBSTR(text);
}

inline std::string Narrow(BSTR text)
{
    return NarrowFromBstr(text);
}

// The description the last failure left on the thread, taken off it (empty when none).
inline std::string ThreadErrorDescription()
{
    return ErrorInfoProbe::Take().description;
}

inline CComPtr<IResourceManager> ResourceManager()
{
    CComPtr<IResourceManager> rm;
    EXPECT_EQ(S_OK, rm.CoCreateInstance(CLSID_ResourceManager));
    return rm;
}

inline HRESULT OpenResource(const std::string& name, CComPtr<IMessage>& message, LONG openTimeout = 2000)
{
    CComPtr<IVisaSession> session;
    HRESULT hr = ResourceManager()->Open(Bstr(name), NO_LOCK, openTimeout, Bstr(""), &session);
    if (SUCCEEDED(hr))
        hr = session.QueryInterface(&message);
    return hr;
}

// Reads one chunk as text; the status is returned, the text through `text`.
inline HRESULT ReadText(IMessage* message, LONG count, std::string& text)
{
    CComBSTR read;
    HRESULT hr = message->ReadString(count, &read);
    text = NarrowFromBstr(read);
    return hr;
}
