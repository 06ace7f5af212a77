#include <ivi/dmm_enums.h>

#include <gtest/gtest.h>

#include <type_traits>

namespace {

// Every class enumeration crosses the interfaces as a 32-bit signed value, and any such value must be a valid value
// of the type: clients pass numbers outside the named members and the driver hands them back unchanged.
template <class... E>
constexpr bool AllAreFixed32Bit = (... && (std::is_same_v<std::underlying_type_t<E>, LONG> && sizeof(E) == 4));
static_assert(
    AllAreFixed32Bit<IviDmmFunctionEnum, IviDmmApertureTimeUnitsEnum, IviDmmAutoZeroEnum, IviDmmMeasCompleteDestEnum,
                     IviDmmRefJunctionTypeEnum, IviDmmSampleTriggerEnum, IviDmmThermocoupleTypeEnum,
                     IviDmmTransducerTypeEnum, IviDmmTriggerSlopeEnum, IviDmmTriggerSourceEnum>);

TEST(IviDmmEnums, FunctionNumbersAreTheClassLibrarys)
{
    const struct {
        IviDmmFunctionEnum member;
        LONG number;
        const char* name;
    } cases[] = {
        {IviDmmFunctionDCVolts, 1, "DCVolts"},
        {IviDmmFunctionACVolts, 2, "ACVolts"},
        {IviDmmFunctionDCCurrent, 3, "DCCurrent"},
        {IviDmmFunctionACCurrent, 4, "ACCurrent"},
        {IviDmmFunction2WireRes, 5, "2WireRes"},
        {IviDmmFunction4WireRes, 101, "4WireRes"},
        {IviDmmFunctionFreq, 104, "Freq"},
        {IviDmmFunctionPeriod, 105, "Period"},
        {IviDmmFunctionACPlusDCVolts, 106, "ACPlusDCVolts"},
        {IviDmmFunctionACPlusDCCurrent, 107, "ACPlusDCCurrent"},
        {IviDmmFunctionTemperature, 108, "Temperature"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(static_cast<LONG>(c.member), c.number) << c.name;
}

} // namespace
