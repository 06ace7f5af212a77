#include "dmm/tables/NameConverters.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

TEST(DmmNameTables, ValuesGiveTheirTypeLibraryNames)
{
    const struct {
        const IEnumNameConverter* converter;
        std::int32_t value;
        const char* name; // null: unknown value
    } cases[] = {
        {GetFunctionNameConverter(), 101, "DorvexIviDmmFunction4WireRes"},
        {GetFunctionNameConverter(), 0, "DorvexIviDmmFunctionTemperature"},
        {GetFunctionNameConverter(), 107, "DorvexIviDmmFunctionACPlusDCCurrent"},
        {GetFunctionNameConverter(), 105, nullptr},
        {GetSecondaryFunctionNameConverter(), 0, "DorvexSecondaryFunctionNone"},
        {GetSecondaryFunctionNameConverter(), 5, "DorvexSecondaryFunctionFreq"},
        {GetSecondaryFunctionNameConverter(), 6, nullptr},
        {GetSecondaryRangeNameConverter(), 1, "DorvexSecondaryRange10mA"},
        {GetSecondaryRangeNameConverter(), 4, "DorvexSecondaryRange10A"},
        {GetSecondaryRangeNameConverter(), -1, nullptr},
        {GetIviDmmFunctionNameConverter(), 5, "IviDmmFunction2WireRes"},
        {GetIviDmmFunctionNameConverter(), 105, "IviDmmFunctionPeriod"},
        {GetIviDmmFunctionNameConverter(), 108, "IviDmmFunctionTemperature"},
        {GetIviDmmFunctionNameConverter(), 0, nullptr},
        {GetIviDmmFunctionNameConverter(), 500, nullptr},
    };
    for (const auto& c : cases) {
        ASSERT_NE(c.converter, nullptr);
        std::string name = "untouched";
        EXPECT_EQ(c.converter->ValueToName(c.value, name), c.name != nullptr) << c.value;
        EXPECT_EQ(name, c.name ? c.name : "untouched") << c.value;
    }
}

} // namespace
