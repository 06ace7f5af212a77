// A raw TCP client for talking to the simulator byte by byte in tests.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dorvex::sim::testing {

class SimClient {
public:
    // A failed socket or connect does not throw; it leaves connected_ false, so a test has to
    // check Connected() before it sends.
    explicit SimClient(std::uint16_t port)
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        connected_ = fd_ >= 0 && ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~SimClient()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    // The destructor closes fd_, so a copy would close the same descriptor twice.
    SimClient(const SimClient&) = delete;
    SimClient& operator=(const SimClient&) = delete;

    bool Connected() const { return connected_; }

    bool Send(std::string_view bytes)
    {
        // send() may take only part of the bytes, hence the loop. MSG_NOSIGNAL makes a closed peer
        // show up as a false return instead of a SIGPIPE that ends the test process.
        while (!bytes.empty()) {
            const ssize_t sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (sent <= 0)
                return false;
            bytes.remove_prefix(static_cast<std::size_t>(sent));
        }
        return true;
    }

    // One reply line without its "\r\n"; nullopt on time-out or end of stream.
    std::optional<std::string> ReadLine(std::chrono::milliseconds timeout = std::chrono::seconds(5))
    {
        // Looks in pending_ before waiting, because one recv() can bring several lines. The
        // time-out applies to each wait, not to the whole line.
        while (true) {
            if (const std::size_t end = pending_.find("\r\n"); end != std::string::npos) {
                std::string line = pending_.substr(0, end);
                pending_.erase(0, end + 2);
                return line;
            }
            if (!Receive(timeout))
                return std::nullopt;
        }
    }

    std::optional<std::string> Query(std::string_view line)
    {
        // The next line in the stream is taken as the answer, so a reply left unread earlier would
        // be returned here instead.
        if (!Send(std::string(line) + "\n"))
            return std::nullopt;
        return ReadLine();
    }

    // Everything up to the end of the stream; nullopt when the stream stays open past the time-out.
    std::optional<std::string> ReadToEnd(std::chrono::milliseconds timeout = std::chrono::seconds(5))
    {
        while (!closed_) {
            // Receive() returns false both on a time-out and at the end of the stream; closed_
            // tells them apart.
            if (!Receive(timeout) && !closed_)
                return std::nullopt;
        }
        return std::exchange(pending_, {});
    }

private:
    bool Receive(std::chrono::milliseconds timeout)
    {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(timeout.count())) <= 0)
            return false;
        char buffer[65536];
        const ssize_t got = ::recv(fd_, buffer, sizeof buffer, 0);
        // A receive error counts as end of stream too.
        if (got <= 0) {
            closed_ = true;
            return false;
        }
        pending_.append(buffer, static_cast<std::size_t>(got));
        return true;
    }

    int fd_ = -1;
    bool connected_ = false;
    bool closed_ = false;
    std::string pending_;
};

} // namespace dorvex::sim::testing
