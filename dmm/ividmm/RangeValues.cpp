#include "dmm/ividmm/RangeValues.h"

#include "com/interfaces/DorvexRanges.h"

std::optional<double> RangeUpperEnd(LONG setting)
{
    const dorvex_ranges::RangeRow* row = dorvex_ranges::FindRangeRow(setting);
    return row != nullptr ? std::optional<double>(row->upper) : std::nullopt;
}
