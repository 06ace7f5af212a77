#pragma once
// The listening socket of the fault tests' peers: 127.0.0.1 on a free port, with a pipe that wakes the peer's thread
// when it is to stop.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <stdexcept>

// Sets `listener`, `port` and the two ends of `stop`; throws when the loopback interface cannot be listened on.
inline void ListenOnLoopback(int& listener, std::uint16_t& port, int (&stop)[2])
{
    listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, 4) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        ::pipe2(stop, O_CLOEXEC) != 0)
        throw std::runtime_error("cannot listen on the loopback interface");
    port = ntohs(address.sin_port);
}

// Serves one connection at a time until `stop` becomes readable: accepted(client) for each new connection,
// received(client, data, n) for each chunk read from it, and closed(client) when its peer ends it. Returns the
// connection still open at the stop, or -1.
template <class Accepted, class Received, class Closed>
int ServeConnections(int listener, int stop, Accepted accepted, Received received, Closed closed)
{
    int client = -1;
    for (;;) {
        pollfd fds[2] = {{stop, POLLIN, 0}, {client >= 0 ? client : listener, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0)
            continue;
        if (fds[0].revents != 0)
            return client;
        if (client < 0) {
            client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            accepted(client);
            continue;
        }
        char data[4096];
        const ssize_t n = ::read(client, data, sizeof data);
        if (n <= 0) {
            closed(client);
            client = -1;
            continue;
        }
        received(client, data, n);
    }
}
