// Every text the tables send is a word that the simulated meter understands, so an end-to-end run
// cannot fail on a misspelt command.

#include "dmm/tables/CommandConverters.h"

#include "sim/SimTables.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace sim = dorvex::sim;

TEST(DmmCommandTables, EveryTextIsKnownToTheSimulatedMeter)
{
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
            ASSERT_TRUE(converter->ValueToCommand("7452P", value, text)) << table.enumName << " " << value;
            EXPECT_TRUE(table.known(text)) << table.enumName << " " << value << " '" << text << "'";
        }
    }
}

} // namespace
