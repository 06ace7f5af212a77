/*
 * Checks the in-place swap of element arrays and the swap of single values against written-out
 * bytes.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "io/session/ByteSwap.h"

TEST(IoByteSwap, ReversesEachElementOfTwoFourAndEightBytes)
{
    // The last two arguments are element size and count, so 2 and 2 cover all four bytes.
    unsigned char shorts[] = {0x01, 0x02, 0x03, 0x04};
    SwapElementBytes(shorts, 2, 2);
    EXPECT_EQ(0, std::memcmp(shorts, "\x02\x01\x04\x03", 4));

    unsigned char longs[] = {1, 2, 3, 4, 5, 6, 7, 8};
    SwapElementBytes(longs, 4, 2);
    EXPECT_EQ(0, std::memcmp(longs, "\x04\x03\x02\x01\x08\x07\x06\x05", 8));

    // The ninth byte is a guard behind the single element.
    unsigned char doubles[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    SwapElementBytes(doubles, 8, 1);
    EXPECT_EQ(0, std::memcmp(doubles, "\x08\x07\x06\x05\x04\x03\x02\x01\x09", 9)) << "no byte past the element";
}

TEST(IoByteSwap, LeavesSingleBytesAndGivesValuesBack)
{
    unsigned char bytes[] = {1, 2, 3};
    SwapElementBytes(bytes, 1, 3);
    EXPECT_EQ(0, std::memcmp(bytes, "\x01\x02\x03", 3));

    EXPECT_EQ(int16_t{0x0201}, ByteSwapped(int16_t{0x0102}));
    EXPECT_EQ(int32_t{0x04030201}, ByteSwapped(int32_t{0x01020304}));
    const double value = 1234.5;
    EXPECT_EQ(value, ByteSwapped(ByteSwapped(value)));
    // Without this, a swap that returned its argument unchanged would pass the round trip above.
    EXPECT_NE(value, ByteSwapped(value));
}
