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

// What a member does with a reply that holds no reading: whether its report names the query and the reply, and
// whether the session is then out of step (the reply may answer another command).
struct ReadingRefusal {
    bool namesTheReply;
    bool marksOutOfStep;
};
inline constexpr ReadingRefusal kMeasurementRefusal{.namesTheReply = false, .marksOutOfStep = true};
inline constexpr ReadingRefusal kPowerRefusal{.namesTheReply = true, .marksOutOfStep = false};

// The reading of a reply to `query` that returned `queried`: the over-range value with kIviDmmOverRange for a marker,
// the number for a number, MSG_UNEXPECTED_RESPONSE for a reply that holds neither. A failed query keeps its own code,
// and the value is what had arrived of the number, 0 when nothing.
HRESULT InterpretReadingReply(IErrorReporter* reporter, std::string_view query, std::string_view reply, HRESULT queried,
                              ReadingRefusal refusal, double* value);

// Sends the row's reading query (its command) without a status poll, under the session's time-out, and interprets
// the reply by the rule above.
HRESULT QueryReading(CDriver& driver, const MemberRow& row, ReadingRefusal refusal, double* value);
