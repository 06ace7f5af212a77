#pragma once
// The upper end of each of the driver's range settings, in the unit of its function, as the IviDmm class reports
// a range; -1.0 for auto range.

#include <comrt/types.h>

#include <optional>

// The value of a DorvexRangeEnum setting, or none for a number outside the enumeration.
std::optional<double> RangeUpperEnd(LONG setting);
