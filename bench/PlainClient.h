#pragma once
// The baseline of every loopback pair: a plain C++ client on a blocking socket with TCP_NODELAY that send()s its
// command and recv()s the reply, with nothing between it and the kernel but the parse.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CPlainClient {
public:
    explicit CPlainClient(std::uint16_t port);
    ~CPlainClient();
    CPlainClient(const CPlainClient&) = delete;
    CPlainClient& operator=(const CPlainClient&) = delete;

    bool Connected() const { return m_fd >= 0; }

    // Sends the bytes whole; false on any failure.
    bool Send(std::string_view bytes);
    // Sends the command (with its line feed) and parses the reply line as a double.
    bool QueryNumber(std::string_view command, double& value);
    // count readings ("READ?"); false at the first failure.
    bool ReadMany(int count);
    // "BLOCK?", then the definite block's data straight into `values` and one byte-swap pass.
    bool ReadBlock(std::vector<std::uint64_t>& values);
    // "BLOCK?", then the whole reply as it comes (header, data, line feed) into the caller's buffer; its size.
    bool ReadRawBlock(char* buffer, std::size_t room, std::size_t& size);
    // "LIST?", then the reply into `text` (grown by doubling) and std::from_chars into `values`.
    bool ReadList(std::string& text, std::vector<double>& values);

private:
    int m_fd = -1;
    char m_reply[256];
};
