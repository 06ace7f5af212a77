// The meter's command vocabulary: function headers, range texts and the RTD and unit words.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "sim/SimTypes.h"

namespace dorvex::sim {

struct RangeEntry {
    std::string_view text;
    double fullScale;
};

struct FunctionEntry {
    Function function;
    std::string_view header;
    std::span<const RangeEntry> ranges; // ascending; empty for functions without ranges
    double limit;                       // largest value the function can show (largest range when ranged)
    std::string_view overloadText;      // the reply to "READ?" when the value is beyond range
};

struct SecondaryEntry {
    SecondaryFunction function;
    std::string_view header;
    Quantity quantity;
    std::span<const RangeEntry> ranges; // fixed ranges; automatic is always allowed
    double autoLimit;
};

// Header and word comparisons ignore case, as the meter's parser does.
bool EqualsNoCase(std::string_view a, std::string_view b);

const FunctionEntry* FindFunction(std::string_view header);
const FunctionEntry& Describe(Function function);
const SecondaryEntry* FindSecondary(std::string_view header);
const SecondaryEntry& Describe(SecondaryFunction function);

const RangeEntry* FindRange(std::span<const RangeEntry> ranges, std::string_view text);
// True when the text names a range of any function: then a mismatch is a wrong setting, not a typo.
bool IsAnyRangeText(std::string_view text);

std::optional<RtdSensor> ParseRtdSensor(std::string_view text);
std::string_view RtdSensorText(RtdSensor sensor);
std::optional<TemperatureUnits> ParseTemperatureUnits(std::string_view text);
std::string_view TemperatureUnitsText(TemperatureUnits units);

bool IsDbReference(int ohms);

} // namespace dorvex::sim
