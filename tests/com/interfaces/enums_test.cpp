/*
 * Pins the numbers behind the driver's enumerators and the type that stores them. The storage type
 * is checked while compiling, the numbers when the tests run. Each test lists enumerators with the
 * value written out, or with the IVI class constant it must equal, and hands the list to
 * ExpectValues, which compares row by row. The tests share no state and can run in any order.
 */
#include "com/interfaces/DorvexEnums.h"

#include <ivi/dmm_enums.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <type_traits>

namespace {

// Compares the exact type and not only the size, so uint32_t would fail too. An enumeration
// declared without a fixed type leaves the choice to the compiler, which may pick an unsigned one
// when no enumerator is negative.
template <class E>
constexpr bool kIs32BitFixed = std::is_same_v<std::underlying_type_t<E>, int32_t>;
static_assert(kIs32BitFixed<DorvexIviDmmFunctionEnum>);
static_assert(kIs32BitFixed<DorvexRangeEnum>);
static_assert(kIs32BitFixed<DorvexReadingRateEnum>);
static_assert(kIs32BitFixed<DorvexSecondaryFunctionEnum>);
static_assert(kIs32BitFixed<DorvexSecondaryRangeEnum>);
static_assert(kIs32BitFixed<DorvexRTDSensorTypeEnum>);
static_assert(kIs32BitFixed<DorvexTemperatureUnitsEnum>);
// The sign matters here: the failure codes have the top bit set and are negative numbers in this
// type.
static_assert(kIs32BitFixed<DorvexErrorCodesEnum>);

// Both numbers are LONG, so enumerators of different types fit in one list. The name is kept
// because a failure would otherwise show two bare numbers.
struct Value {
    const char* name;
    LONG actual;
    LONG expected;
};
// clang-format off
#define VALUE(m, v) Value{#m, static_cast<LONG>(m), v}
// clang-format on

void ExpectValues(std::initializer_list<Value> values)
{
    // EXPECT carries on after a mismatch, so one run names every enumerator that is off.
    for (const auto& v : values)
        EXPECT_EQ(v.actual, v.expected) << v.name;
}

// The numbers are what clients, the command tables and the C layer exchange; the function numbers are not in
// declaration order and Temperature is 0.
TEST(DorvexEnums, FunctionNumbersMatchTheLibrary)
{
    // The second list covers the nine functions that have an IVI class constant; capacitance,
    // continuity, diode and temperature are checked by number only. As 0 is Temperature, a
    // zero-initialized function is a valid choice and cannot stand for "none".
    ExpectValues({
        VALUE(DorvexIviDmmFunctionDCVolts, 1),
        VALUE(DorvexIviDmmFunctionACVolts, 2),
        VALUE(DorvexIviDmmFunction2WireRes, 5),
        VALUE(DorvexIviDmmFunction4WireRes, 101),
        VALUE(DorvexIviDmmFunctionDCCurrent, 3),
        VALUE(DorvexIviDmmFunctionACCurrent, 4),
        VALUE(DorvexIviDmmFunctionACPlusDCVolts, 106),
        VALUE(DorvexIviDmmFunctionACPlusDCCurrent, 107),
        VALUE(DorvexIviDmmFunctionFreq, 104),
        VALUE(DorvexIviDmmFunctionCapacitance, 500),
        VALUE(DorvexIviDmmFunctionContinuity, 501),
        VALUE(DorvexIviDmmFunctionDiode, 502),
        VALUE(DorvexIviDmmFunctionTemperature, 0),
    });
    // The class functions map onto these without translation.
    ExpectValues({
        VALUE(DorvexIviDmmFunctionDCVolts, IviDmmFunctionDCVolts),
        VALUE(DorvexIviDmmFunctionACVolts, IviDmmFunctionACVolts),
        VALUE(DorvexIviDmmFunction2WireRes, IviDmmFunction2WireRes),
        VALUE(DorvexIviDmmFunction4WireRes, IviDmmFunction4WireRes),
        VALUE(DorvexIviDmmFunctionDCCurrent, IviDmmFunctionDCCurrent),
        VALUE(DorvexIviDmmFunctionACCurrent, IviDmmFunctionACCurrent),
        VALUE(DorvexIviDmmFunctionACPlusDCVolts, IviDmmFunctionACPlusDCVolts),
        VALUE(DorvexIviDmmFunctionACPlusDCCurrent, IviDmmFunctionACPlusDCCurrent),
        VALUE(DorvexIviDmmFunctionFreq, IviDmmFunctionFreq),
    });
}

// 0 to 41 in declaration order; the 1000 mA ranges come after the frequency ranges.
TEST(DorvexEnums, RangeNumbersRunInDeclarationOrder)
{
    // Numbers do not follow the size of a range: for DC current 10 mA, 100 mA and 10 A are 16 to
    // 18, but 1000 mA is 40. Code must not compare ranges by number. An enumerator inserted in the
    // middle would shift the implicit values after it. Autorange is 5 here, yet 0 among the
    // secondary ranges.
    ExpectValues({
        VALUE(DorvexRange100mVDC, 0),     VALUE(DorvexRange1000mVDC, 1),  VALUE(DorvexRange10VDC, 2),
        VALUE(DorvexRange100VDC, 3),      VALUE(DorvexRange1000VDC, 4),   VALUE(DorvexRangeAutoRange, 5),
        VALUE(DorvexRange100mVAC, 6),     VALUE(DorvexRange1000mVAC, 7),  VALUE(DorvexRange10VAC, 8),
        VALUE(DorvexRange100VAC, 9),      VALUE(DorvexRange750VAC, 10),   VALUE(DorvexRange100mVACDC, 11),
        VALUE(DorvexRange1000mVACDC, 12), VALUE(DorvexRange10VACDC, 13),  VALUE(DorvexRange100VACDC, 14),
        VALUE(DorvexRange750VACDC, 15),   VALUE(DorvexRange10mADC, 16),   VALUE(DorvexRange100mADC, 17),
        VALUE(DorvexRange10ADC, 18),      VALUE(DorvexRange10mAAC, 19),   VALUE(DorvexRange100mAAC, 20),
        VALUE(DorvexRange10AAC, 21),      VALUE(DorvexRange10mAACDC, 22), VALUE(DorvexRange100mAACDC, 23),
        VALUE(DorvexRange10AACDC, 24),    VALUE(DorvexRange100OHMS, 25),  VALUE(DorvexRange1000OHMS, 26),
        VALUE(DorvexRange10KOHMS, 27),    VALUE(DorvexRange100KOHMS, 28), VALUE(DorvexRange1000KOHMS, 29),
        VALUE(DorvexRange10MOHMS, 30),    VALUE(DorvexRange10nF, 31),     VALUE(DorvexRange100nF, 32),
        VALUE(DorvexRange1uF, 33),        VALUE(DorvexRange10uF, 34),     VALUE(DorvexRange100uF, 35),
        VALUE(DorvexRange100Hz, 36),      VALUE(DorvexRange1000Hz, 37),   VALUE(DorvexRange10KHz, 38),
        VALUE(DorvexRange100KHz, 39),     VALUE(DorvexRange1000mADC, 40), VALUE(DorvexRange1000mAAC, 41),
    });
}

TEST(DorvexEnums, SmallEnumerationsMatchTheLibrary)
{
    // Secondary functions are numbered separately from primary ones, although 1 to 4 agree.
    // Frequency is 5 here and 104 there, where 5 means 2-wire resistance, and 0 is None here but
    // Temperature there, so a cast from one to the other is wrong.
    ExpectValues({
        VALUE(DorvexReadingRateFast, 0),
        VALUE(DorvexReadingRateSlow, 1),
        VALUE(DorvexSecondaryFunctionNone, 0),
        VALUE(DorvexSecondaryFunctionDCVolts, 1),
        VALUE(DorvexSecondaryFunctionACVolts, 2),
        VALUE(DorvexSecondaryFunctionDCCurrent, 3),
        VALUE(DorvexSecondaryFunctionACCurrent, 4),
        VALUE(DorvexSecondaryFunctionFreq, 5),
        VALUE(DorvexSecondaryRangeAutoRange, 0),
        VALUE(DorvexSecondaryRange10mA, 1),
        VALUE(DorvexSecondaryRange100mA, 2),
        VALUE(DorvexSecondaryRange1000mA, 3),
        VALUE(DorvexSecondaryRange10A, 4),
        VALUE(DorvexRTDSensorTypeD100, 0),
        VALUE(DorvexRTDSensorTypeF100, 1),
        VALUE(DorvexRTDSensorTypePT100, 2),
        VALUE(DorvexRTDSensorTypePT385, 3),
        VALUE(DorvexRTDSensorTypePT3196, 4),
        VALUE(DorvexTemperatureUnitsCelcius, 0),
        VALUE(DorvexTemperatureUnitsFahrenheit, 1),
    });
}

// Stored as signed 32-bit numbers, read back as HRESULTs: the errors fail, the warnings succeed.
TEST(DorvexEnums, ErrorCodesAreTheDriversHResults)
{
    // The negative numbers are the HRESULTs read as signed: 0x80044214 is 2147762708, and less
    // 4294967296 that is -2147204588. The warnings stay positive, as 0x00044001 is 278529.
    ExpectValues({
        VALUE(E_DORVEX_IO_GENERAL, -2147204588),
        VALUE(E_DORVEX_IO_TIMEOUT, -2147204587),
        VALUE(E_DORVEX_MODEL_NOT_SUPPORTED, -2147204586),
        VALUE(S_DORVEX_NO_SECONDARY_FUNCTION_SELECTED, 278529),
        VALUE(S_DORVEX_DB_MODE_REQUIRES_VOLTS_AC_AS_PRIMARY_MEASUREMENT, 278530),
        VALUE(S_DORVEX_DB_MODE_REQUIRES_VOLTS_AC_OR_VOLTS_DC_AS_PRIMARY_MEASUREMENT, 278531),
    });
    EXPECT_EQ(static_cast<uint32_t>(E_DORVEX_IO_TIMEOUT), 0x80044215u);
    // FAILED and SUCCEEDED look at the sign, so the cast to HRESULT has to keep all 32 bits.
    EXPECT_TRUE(FAILED(static_cast<HRESULT>(E_DORVEX_MODEL_NOT_SUPPORTED)));
    EXPECT_TRUE(SUCCEEDED(static_cast<HRESULT>(S_DORVEX_NO_SECONDARY_FUNCTION_SELECTED)));
    EXPECT_EQ(static_cast<uint32_t>(S_DORVEX_NO_SECONDARY_FUNCTION_SELECTED), 0x00044001u);
}

} // namespace
