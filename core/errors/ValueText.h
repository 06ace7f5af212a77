#pragma once
// Value texts of the invalid-value reports, written with a printf format that
// the caller names. The format is checked first: only one conversion of the
// value's own kind is accepted (flags, width, precision allowed), anything
// else falls back to the driver's default ("%d" / "%.15g"). Always "C" locale.

#include <comrt/types.h>

#include <string>

std::string FormatLongValue(const std::string& format, LONG value);
std::string FormatDoubleValue(const std::string& format, double value);
