#pragma once
// Views of the meter's range table (dmm/meter/DorvexRangeTable.h), built at compile time: the rows as data, a range
// property's coercion and check list, and the steps that map a range value to a setting.

#include "com/interfaces/DorvexEnums.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace dorvex_ranges {

enum class RangeFamily {
    Auto,
    DCVolts,
    ACVolts,
    ACDCVolts,
    DCCurrent,
    ACCurrent,
    ACDCCurrent,
    Resistance,
    Capacitance,
    Frequency,
};

struct RangeRow {
    DorvexRangeEnum setting;
    RangeFamily family;
    double upper;        // what the IviDmm class reports for the setting
    const char* command; // the setting's text after the function
};

// clang-format off
#define DORVEX_RANGE_ROW(A, setting, number, family, upper, command) {setting, RangeFamily::family, upper, command},
inline constexpr RangeRow kRangeRows[] = {DORVEX_RANGE_ROWS(DORVEX_RANGE_ROW, ~)};
#undef DORVEX_RANGE_ROW
// clang-format on

// The row of a setting, or null for a number outside the enumeration.
constexpr const RangeRow* FindRangeRow(LONG setting)
{
    for (const RangeRow& row : kRangeRows)
        if (row.setting == setting)
            return &row;
    return nullptr;
}

// The IviDmm class's range values that name no range: automatic range on, off and once. The meter cannot hold a
// range it chose, so every range value below 0, these three included, selects its automatic range.
inline constexpr double kAutoRangeOn = -1.0;
inline constexpr double kAutoRangeOff = -2.0;
inline constexpr double kAutoRangeOnce = -3.0;

constexpr bool SelectsAutoRange(double range)
{
    return range < 0;
}

// The automatic setting reads back as auto range on.
static_assert(FindRangeRow(DorvexRangeAutoRange)->upper == kAutoRangeOn);

constexpr std::size_t SettingsOf(RangeFamily family)
{
    return static_cast<std::size_t>(std::ranges::count(kRangeRows, family, &RangeRow::family));
}

// A range property's list: 0, then the upper ends of its family's settings, ascending. A put coerces up to the next
// value of the list, and range checking accepts only its values.
template <RangeFamily Family>
inline constexpr auto kPropertyValues = [] {
    std::array<double, SettingsOf(Family) + 1> values{};
    std::size_t next = 1;
    for (const RangeRow& row : kRangeRows)
        if (row.family == Family)
            values[next++] = row.upper;
    std::ranges::sort(values);
    return values;
}();

// A value strictly above `above` selects `range`; the steps run from the largest range down.
struct RangeStep {
    double above;
    DorvexRangeEnum range;
};

// The steps of a family: each setting is selected by the values above the next smaller setting's upper end, the
// smallest by every value above 0.
template <RangeFamily Family>
inline constexpr auto kRangeSteps = [] {
    std::array<RangeRow, SettingsOf(Family)> rows{};
    std::ranges::copy_if(kRangeRows, rows.begin(), [](const RangeRow& row) { return row.family == Family; });
    std::ranges::sort(rows, std::ranges::greater{}, &RangeRow::upper);
    std::array<RangeStep, SettingsOf(Family)> steps{};
    for (std::size_t i = 0; i < rows.size(); ++i)
        steps[i] = {i + 1 < rows.size() ? rows[i + 1].upper : 0.0, rows[i].setting};
    return steps;
}();

} // namespace dorvex_ranges
