#pragma once
// What a reading reply of the meter stands for: a number, or one of the markers it sends in place of a number
// beyond its range.

#include "contracts/IErrorReporter.h"

#include <comrt/com.h>

#include <string_view>

namespace dorvex_measure {

// True when the reply holds any of the meter's over-range markers ("OVLOAD", "OPEN", "RANGE", "OVFLOW"),
// whichever function is recorded: the meter, not the driver's record, knows what it measured.
bool IsOverRangeReply(std::string_view reply);

// The leading number of the reply, after blanks, as the formatted-I/O engine reads one; false when it starts with
// none, and for "nan" and "inf".
bool ParseReading(std::string_view reply, double& value);

// The reading of a reply to a reading query that returned `queried`: the over-range value with 0x00042001 for a
// marker, the number for a number, MSG_UNEXPECTED_RESPONSE for a reply that holds neither. A failed query keeps its own code,
// and the value is what had arrived of the number, 0 when nothing.
HRESULT InterpretReadingReply(IErrorReporter& reporter, std::string_view reply, HRESULT queried, double* value);

} // namespace dorvex_measure
