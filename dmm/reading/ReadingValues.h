#pragma once
// The readings that stand for something other than a measured value, the same for every reading member.

#include <bit>
#include <cstdint>

// Over range: a quiet NaN with the sign bit set; IsOverRange takes any NaN for it.
inline constexpr double kOverRangeReading = std::bit_cast<double>(std::uint64_t{0xFFF8000000000000});
// What every reading member gives while simulating.
inline constexpr double kSimulatedReading = 1.234;
