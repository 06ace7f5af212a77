#pragma once
// Blocks travel big-endian: their elements' bytes are reversed on the way in and out.

#include <cstddef>

// Reverses the bytes of each of count elements of size bytes (2, 4 or 8; any other size is left as it is).
void SwapBytesInPlace(void* data, std::size_t count, std::size_t size) noexcept;
