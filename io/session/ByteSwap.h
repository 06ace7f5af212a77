#pragma once

#include <algorithm>
#include <cstddef>

// Reverses the bytes of each of `count` elements of `elementSize` bytes, in place. Binary blocks
// travel big-endian while the buffer's byte-swap flag is set; single bytes are never swapped.
inline void SwapElementBytes(void* data, std::size_t elementSize, std::size_t count)
{
    if (elementSize < 2) {
        return;
    }
    auto* bytes = static_cast<unsigned char*>(data);
    for (std::size_t i = 0; i < count; ++i, bytes += elementSize) {
        std::reverse(bytes, bytes + elementSize);
    }
}

// One element with its bytes reversed (the caller's copy is left alone).
template <class T>
T ByteSwapped(T value)
{
    SwapElementBytes(&value, sizeof(T), 1);
    return value;
}
