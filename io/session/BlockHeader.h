#pragma once

#include <cstddef>
#include <string_view>

// The header of an IEEE 488.2 definite-length block at the start of a reply: "#", a digit n from 1 to 9, then n
// digits that state the data's length.
inline constexpr std::size_t kLongestBlockHeader = 2 + 9;

// The header's length when `head` starts with a whole one; 0 otherwise.
inline std::size_t BlockHeaderLength(std::string_view head)
{
    if (head.size() < 2 || head[0] != '#' || head[1] < '1' || head[1] > '9') {
        return 0;
    }
    const auto digits = static_cast<std::size_t>(head[1] - '0');
    if (head.size() < 2 + digits) {
        return 0;
    }
    for (std::size_t i = 2; i < 2 + digits; ++i) {
        if (head[i] < '0' || head[i] > '9') {
            return 0;
        }
    }
    return 2 + digits;
}

// The whole block's length, header included, when `head` starts with a whole header; 0 otherwise.
inline std::size_t BlockLength(std::string_view head)
{
    const std::size_t header = BlockHeaderLength(head);
    std::size_t length = 0;
    for (std::size_t i = 2; i < header; ++i) {
        length = length * 10 + static_cast<std::size_t>(head[i] - '0');
    }
    return header == 0 ? 0 : header + length;
}
