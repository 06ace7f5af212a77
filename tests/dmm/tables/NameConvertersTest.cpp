/*
 * Checks the converters between enumeration values and their type library names in both
 * directions. Each table lists a converter with its full set of expected names and some values
 * that must have none, and one loop runs every table through ValueToName and NameToValue. Names
 * don't repeat within a table, so each value must come back from its name unchanged, unlike the
 * command texts, where several values can share one.
 */
#include "dmm/tables/NameConverters.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

// A converter, the pairs it must translate both ways and the values it must refuse. The pointer
// comes from a getter and isn't released here.
struct NameTable {
    const IEnumNameConverter* converter;
    std::vector<std::pair<std::int32_t, const char*>> names;
    std::vector<std::int32_t> unknown;
};

TEST(DmmNameTables, ValuesGiveTheirTypeLibraryNames)
{
    // The two function enumerations share most numbers but not all. Temperature is 0 in the Dorvex
    // one and 108 in the IviDmm one, and 105 has a name only in the latter. Each table therefore
    // lists values of the other as unknown, which catches a getter that returns the wrong
    // converter.
    const NameTable tables[] = {
        {GetFunctionNameConverter(),
         {{1, "DorvexIviDmmFunctionDCVolts"},
          {2, "DorvexIviDmmFunctionACVolts"},
          {5, "DorvexIviDmmFunction2WireRes"},
          {101, "DorvexIviDmmFunction4WireRes"},
          {3, "DorvexIviDmmFunctionDCCurrent"},
          {4, "DorvexIviDmmFunctionACCurrent"},
          {106, "DorvexIviDmmFunctionACPlusDCVolts"},
          {107, "DorvexIviDmmFunctionACPlusDCCurrent"},
          {104, "DorvexIviDmmFunctionFreq"},
          {500, "DorvexIviDmmFunctionCapacitance"},
          {501, "DorvexIviDmmFunctionContinuity"},
          {502, "DorvexIviDmmFunctionDiode"},
          {0, "DorvexIviDmmFunctionTemperature"}},
         {105, 108, -1}},
        {GetSecondaryFunctionNameConverter(),
         {{0, "DorvexSecondaryFunctionNone"},
          {1, "DorvexSecondaryFunctionDCVolts"},
          {2, "DorvexSecondaryFunctionACVolts"},
          {3, "DorvexSecondaryFunctionDCCurrent"},
          {4, "DorvexSecondaryFunctionACCurrent"},
          {5, "DorvexSecondaryFunctionFreq"}},
         {6, -1}},
        {GetSecondaryRangeNameConverter(),
         {{0, "DorvexSecondaryRangeAutoRange"},
          {1, "DorvexSecondaryRange10mA"},
          {2, "DorvexSecondaryRange100mA"},
          {3, "DorvexSecondaryRange1000mA"},
          {4, "DorvexSecondaryRange10A"}},
         {5, -1}},
        {GetIviDmmFunctionNameConverter(),
         {{1, "IviDmmFunctionDCVolts"},
          {2, "IviDmmFunctionACVolts"},
          {3, "IviDmmFunctionDCCurrent"},
          {4, "IviDmmFunctionACCurrent"},
          {5, "IviDmmFunction2WireRes"},
          {101, "IviDmmFunction4WireRes"},
          {106, "IviDmmFunctionACPlusDCVolts"},
          {107, "IviDmmFunctionACPlusDCCurrent"},
          {104, "IviDmmFunctionFreq"},
          {105, "IviDmmFunctionPeriod"},
          {108, "IviDmmFunctionTemperature"}},
         {0, 500}},
    };
    for (const NameTable& table : tables) {
        ASSERT_NE(table.converter, nullptr);
        for (const auto& [value, expected] : table.names) {
            // Starts with a text that is no valid name, so a converter that returns true without
            // writing is noticed.
            std::string name = "untouched";
            EXPECT_TRUE(table.converter->ValueToName(value, name)) << value;
            EXPECT_EQ(name, expected) << value;
            // Not a value of any table, so a name that was accepted but not converted fails the
            // comparison.
            std::int32_t back = -1234;
            EXPECT_TRUE(table.converter->NameToValue(expected, back)) << expected;
            EXPECT_EQ(back, value) << expected;
        }
        for (std::int32_t value : table.unknown) {
            std::string name = "untouched";
            EXPECT_FALSE(table.converter->ValueToName(value, name)) << value;
            // On refusal the caller's string must keep its content.
            EXPECT_EQ(name, "untouched") << value;
        }
    }
}

} // namespace
