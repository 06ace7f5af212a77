/*
 * Each query sends one command and reads until its reply is complete, so the next query on the
 * same socket starts at a fresh reply. Line replies end at a line feed, while block replies are
 * measured by the length in their header. A failed read can leave part of a reply in the socket,
 * so the connection should not be used for further queries after it.
 */
#include "bench/PlainClient.h"

#include "bench/InstrumentData.h"
#include "bench/LoopbackPeer.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstring>

namespace {

// Reads the definite block header "#<n><length>" at the front of what recv() gave; the header's size, or 0.
std::size_t BlockHeader(const char* head, std::size_t got, std::size_t& length)
{
    // For "#18" followed by eight data bytes, digits is 1, length becomes 8 and the returned
    // header size is 3.
    if (got < 3 || head[0] != '#' || head[1] < '1' || head[1] > '9')
        return 0;
    const std::size_t digits = static_cast<std::size_t>(head[1] - '0');
    if (got < 2 + digits || std::from_chars(head + 2, head + 2 + digits, length).ec != std::errc{})
        return 0;
    return 2 + digits;
}

} // namespace

CPlainClient::CPlainClient(std::uint16_t port) : m_fd(ConnectPlainClient(port))
{}

CPlainClient::~CPlainClient()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool CPlainClient::Send(std::string_view bytes)
{
    // A short send counts as a failure; the rest is not retried.
    return ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
}

bool CPlainClient::QueryNumber(std::string_view command, double& value)
{
    if (!Send(command))
        return false;
    std::size_t used = 0;
    for (;;) {
        const ssize_t got = ::recv(m_fd, m_reply + used, sizeof m_reply - used, 0);
        if (got <= 0)
            return false;
        used += static_cast<std::size_t>(got);
        // Testing only the last byte is enough because one command is outstanding at a time, so
        // nothing follows the line feed.
        if (m_reply[used - 1] == '\n')
            break;
        // A reply that fills all 256 bytes without ending in a line feed is refused.
        if (used == sizeof m_reply)
            return false;
    }
    const char* p = m_reply;
    if (*p == '+')
        ++p; // from_chars takes no plus sign
    return std::from_chars(p, m_reply + used, value).ec == std::errc{};
}

bool CPlainClient::ReadMany(int count)
{
    double value = 0;
    for (int i = 0; i < count; ++i)
        if (!QueryNumber("READ?\n", value))
            return false;
    return true;
}

bool CPlainClient::ReadBlock(std::vector<std::uint64_t>& values)
{
    if (!Send("BLOCK?\n"))
        return false;
    char head[64];
    // The complete header must be in this first piece; up to 64 bytes are taken, so the start of
    // the data usually comes with it and is copied below.
    const ssize_t got = ::recv(m_fd, head, sizeof head, 0);
    std::size_t length = 0;
    const std::size_t header = got > 0 ? BlockHeader(head, static_cast<std::size_t>(got), length) : 0;
    if (header == 0)
        return false;
    std::size_t used = static_cast<std::size_t>(got) - header;
    values.resize(length / sizeof(std::uint64_t));
    char* data = reinterpret_cast<char*>(values.data());
    std::memcpy(data, head + header, std::min(used, length));
    while (used < length) {
        const ssize_t n = ::recv(m_fd, data + used, length - used, 0);
        if (n <= 0)
            return false;
        used += static_cast<std::size_t>(n);
    }
    char end = 0;
    // The line feed after the data must be consumed, or it would lead the next reply. A very short
    // block may have brought it already: 12 bytes of "#18", data and line feed give used 9 against
    // length 8, and no further recv() is made.
    if (used == length && ::recv(m_fd, &end, 1, 0) != 1)
        return false;
    for (std::uint64_t& value : values)
        value = __builtin_bswap64(value);
    return true;
}

bool CPlainClient::ReadRawBlock(char* buffer, std::size_t room, std::size_t& size)
{
    size = 0;
    if (!Send("BLOCK?\n"))
        return false;
    std::size_t length = 0;
    std::size_t header = 0;
    // Until the header is known the limit is the whole buffer. With "#6800000" it then becomes 8 +
    // 800000 + 1 = 800009, the last byte being the line feed.
    std::size_t total = room;
    while (size < total) {
        const ssize_t n = ::recv(m_fd, buffer + size, total - size, 0);
        if (n <= 0)
            return false;
        size += static_cast<std::size_t>(n);
        if (header == 0) {
            header = BlockHeader(buffer, size, length);
            if (header == 0 || header + length + 1 > room)
                return false;
            total = header + length + 1;
        }
    }
    return true;
}

bool CPlainClient::ReadList(std::string& text, std::vector<double>& values)
{
    if (!Send("LIST?\n"))
        return false;
    text.resize(64 * 1024);
    std::size_t used = 0;
    while (used == 0 || text[used - 1] != '\n') {
        if (used == text.size())
            text.resize(text.size() * 2);
        const ssize_t n = ::recv(m_fd, text.data() + used, text.size() - used, 0);
        if (n <= 0)
            return false;
        used += static_cast<std::size_t>(n);
    }
    // Only the received part is parsed; text keeps its grown size, so its length is not the
    // reply's length.
    values = ParseWithFromChars(text.data(), text.data() + used);
    return true;
}
