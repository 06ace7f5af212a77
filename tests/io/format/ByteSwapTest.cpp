// The block byte swap against a byte-by-byte reversal: every element size, counts on both sides of the sixteen-byte
// steps, and starts that are not aligned, with the bytes around the elements left alone.
#include "io/format/ByteSwap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace {

TEST(ByteSwap, ReversesEachElementAndNothingElse)
{
    for (const std::size_t size : {2u, 4u, 8u})
        for (const std::size_t count : {0u, 1u, 2u, 3u, 7u, 8u, 9u, 15u, 16u, 17u, 33u, 1001u})
            for (const std::size_t offset : {0u, 1u, 3u}) {
                std::vector<unsigned char> bytes(offset + count * size + 5);
                for (std::size_t i = 0; i < bytes.size(); ++i)
                    bytes[i] = static_cast<unsigned char>(i * 7 + 1);
                std::vector<unsigned char> expected = bytes;
                for (std::size_t e = 0; e < count; ++e) {
                    auto first = expected.begin() + static_cast<std::ptrdiff_t>(offset + e * size);
                    std::reverse(first, first + static_cast<std::ptrdiff_t>(size));
                }
                SwapBytesInPlace(bytes.data() + offset, count, size);
                EXPECT_EQ(bytes, expected) << "size " << size << ", count " << count << ", offset " << offset;
            }
}

TEST(ByteSwap, LeavesSingleBytesAndOtherSizesAlone)
{
    std::vector<unsigned char> bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    const std::vector<unsigned char> before = bytes;
    SwapBytesInPlace(bytes.data(), bytes.size(), 1);
    SwapBytesInPlace(bytes.data(), 4, 3);
    EXPECT_EQ(bytes, before);
}

} // namespace
