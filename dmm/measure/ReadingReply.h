#pragma once
// What a reading reply of the meter stands for: a number, or one of the markers it sends in place of a number
// beyond its range.

#include "contracts/IErrorReporter.h"

#include <comrt/com.h>

#include <bit>
#include <cstdint>
#include <string_view>

namespace dorvex_measure {

// A quiet NaN with the sign bit set; IsOverRange recognises any NaN.
inline constexpr double kOverRangeReading = std::bit_cast<double>(std::uint64_t{0xFFF8000000000000});
inline constexpr double kSimulatedReading = 1.234;

// True when the reply holds any of the meter's over-range markers ("OVLOAD", "OPEN", "RANGE", "OVFLOW"),
// whichever function is recorded: the meter, not the driver's record, knows what it measured.
bool IsOverRangeReply(std::string_view reply);

// The leading number of the reply, after blanks; false when it starts with none. Only the meter's decimal form is
// taken ("+1.23456E+00", ".5", "-3"), never "nan" or "inf".
bool ParseReading(std::string_view reply, double& value);

// The reading of a reply to a reading query that returned `queried`: the over-range value with 0x00042001 for a
// marker, the number for a number, message 23 for a reply that holds neither. A failed query keeps its own code,
// and the value is what had arrived of the number, 0 when nothing.
HRESULT InterpretReadingReply(IErrorReporter& reporter, std::string_view reply, HRESULT queried, double* value);

} // namespace dorvex_measure
