/*
 * Holds the fixed command vocabulary: headers, range texts, limits, sensors, units and decibel
 * references, with lookups that ignore case. Text coming in is searched linearly, while
 * enumeration values index the arrays directly, so row order must match the enumerations. The
 * lookups return pointers or references to these static rows, which stay valid while the program
 * runs, or null when nothing matches.
 */
#include "sim/SimTables.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace dorvex::sim {
namespace {

using R = RangeEntry;
// Each range pairs its command text with full scale in base units, so "100MV" is 0.1 and compares
// directly with a sample in volts.
constexpr std::array kDcVoltRanges{R{"100MV", 0.1}, R{"1000MV", 1.0}, R{"10V", 10.0}, R{"100V", 100.0},
                                   R{"1000V", 1000.0}};
constexpr std::array kAcVoltRanges{R{"100MV", 0.1}, R{"1000MV", 1.0}, R{"10V", 10.0}, R{"100V", 100.0},
                                   R{"750V", 750.0}};
// Shared by the primary current functions and both second-display currents, so a change here
// affects all of them.
constexpr std::array kCurrentRanges{R{"10MA", 0.01}, R{"100MA", 0.1}, R{"1000MA", 1.0}, R{"10A", 10.0}};
constexpr std::array kResistanceRanges{R{"100", 100.0}, R{"1000", 1e3},  R{"10K", 1e4},
                                       R{"100K", 1e5},  R{"1000K", 1e6}, R{"10M", 1e7}};
constexpr std::array kFrequencyRanges{R{"100HZ", 100.0}, R{"1000HZ", 1e3}, R{"10KHZ", 1e4}, R{"100KHZ", 1e5}};
constexpr std::array kCapacitanceRanges{R{"10NF", 1e-8}, R{"100NF", 1e-7}, R{"1UF", 1e-6}, R{"10UF", 1e-5},
                                        R{"100UF", 1e-4}};
// For functions without selectable ranges. Any range argument then fails in FindRange, and the
// caller picks the error with IsAnyRangeText.
constexpr std::span<const RangeEntry> kNoRanges{};

// Indexed by Function.
const std::array<FunctionEntry, 13> kFunctions{{
    {Function::DcVolts, "VDC", kDcVoltRanges, 1000.0, "OVLOAD"},
    {Function::AcVolts, "VAC", kAcVoltRanges, 750.0, "OVLOAD"},
    {Function::AcDcVolts, "VACDC", kAcVoltRanges, 750.0, "OVLOAD"},
    {Function::DcCurrent, "IDC", kCurrentRanges, 10.0, "OVLOAD"},
    {Function::AcCurrent, "IAC", kCurrentRanges, 10.0, "OVLOAD"},
    {Function::AcDcCurrent, "IACDC", kCurrentRanges, 10.0, "OVLOAD"},
    {Function::Resistance2W, "2WOHMS", kResistanceRanges, 1e7, "OVLOAD"},
    {Function::Resistance4W, "4WOHMS", kResistanceRanges, 1e7, "OVLOAD"},
    {Function::Frequency, "FREQ", kFrequencyRanges, 1e5, "OVLOAD"},
    {Function::Capacitance, "CAP", kCapacitanceRanges, 1e-4, "OVLOAD"},
    {Function::Continuity, "CONT", kNoRanges, 1000.0, "OPEN"},
    {Function::Diode, "DIODE", kNoRanges, 2.0, "OVLOAD"},
    {Function::Temperature, "TEMP", kNoRanges, 850.0, "OVLOAD"},
}};

// Indexed by SecondaryFunction.
const std::array<SecondaryEntry, 6> kSecondaries{{
    {SecondaryFunction::None, "", Quantity::DcVolts, kNoRanges, 0.0},
    {SecondaryFunction::DcVolts, "VDC2", Quantity::DcVolts, kNoRanges, 1000.0},
    {SecondaryFunction::AcVolts, "VAC2", Quantity::AcVolts, kNoRanges, 750.0},
    {SecondaryFunction::DcCurrent, "IDC2", Quantity::DcCurrent, kCurrentRanges, 10.0},
    {SecondaryFunction::AcCurrent, "IAC2", Quantity::AcCurrent, kCurrentRanges, 10.0},
    {SecondaryFunction::Frequency, "FREQ2", Quantity::Frequency, kNoRanges, 1e5},
}};

// A position here is cast to RtdSensor and back, so a new text must go where its enumerator
// stands. The unit texts below follow the same rule.
constexpr std::array<std::string_view, 5> kSensorTexts{"D100", "F100", "PT100", "PT385", "PT3196"};
constexpr std::array<std::string_view, 2> kUnitTexts{"C", "F"};
// In ohms. Decibels divides by the chosen value, so zero must not be added.
constexpr std::array kDbReferences{50, 75, 93, 110, 124, 125, 135, 150, 250, 300, 500, 600, 800, 900, 1000, 1200, 8000};

// Returns the position of the first match, which the parsers cast to their enumeration.
template <std::size_t N>
std::optional<std::size_t> IndexOf(const std::array<std::string_view, N>& texts, std::string_view text)
{
    for (std::size_t i = 0; i < N; ++i) {
        if (EqualsNoCase(texts[i], text))
            return i;
    }
    return std::nullopt;
}

} // namespace

// Texts of different length are never equal, so no prefix matches. The lambda takes unsigned char
// because toupper is undefined for negative values other than EOF, which plain char could yield
// for bytes above 127.
bool EqualsNoCase(std::string_view a, std::string_view b)
{
    return std::ranges::equal(a, b,
                              [](unsigned char x, unsigned char y) { return std::toupper(x) == std::toupper(y); });
}

const FunctionEntry* FindFunction(std::string_view header)
{
    auto it = std::ranges::find_if(kFunctions, [&](const FunctionEntry& f) { return EqualsNoCase(f.header, header); });
    return it == kFunctions.end() ? nullptr : &*it;
}

const FunctionEntry& Describe(Function function)
{
    // No bounds check, so only real enumerators may be passed, and a row in the wrong place would
    // silently describe another function.
    return kFunctions[static_cast<std::size_t>(function)];
}

const SecondaryEntry* FindSecondary(std::string_view header)
{
    // The row for None has an empty header, which an empty search text would match; this keeps
    // None from being selected by a command.
    if (header.empty())
        return nullptr;
    auto it =
        std::ranges::find_if(kSecondaries, [&](const SecondaryEntry& s) { return EqualsNoCase(s.header, header); });
    return it == kSecondaries.end() ? nullptr : &*it;
}

const SecondaryEntry& Describe(SecondaryFunction function)
{
    return kSecondaries[static_cast<std::size_t>(function)];
}

// Searches only the given table, so "750V" is found for AC volts but not for DC volts. The pointer
// refers to the caller's table, not to a copy.
const RangeEntry* FindRange(std::span<const RangeEntry> ranges, std::string_view text)
{
    auto it = std::ranges::find_if(ranges, [&](const RangeEntry& r) { return EqualsNoCase(r.text, text); });
    return it == ranges.end() ? nullptr : &*it;
}

// Lets callers tell a range that belongs elsewhere from a word that is no range at all: "10NF" is
// true for any function, "10X" is false. The primary tables are enough, because the second display
// uses the same current table.
bool IsAnyRangeText(std::string_view text)
{
    return std::ranges::any_of(kFunctions,
                               [&](const FunctionEntry& f) { return FindRange(f.ranges, text) != nullptr; });
}

// Maps by position: "pt100" matches index 2 and becomes the enumerator with value 2. RtdSensorText
// is the inverse and returns the upper-case spelling.
std::optional<RtdSensor> ParseRtdSensor(std::string_view text)
{
    auto i = IndexOf(kSensorTexts, text);
    return i ? std::optional(static_cast<RtdSensor>(*i)) : std::nullopt;
}

std::string_view RtdSensorText(RtdSensor sensor)
{
    return kSensorTexts[static_cast<std::size_t>(sensor)];
}

std::optional<TemperatureUnits> ParseTemperatureUnits(std::string_view text)
{
    auto i = IndexOf(kUnitTexts, text);
    return i ? std::optional(static_cast<TemperatureUnits>(*i)) : std::nullopt;
}

std::string_view TemperatureUnitsText(TemperatureUnits units)
{
    return kUnitTexts[static_cast<std::size_t>(units)];
}

// Exact match only, with no rounding to the nearest entry: 600 passes, 601 does not.
bool IsDbReference(int ohms)
{
    return std::ranges::find(kDbReferences, ohms) != kDbReferences.end();
}

} // namespace dorvex::sim
