#pragma once
// The one reply rule of the reading members (Read, ReadSecondary, MeasureWatts, MeasureVA): what a reply of the meter
// to a reading query stands for, a number or one of the markers it sends in place of a number beyond its range.

#include "com/interfaces/MemberRow.h"
#include "contracts/IErrorReporter.h"
#include "core/driver/Driver.h"

#include <comrt/com.h>

#include <string_view>

// True when the reply holds any of the meter's over-range markers ("OVLOAD", "OPEN", "RANGE", "OVFLOW"), whichever
// query it answers: the meter, not the driver's record, knows what it measured.
bool IsOverRangeReply(std::string_view reply);

// The number the reply is, blanks and line ends around it allowed, as the formatted-I/O engine reads one; false when
// anything else stands in it, and for "nan" and "inf".
bool ParseReading(std::string_view reply, double& value);

// Sends the row's reading query (its command) without a status poll, under the session's time-out, and reads its
// reply by the rule above: the over-range value with kIviDmmOverRange for a marker, the number for a number. A reply
// that holds neither fails with MSG_UNEXPECTED_RESPONSE quoting it, and the session proves step before its next
// query; a failed query keeps its own code. The value is 0 on any failure.
HRESULT QueryReading(CDriver& driver, const MemberRow& row, double* value);
