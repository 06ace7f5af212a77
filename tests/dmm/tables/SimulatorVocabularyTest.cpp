// Every text the tables send is a word that the simulated meter understands, and every line that the members
// build from them runs on it without an error, for both models, so an end-to-end run cannot fail on a misspelt
// command. A change to either side that breaks this shows here first.

#include "dmm/tables/CommandConverters.h"

#include "com/interfaces/DorvexEnums.h"
#include "sim/SimInstrument.h"
#include "sim/SimTables.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace sim = dorvex::sim;

// Looks at single words only: each text must be recognised by the simulator's own parser for that
// kind of word. Whether a word also works in a complete line is left to the tests below.
TEST(DmmCommandTables, EveryTextIsKnownToTheSimulatedMeter)
{
    // Both ends are included: all(0, 41) gives 42 values.
    const auto all = [](std::int32_t first, std::int32_t last) {
        std::vector<std::int32_t> values;
        for (std::int32_t v = first; v <= last; ++v)
            values.push_back(v);
        return values;
    };
    const struct {
        const char* enumName;
        const char* member;
        std::vector<std::int32_t> values;
        // The simulator's lookup for this kind of word. The range entry also lets ";" through, the
        // text for automatic range. The secondary entries start at 1 instead, which leaves out
        // their value 0 with the same text.
        std::function<bool(const std::string&)> known;
    } tables[] = {
        {"DorvexIviDmmFunctionEnum",
         "IDorvex.ConfigurePrimary",
         {1, 2, 5, 101, 3, 4, 106, 107, 104, 500, 501, 502, 0},
         [](const std::string& t) { return sim::FindFunction(t) != nullptr; }},
        {"DorvexRangeEnum", "IDorvex.ConfigurePrimary", all(0, 41),
         [](const std::string& t) { return t == ";" || sim::IsAnyRangeText(t); }},
        {"DorvexSecondaryFunctionEnum", "IDorvex.ConfigureSecondary", all(1, 5),
         [](const std::string& t) { return sim::FindSecondary(t) != nullptr; }},
        {"DorvexSecondaryRangeEnum", "IDorvex.ConfigureSecondary", all(1, 4),
         [](const std::string& t) { return sim::IsAnyRangeText(t); }},
        {"DorvexRTDSensorTypeEnum", "IDorvexTemperatureRTD.ConfigureRTD_4W", all(0, 4),
         [](const std::string& t) { return sim::ParseRtdSensor(t).has_value(); }},
        {"DorvexTemperatureUnitsEnum", "IDorvexTemperatureRTD.ConfigureRTD_4W", all(0, 1),
         [](const std::string& t) { return sim::ParseTemperatureUnits(t).has_value(); }},
    };
    for (const auto& table : tables) {
        const IEnumCommandConverter* converter = DorvexGetEnumCommandConverter(table.enumName, table.member);
        ASSERT_NE(converter, nullptr) << table.enumName;
        for (std::int32_t value : table.values) {
            std::string text;
            // Stops at a value without a text, since there would be no word to look up.
            ASSERT_TRUE(converter->ValueToCommand("7452P", value, text)) << table.enumName << " " << value;
            EXPECT_TRUE(table.known(text)) << table.enumName << " " << value << " '" << text << "'";
        }
    }
}

// One command line as a member's template builds it, and the line that brings the meter into a state that
// allows it (the primary function that a secondary or processed measurement needs).
struct DriverLine {
    // May be empty. It is sent as a line of its own and must not produce a reply.
    std::string setup;
    std::string command;
    // True if the command must be answered. A reply to a plain command counts as a failure just as
    // a missing one does.
    bool query;
};

// Builds command lines for one model from the real converter tables, so a changed text reaches the
// simulator without an edit here. Only the fixed texts and the headers are spelt out.
class DriverVocabulary {
public:
    explicit DriverVocabulary(std::string model) : model_(std::move(model)) {}

    // Returns the text for a value as the given member would send it. A missing converter or text
    // is recorded as a failure, but the call still returns, so Lines can finish its list; the
    // fatal ASSERT macros can't be used in a function that returns a value.
    std::string Text(const char* enumName, const char* member, std::int32_t value) const
    {
        const IEnumCommandConverter* converter = DorvexGetEnumCommandConverter(enumName, member);
        std::string text;
        if (!converter || !converter->ValueToCommand(model_, value, text))
            ADD_FAILURE() << model_ << ": no text for " << enumName << " " << value << " in " << member;
        return text;
    }

    // Every line of the members that configure, read and reset the meter, besides the primary function and range
    // (those are checked with the state they set). Fixed texts are written as the members' templates have them.
    std::vector<DriverLine> Lines() const
    {
        // The setup may hold several commands: "VAC;VDC2 ;" turns on a secondary measurement
        // before READ2? asks for both readings. WATTS? and VA? likewise need their calculation
        // switched on first.
        std::vector<DriverLine> lines{
            {"", "CONT", false},
            {"", "DIODE", false},
            {"", "*RST;*OPC?", true},
            {"", "EER?", true},
            {"", "*ESR?", true},
            {"", "*CLS", false},
            {"", "*IDN?", true},
            {"", "READ?", true},
            {"VAC;VDC2 ;", "READ2?", true},
            {"VAC", "WATTS 8", false},
            {"VDC", "VA", false},
            {"VAC", "AXB 2 0.5", false},
            {"VAC", "CANCEL", false},
            {"VAC", "DBOFF", false},
            {"VAC;WATTS 8", "WATTS?", true},
            {"VDC;VA", "VA?", true},
            {"CAP", "AXB -1e-020 1.5e+003", false},
        };
        // -1 and 0 are the two VARIANT_BOOL values; for IDorvex.Null they give NULL and NULLOFF.
        for (std::int32_t enable : {-1, 0})
            lines.push_back({"", Text("VARIANT_BOOL", "IDorvex.Null", enable), false});
        for (std::int32_t rate : {DorvexReadingRateFast, DorvexReadingRateSlow})
            lines.push_back({"", "SPEED " + Text("DorvexReadingRateEnum", "IDorvex.ReadingRate", rate), false});
        // Each reference resistance is a line of its own, such as "DB 600", so one that the meter
        // doesn't accept is named in the failure.
        for (int ohms : {50, 75, 93, 110, 124, 125, 135, 150, 250, 300, 500, 600, 800, 900, 1000, 1200, 8000})
            lines.push_back({"VAC", "DB " + std::to_string(ohms), false});

        const char* const secondaryMember = "IDorvex.ConfigureSecondary";
        for (std::int32_t function = DorvexSecondaryFunctionDCVolts; function <= DorvexSecondaryFunctionFreq;
             ++function) {
            const std::string header = Text("DorvexSecondaryFunctionEnum", secondaryMember, function);
            // VAC2 is tried with VDC as the primary function and the others with VAC, so the two
            // displays never measure the same function.
            const std::string setup = function == DorvexSecondaryFunctionACVolts ? "VDC" : "VAC";
            // Gives the header followed by ";" for automatic range, for example "VDC2 ;".
            lines.push_back(
                {setup, header + " " + Text("DorvexSecondaryRangeEnum", secondaryMember, DorvexSecondaryRangeAutoRange),
                 false});
            // Only the two currents have ranges to choose from, so voltages and frequency end with
            // this one line. Each current gets six: two automatic forms and four ranges.
            if (function != DorvexSecondaryFunctionDCCurrent && function != DorvexSecondaryFunctionACCurrent)
                continue;
            lines.push_back({setup, header, false}); // automatic current range: the header alone
            // Steps through the enumerators by value, so the ranges between 10 mA and 10 A must
            // stay consecutive.
            for (std::int32_t range = DorvexSecondaryRange10mA; range <= DorvexSecondaryRange10A; ++range)
                lines.push_back(
                    {setup, header + " " + Text("DorvexSecondaryRangeEnum", secondaryMember, range), false});
        }

        // The header and the member must stay paired, as the 2-wire and 4-wire members have
        // converters of their own. With the sensors and both units this gives lines such as
        // "4WTEMP PT385 C".
        for (const auto& [header, member] : {std::pair{"2WTEMP", "IDorvexTemperatureRTD.ConfigureRTD_2W"},
                                             std::pair{"4WTEMP", "IDorvexTemperatureRTD.ConfigureRTD_4W"}}) {
            for (std::int32_t sensor = DorvexRTDSensorTypeD100; sensor <= DorvexRTDSensorTypePT3196; ++sensor) {
                for (std::int32_t units : {DorvexTemperatureUnitsCelcius, DorvexTemperatureUnitsFahrenheit}) {
                    lines.push_back({"",
                                     std::string(header) + " " + Text("DorvexRTDSensorTypeEnum", member, sensor) + " " +
                                         Text("DorvexTemperatureUnitsEnum", member, units),
                                     false});
                }
            }
        }
        // The order of the list doesn't matter to the test, which runs every entry on a new meter.
        return lines;
    }

private:
    std::string model_;
};

const char* const kModels[] = {"7452P", "7452"};

// Sends each line to a meter of its own, so no state or error carries over and any entry can be
// moved or removed alone.
TEST(DmmCommandTables, EveryLineTheDriverSendsIsServedWithoutError)
{
    for (const char* model : kModels) {
        for (const DriverLine& line : DriverVocabulary(model).Lines()) {
            SCOPED_TRACE(std::string(model) + ": " + line.setup + " / " + line.command);
            sim::SimInstrument meter(sim::SimIdentity{"Brevalon", model, "SN1", "1.00"});
            // An empty setup goes through as well: an empty line must give no reply.
            EXPECT_EQ(meter.ProcessLine(line.setup), std::nullopt);
            const std::optional<std::string> reply = meter.ProcessLine(line.command);
            // Only the presence of a reply is checked, not its content.
            EXPECT_EQ(reply.has_value(), line.query);
            // Read after both lines, so an error that the setup leaves in the status counts too.
            // Without this check, a command that was rejected without a reply would look like one
            // that worked.
            EXPECT_EQ(meter.EventStatus(), 0);
        }
    }
}

// Each function and every range that Configure can choose for it (automatic included) select that function and
// range on the meter: a text that named another function would pass a plain vocabulary check.
TEST(DmmCommandTables, EveryPrimaryFunctionAndItsRangesSetTheMeter)
{
    // Appends first to last, both included, to the list passed in. That list is a copy, so
    // autoOnly can be used again: span(6, 10, autoOnly) is automatic range followed by 6, 7, 8, 9
    // and 10.
    const auto span = [](std::int32_t first, std::int32_t last, std::vector<std::int32_t> values) {
        for (std::int32_t v = first; v <= last; ++v)
            values.push_back(v);
        return values;
    };
    const std::vector<std::int32_t> autoOnly{DorvexRangeAutoRange};
    // Listed by name because the 1000 mA ranges are numbered apart from the other currents, so a
    // single span would miss them.
    const std::vector<std::int32_t> dcCurrent{DorvexRangeAutoRange, DorvexRange10mADC, DorvexRange100mADC,
                                              DorvexRange1000mADC, DorvexRange10ADC};
    const std::vector<std::int32_t> acCurrent{DorvexRangeAutoRange, DorvexRange10mAAC, DorvexRange100mAAC,
                                              DorvexRange1000mAAC, DorvexRange10AAC};
    // DC volts passes an empty list to span because 0 to 5 already contains the row with ";". AC
    // plus DC volts takes in two groups, 6 to 10 and 11 to 15, which have the same texts, and AC
    // plus DC current adds 22 to 24 to the AC ranges.
    const struct {
        std::int32_t function;
        sim::Function expected;
        std::vector<std::int32_t> ranges;
    } functions[] = {
        {DorvexIviDmmFunctionDCVolts, sim::Function::DcVolts, span(0, 5, {})},
        {DorvexIviDmmFunctionACVolts, sim::Function::AcVolts, span(6, 10, autoOnly)},
        {DorvexIviDmmFunctionACPlusDCVolts, sim::Function::AcDcVolts, span(6, 15, autoOnly)},
        {DorvexIviDmmFunctionDCCurrent, sim::Function::DcCurrent, dcCurrent},
        {DorvexIviDmmFunctionACCurrent, sim::Function::AcCurrent, acCurrent},
        {DorvexIviDmmFunctionACPlusDCCurrent, sim::Function::AcDcCurrent, span(22, 24, acCurrent)},
        {DorvexIviDmmFunction2WireRes, sim::Function::Resistance2W, span(25, 30, autoOnly)},
        {DorvexIviDmmFunction4WireRes, sim::Function::Resistance4W, span(25, 30, autoOnly)},
        {DorvexIviDmmFunctionFreq, sim::Function::Frequency, span(36, 39, autoOnly)},
        {DorvexIviDmmFunctionCapacitance, sim::Function::Capacitance, span(31, 35, autoOnly)},
        {DorvexIviDmmFunctionContinuity, sim::Function::Continuity, autoOnly},
        {DorvexIviDmmFunctionDiode, sim::Function::Diode, autoOnly},
        {DorvexIviDmmFunctionTemperature, sim::Function::Temperature, autoOnly},
    };
    const char* const member = "IDorvex.ConfigurePrimary";
    for (const char* model : kModels) {
        const DriverVocabulary vocabulary(model);
        for (const auto& function : functions) {
            for (std::int32_t range : function.ranges) {
                // Kept apart from the line because it is needed again below for the range that the
                // meter should report.
                const std::string rangeText = vocabulary.Text("DorvexRangeEnum", member, range);
                // Function and range are joined by a blank, as in "VDC 10V", or "VDC ;" for
                // automatic range.
                const std::string line =
                    vocabulary.Text("DorvexIviDmmFunctionEnum", member, function.function) + " " + rangeText;
                SCOPED_TRACE(std::string(model) + ": " + line);
                // A new meter for each line, so a range left over from the previous one can't make
                // a failing command look right.
                sim::SimInstrument meter;
                // Start from another function, so that a command that changed nothing would show.
                meter.ProcessLine(function.expected == sim::Function::AcVolts ? "VDC 10V" : "VAC 10V");
                EXPECT_EQ(meter.ProcessLine(line), std::nullopt);
                EXPECT_EQ(meter.EventStatus(), 0);
                // Needed beside the range check, because range texts repeat: 100MV is valid for DC
                // volts and for AC volts, and only the function tells them apart.
                EXPECT_EQ(meter.State().function, function.expected);
                // In automatic range the meter reports an empty text, not the ";" that selected
                // it. Any other range must be reported with the same word that was sent.
                EXPECT_EQ(meter.State().range, rangeText == ";" ? "" : rangeText);
            }
        }
    }
}

} // namespace
