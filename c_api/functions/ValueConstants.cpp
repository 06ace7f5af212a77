// dorvex.h names the values of the enumerated parameters for C clients. Its numbers must be those of the
// enumerations the driver checks against, so each list below pairs a driver value with its C name, and the build
// fails when a number differs or when an enumeration gains or loses a member that the list does not follow.
#include "c_api/include/dorvex.h"
#include "com/interfaces/DorvexEnums.h"
#include "com/interfaces/DorvexRanges.h"
#include "dmm/processed/DbReferenceImpedances.h"

#include <ivi/dmm_enums.h>

#include <algorithm>
#include <array>
#include <iterator>

namespace {

// clang-format off
#define DORVEX_C_DorvexIviDmmFunctionEnum(X)                                                                           \
    X(DorvexIviDmmFunctionDCVolts, DORVEX_VAL_FUNCTION_DC_VOLTS)                                                       \
    X(DorvexIviDmmFunctionACVolts, DORVEX_VAL_FUNCTION_AC_VOLTS)                                                       \
    X(DorvexIviDmmFunction2WireRes, DORVEX_VAL_FUNCTION_2_WIRE_RES)                                                    \
    X(DorvexIviDmmFunction4WireRes, DORVEX_VAL_FUNCTION_4_WIRE_RES)                                                    \
    X(DorvexIviDmmFunctionDCCurrent, DORVEX_VAL_FUNCTION_DC_CURRENT)                                                   \
    X(DorvexIviDmmFunctionACCurrent, DORVEX_VAL_FUNCTION_AC_CURRENT)                                                   \
    X(DorvexIviDmmFunctionACPlusDCVolts, DORVEX_VAL_FUNCTION_AC_PLUS_DC_VOLTS)                                         \
    X(DorvexIviDmmFunctionACPlusDCCurrent, DORVEX_VAL_FUNCTION_AC_PLUS_DC_CURRENT)                                     \
    X(DorvexIviDmmFunctionFreq, DORVEX_VAL_FUNCTION_FREQ)                                                              \
    X(DorvexIviDmmFunctionCapacitance, DORVEX_VAL_FUNCTION_CAPACITANCE)                                                \
    X(DorvexIviDmmFunctionContinuity, DORVEX_VAL_FUNCTION_CONTINUITY)                                                  \
    X(DorvexIviDmmFunctionDiode, DORVEX_VAL_FUNCTION_DIODE)                                                            \
    X(DorvexIviDmmFunctionTemperature, DORVEX_VAL_FUNCTION_TEMPERATURE)

// The order is that of the enumeration, not a grouping by quantity: automatic range sits sixth, as
// number 5, between the DC and AC volts, and the two 1000 mA ranges come last, as 40 and 41, away
// from the other currents. Moving them beside their neighbours would fail the first check below,
// because the lists are compared position by position.
#define DORVEX_C_DorvexRangeEnum(X)                                                                                    \
    X(DorvexRange100mVDC, DORVEX_VAL_RANGE_100MV_DC)                                                                   \
    X(DorvexRange1000mVDC, DORVEX_VAL_RANGE_1000MV_DC)                                                                 \
    X(DorvexRange10VDC, DORVEX_VAL_RANGE_10V_DC)                                                                       \
    X(DorvexRange100VDC, DORVEX_VAL_RANGE_100V_DC)                                                                     \
    X(DorvexRange1000VDC, DORVEX_VAL_RANGE_1000V_DC)                                                                   \
    X(DorvexRangeAutoRange, DORVEX_VAL_RANGE_AUTO)                                                                     \
    X(DorvexRange100mVAC, DORVEX_VAL_RANGE_100MV_AC)                                                                   \
    X(DorvexRange1000mVAC, DORVEX_VAL_RANGE_1000MV_AC)                                                                 \
    X(DorvexRange10VAC, DORVEX_VAL_RANGE_10V_AC)                                                                       \
    X(DorvexRange100VAC, DORVEX_VAL_RANGE_100V_AC)                                                                     \
    X(DorvexRange750VAC, DORVEX_VAL_RANGE_750V_AC)                                                                     \
    X(DorvexRange100mVACDC, DORVEX_VAL_RANGE_100MV_AC_DC)                                                              \
    X(DorvexRange1000mVACDC, DORVEX_VAL_RANGE_1000MV_AC_DC)                                                            \
    X(DorvexRange10VACDC, DORVEX_VAL_RANGE_10V_AC_DC)                                                                  \
    X(DorvexRange100VACDC, DORVEX_VAL_RANGE_100V_AC_DC)                                                                \
    X(DorvexRange750VACDC, DORVEX_VAL_RANGE_750V_AC_DC)                                                                \
    X(DorvexRange10mADC, DORVEX_VAL_RANGE_10MA_DC)                                                                     \
    X(DorvexRange100mADC, DORVEX_VAL_RANGE_100MA_DC)                                                                   \
    X(DorvexRange10ADC, DORVEX_VAL_RANGE_10A_DC)                                                                       \
    X(DorvexRange10mAAC, DORVEX_VAL_RANGE_10MA_AC)                                                                     \
    X(DorvexRange100mAAC, DORVEX_VAL_RANGE_100MA_AC)                                                                   \
    X(DorvexRange10AAC, DORVEX_VAL_RANGE_10A_AC)                                                                       \
    X(DorvexRange10mAACDC, DORVEX_VAL_RANGE_10MA_AC_DC)                                                                \
    X(DorvexRange100mAACDC, DORVEX_VAL_RANGE_100MA_AC_DC)                                                              \
    X(DorvexRange10AACDC, DORVEX_VAL_RANGE_10A_AC_DC)                                                                  \
    X(DorvexRange100OHMS, DORVEX_VAL_RANGE_100_OHMS)                                                                   \
    X(DorvexRange1000OHMS, DORVEX_VAL_RANGE_1000_OHMS)                                                                 \
    X(DorvexRange10KOHMS, DORVEX_VAL_RANGE_10K_OHMS)                                                                   \
    X(DorvexRange100KOHMS, DORVEX_VAL_RANGE_100K_OHMS)                                                                 \
    X(DorvexRange1000KOHMS, DORVEX_VAL_RANGE_1000K_OHMS)                                                               \
    X(DorvexRange10MOHMS, DORVEX_VAL_RANGE_10M_OHMS)                                                                   \
    X(DorvexRange10nF, DORVEX_VAL_RANGE_10NF)                                                                          \
    X(DorvexRange100nF, DORVEX_VAL_RANGE_100NF)                                                                        \
    X(DorvexRange1uF, DORVEX_VAL_RANGE_1UF)                                                                            \
    X(DorvexRange10uF, DORVEX_VAL_RANGE_10UF)                                                                          \
    X(DorvexRange100uF, DORVEX_VAL_RANGE_100UF)                                                                        \
    X(DorvexRange100Hz, DORVEX_VAL_RANGE_100HZ)                                                                        \
    X(DorvexRange1000Hz, DORVEX_VAL_RANGE_1000HZ)                                                                      \
    X(DorvexRange10KHz, DORVEX_VAL_RANGE_10KHZ)                                                                        \
    X(DorvexRange100KHz, DORVEX_VAL_RANGE_100KHZ)                                                                      \
    X(DorvexRange1000mADC, DORVEX_VAL_RANGE_1000MA_DC)                                                                 \
    X(DorvexRange1000mAAC, DORVEX_VAL_RANGE_1000MA_AC)

// Order counts even when each pair is right. With these two lines exchanged the members would read
// 1, 0 against the driver's 0, 1, and the build would stop at the first assertion.
#define DORVEX_C_DorvexReadingRateEnum(X)                                                                              \
    X(DorvexReadingRateFast, DORVEX_VAL_READING_RATE_FAST)                                                             \
    X(DorvexReadingRateSlow, DORVEX_VAL_READING_RATE_SLOW)

// These numbers are separate from those of the primary functions. Frequency is 5 here but 104
// there, where 5 is 2-wire resistance, so pairing the frequency member with
// DORVEX_VAL_FUNCTION_FREQ would fail the build. DC volts is 1 in both sets, and a mix-up there
// would pass, since the checks see numbers and not names.
#define DORVEX_C_DorvexSecondaryFunctionEnum(X)                                                                        \
    X(DorvexSecondaryFunctionNone, DORVEX_VAL_SECONDARY_FUNCTION_NONE)                                                 \
    X(DorvexSecondaryFunctionDCVolts, DORVEX_VAL_SECONDARY_FUNCTION_DC_VOLTS)                                          \
    X(DorvexSecondaryFunctionACVolts, DORVEX_VAL_SECONDARY_FUNCTION_AC_VOLTS)                                          \
    X(DorvexSecondaryFunctionDCCurrent, DORVEX_VAL_SECONDARY_FUNCTION_DC_CURRENT)                                      \
    X(DorvexSecondaryFunctionACCurrent, DORVEX_VAL_SECONDARY_FUNCTION_AC_CURRENT)                                      \
    X(DorvexSecondaryFunctionFreq, DORVEX_VAL_SECONDARY_FUNCTION_FREQ)

// Automatic range is 0 here and 5 among the primary ranges, and 10 mA is 1 here against 16, 19 or
// 22 there. The two sets of range names therefore cannot stand in for each other, and each has its
// own list.
#define DORVEX_C_DorvexSecondaryRangeEnum(X)                                                                           \
    X(DorvexSecondaryRangeAutoRange, DORVEX_VAL_SECONDARY_RANGE_AUTO)                                                  \
    X(DorvexSecondaryRange10mA, DORVEX_VAL_SECONDARY_RANGE_10MA)                                                       \
    X(DorvexSecondaryRange100mA, DORVEX_VAL_SECONDARY_RANGE_100MA)                                                     \
    X(DorvexSecondaryRange1000mA, DORVEX_VAL_SECONDARY_RANGE_1000MA)                                                   \
    X(DorvexSecondaryRange10A, DORVEX_VAL_SECONDARY_RANGE_10A)

// A sensor type added to the enumeration needs a name in dorvex.h and a line here at the same
// position. Until then the driver's list has six entries and this one five, and lists of unequal
// length never compare equal.
#define DORVEX_C_DorvexRTDSensorTypeEnum(X)                                                                            \
    X(DorvexRTDSensorTypeD100, DORVEX_VAL_RTD_SENSOR_D100)                                                             \
    X(DorvexRTDSensorTypeF100, DORVEX_VAL_RTD_SENSOR_F100)                                                             \
    X(DorvexRTDSensorTypePT100, DORVEX_VAL_RTD_SENSOR_PT100)                                                           \
    X(DorvexRTDSensorTypePT385, DORVEX_VAL_RTD_SENSOR_PT385)                                                           \
    X(DorvexRTDSensorTypePT3196, DORVEX_VAL_RTD_SENSOR_PT3196)

// The member has to be spelled as the enumeration declares it, Celcius, while the C name is
// spelled CELSIUS. The difference does no harm to the check, which compares only the two numbers.
#define DORVEX_C_DorvexTemperatureUnitsEnum(X)                                                                         \
    X(DorvexTemperatureUnitsCelcius, DORVEX_VAL_TEMPERATURE_UNITS_CELSIUS)                                             \
    X(DorvexTemperatureUnitsFahrenheit, DORVEX_VAL_TEMPERATURE_UNITS_FAHRENHEIT)
// clang-format on

// An enumeration's values in declaration order, from the driver's list and from the C names paired with them.
#define DORVEX_VALUE_OF(member, value) static_cast<long>(value),
// Picks the driver's half of each pair. The cast gives enumerators of different types one common
// type, long, so that they can fill an array, and the comma after the last element is allowed in a
// braced list.
#define DORVEX_MEMBER_OF(member, cName) static_cast<long>(member),
// Picks the C half of the same pair. The C names are macros, so the preprocessor replaces them
// with their numbers: the capacitance entry becomes static_cast<long>(500).
#define DORVEX_C_NAME_OF(member, cName) static_cast<long>(cName),
// Checks one enumeration in two steps. The first assertion compares the driver's own list with the
// members written here, which catches a member that was added, removed or moved. The second
// compares those members with their C names, which catches a wrong number: if 10 V DC were paired
// with DORVEX_VAL_RANGE_100V_DC, position 2 would hold 2 on one side and 3 on the other.
// std::to_array takes its length from the list, so a missing entry shows as a difference in
// length. E is pasted into the macro names, so a list must be called DORVEX_C_ followed by the
// exact name of its enumeration.
#define DORVEX_CHECK_C_NAMES(E)                                                                                        \
    static_assert(std::ranges::equal(std::to_array<long>({DORVEX_ENUM_##E(DORVEX_VALUE_OF)}),                          \
                                     std::to_array<long>({DORVEX_C_##E(DORVEX_MEMBER_OF)})),                           \
                  "dorvex.h: the C names of " #E " do not follow its members");                                       \
    static_assert(std::ranges::equal(std::to_array<long>({DORVEX_C_##E(DORVEX_MEMBER_OF)}),                            \
                                     std::to_array<long>({DORVEX_C_##E(DORVEX_C_NAME_OF)})),                           \
                  "dorvex.h: a C name of " #E " has another number than its member");
// Runs the check for each enumeration that DORVEX_ENUMERATIONS names. One added there without a
// DORVEX_C_ list here does not compile, whereas a list here for an enumeration not named there
// would never be expanded, and so never checked. The assertions are evaluated by the compiler and
// leave nothing to run. The helper macros are undefined only after this line because the expansion
// needs them.
DORVEX_ENUMERATIONS(DORVEX_CHECK_C_NAMES)
#undef DORVEX_CHECK_C_NAMES
#undef DORVEX_C_NAME_OF
#undef DORVEX_MEMBER_OF
#undef DORVEX_VALUE_OF

// The IviDmm class functions.
static_assert(IVIDMM_VAL_DC_VOLTS == IviDmmFunctionDCVolts && IVIDMM_VAL_AC_VOLTS == IviDmmFunctionACVolts &&
              IVIDMM_VAL_DC_CURRENT == IviDmmFunctionDCCurrent && IVIDMM_VAL_AC_CURRENT == IviDmmFunctionACCurrent &&
              IVIDMM_VAL_2_WIRE_RES == IviDmmFunction2WireRes && IVIDMM_VAL_4_WIRE_RES == IviDmmFunction4WireRes &&
              IVIDMM_VAL_FREQ == IviDmmFunctionFreq && IVIDMM_VAL_PERIOD == IviDmmFunctionPeriod &&
              IVIDMM_VAL_AC_PLUS_DC_VOLTS == IviDmmFunctionACPlusDCVolts &&
              IVIDMM_VAL_AC_PLUS_DC_CURRENT == IviDmmFunctionACPlusDCCurrent &&
              IVIDMM_VAL_TEMPERATURE == IviDmmFunctionTemperature);
// The meter's own functions passed where a class function goes.
static_assert(DORVEX_VAL_CAPACITANCE == DorvexIviDmmFunctionCapacitance &&
              DORVEX_VAL_CONTINUITY == DorvexIviDmmFunctionContinuity &&
              DORVEX_VAL_DIODE == DorvexIviDmmFunctionDiode);

// The IviDmm class's range values that name no range: the driver's, each taken for automatic range.
static_assert(IVIDMM_VAL_AUTO_RANGE_ON == dorvex_ranges::kAutoRangeOn &&
              IVIDMM_VAL_AUTO_RANGE_OFF == dorvex_ranges::kAutoRangeOff &&
              IVIDMM_VAL_AUTO_RANGE_ONCE == dorvex_ranges::kAutoRangeOnce);
// Equal numbers alone would not show that the driver still treats them alike. This holds
// SelectsAutoRange to accepting -1, -2 and -3, the "off" value included, as dorvex.h promises to C
// clients. If the function were narrowed to -1 only, the build would fail here. It has to stay
// constexpr to be usable in the assertion.
static_assert(dorvex_ranges::SelectsAutoRange(IVIDMM_VAL_AUTO_RANGE_ON) &&
              dorvex_ranges::SelectsAutoRange(IVIDMM_VAL_AUTO_RANGE_OFF) &&
              dorvex_ranges::SelectsAutoRange(IVIDMM_VAL_AUTO_RANGE_ONCE));

// The length comes from the driver's table, not from the 17 names listed. If the table grew to 18
// entries, the last element here would be filled with 0 and the comparison below would fail on it,
// unless the new entry were itself 0. If the table shrank to 16, there would be too many
// initializers and the array itself would not compile.
constexpr std::array<long, std::size(kDbReferenceImpedances)> kDbNames{
    DORVEX_VAL_DB_REF_IMPEDANCE_50,  DORVEX_VAL_DB_REF_IMPEDANCE_75,   DORVEX_VAL_DB_REF_IMPEDANCE_93,
    DORVEX_VAL_DB_REF_IMPEDANCE_110, DORVEX_VAL_DB_REF_IMPEDANCE_124,  DORVEX_VAL_DB_REF_IMPEDANCE_125,
    DORVEX_VAL_DB_REF_IMPEDANCE_135, DORVEX_VAL_DB_REF_IMPEDANCE_150,  DORVEX_VAL_DB_REF_IMPEDANCE_250,
    DORVEX_VAL_DB_REF_IMPEDANCE_300, DORVEX_VAL_DB_REF_IMPEDANCE_500,  DORVEX_VAL_DB_REF_IMPEDANCE_600,
    DORVEX_VAL_DB_REF_IMPEDANCE_800, DORVEX_VAL_DB_REF_IMPEDANCE_900,  DORVEX_VAL_DB_REF_IMPEDANCE_1000,
    DORVEX_VAL_DB_REF_IMPEDANCE_1200, DORVEX_VAL_DB_REF_IMPEDANCE_8000};
// Compares position by position, so the driver's table must keep the order of the names above,
// from 50 up to 8000, as well as their values. A new impedance needs an entry in the table, a name
// in dorvex.h and that name at the same place in kDbNames. A name added to dorvex.h alone is not
// noticed here.
static_assert(std::ranges::equal(kDbNames, kDbReferenceImpedances), "dorvex.h: the dB reference impedances differ");

} // namespace
