// The enumerations as lists: DORVEX_ENUM_<Enumeration>(X) calls X(member, value) once per member, in declaration
// order, and DORVEX_ENUMERATIONS(E) calls E(Enumeration) once per enumeration. The enumerations, the type library's
// constants and the client's public header are produced from them.
#pragma once

#include "dmm/meter/DorvexRangeTable.h"

// clang-format off
// Primary measurement functions. The first nine carry the numbers of the IviDmm class functions.
#define DORVEX_ENUM_DorvexIviDmmFunctionEnum(X)                                                                        \
    X(DorvexIviDmmFunctionDCVolts, 1)                                                                                 \
    X(DorvexIviDmmFunctionACVolts, 2)                                                                                 \
    X(DorvexIviDmmFunction2WireRes, 5)                                                                                \
    X(DorvexIviDmmFunction4WireRes, 101)                                                                              \
    X(DorvexIviDmmFunctionDCCurrent, 3)                                                                               \
    X(DorvexIviDmmFunctionACCurrent, 4)                                                                               \
    X(DorvexIviDmmFunctionACPlusDCVolts, 106)                                                                         \
    X(DorvexIviDmmFunctionACPlusDCCurrent, 107)                                                                       \
    X(DorvexIviDmmFunctionFreq, 104)                                                                                  \
    X(DorvexIviDmmFunctionCapacitance, 500)                                                                           \
    X(DorvexIviDmmFunctionContinuity, 501)                                                                            \
    X(DorvexIviDmmFunctionDiode, 502)                                                                                 \
    X(DorvexIviDmmFunctionTemperature, 0)

// Primary range settings: the rows of the range table.
#define DORVEX_RANGE_ENUMERATOR(X, setting, number, ...) X(setting, number)
// The range table is the only source of this enumeration, so a row added or renumbered there
// changes the public constants too. X is handed through DORVEX_RANGE_ROWS to the adapter above,
// which keeps a row's setting and number and drops the other columns. The adapter has to stay
// defined after this header, because it is expanded only where the list is used.
#define DORVEX_ENUM_DorvexRangeEnum(X) DORVEX_RANGE_ROWS(DORVEX_RANGE_ENUMERATOR, X)

// The numbers are written out, so rows can be reordered without changing what compiled clients
// pass. Zero is a real setting here, so a zeroed variable means the fast rate and not "unset".
#define DORVEX_ENUM_DorvexReadingRateEnum(X)                                                                           \
    X(DorvexReadingRateFast, 0)                                                                                       \
    X(DorvexReadingRateSlow, 1)

// Not interchangeable with the primary functions. Values 1 to 4 agree in both lists, but frequency
// is 5 here and 104 there, where 5 is two-wire resistance; 0 is no function here and temperature
// there. Convert by name, not by a cast.
#define DORVEX_ENUM_DorvexSecondaryFunctionEnum(X)                                                                     \
    X(DorvexSecondaryFunctionNone, 0)                                                                                 \
    X(DorvexSecondaryFunctionDCVolts, 1)                                                                              \
    X(DorvexSecondaryFunctionACVolts, 2)                                                                              \
    X(DorvexSecondaryFunctionDCCurrent, 3)                                                                            \
    X(DorvexSecondaryFunctionACCurrent, 4)                                                                            \
    X(DorvexSecondaryFunctionFreq, 5)

// The values are positions and not currents: the 1000 mA range is 3 and the 10 A range is 4. After
// automatic ranging they rise with the range, so comparing two fixed ranges by number also
// compares their size. The fixed ranges are all currents, although the secondary functions also
// include voltage and frequency.
#define DORVEX_ENUM_DorvexSecondaryRangeEnum(X)                                                                        \
    X(DorvexSecondaryRangeAutoRange, 0)                                                                               \
    X(DorvexSecondaryRange10mA, 1)                                                                                    \
    X(DorvexSecondaryRange100mA, 2)                                                                                   \
    X(DorvexSecondaryRange1000mA, 3)                                                                                  \
    X(DorvexSecondaryRange10A, 4)

// The numbers have no link to the digits in the names; PT100, for example, is 2. There is no
// member for "no sensor", and a zeroed variable reads as D100.
#define DORVEX_ENUM_DorvexRTDSensorTypeEnum(X)                                                                         \
    X(DorvexRTDSensorTypeD100, 0)                                                                                     \
    X(DorvexRTDSensorTypeF100, 1)                                                                                     \
    X(DorvexRTDSensorTypePT100, 2)                                                                                    \
    X(DorvexRTDSensorTypePT385, 3)                                                                                    \
    X(DorvexRTDSensorTypePT3196, 4)

// "Celcius" is the published spelling; clients compile against it.
#define DORVEX_ENUM_DorvexTemperatureUnitsEnum(X)  \
    X(DorvexTemperatureUnitsCelcius, 0)                                                                               \
    X(DorvexTemperatureUnitsFahrenheit, 1)

// E receives only the bare name and reaches the members by pasting it onto the list prefix, so
// DorvexReadingRateEnum leads to DORVEX_ENUM_DorvexReadingRateEnum(X). Each name here must
// therefore match the end of a list macro exactly. A new enumeration takes two steps, its own list
// and a row here; with the list alone it compiles, but is absent from everything generated through
// this macro. The last row has no backslash, since one there would draw the next line into the
// macro.
#define DORVEX_ENUMERATIONS(E)                                                                                         \
    E(DorvexIviDmmFunctionEnum)                                                                                       \
    E(DorvexRangeEnum)                                                                                                \
    E(DorvexReadingRateEnum)                                                                                          \
    E(DorvexSecondaryFunctionEnum)                                                                                    \
    E(DorvexSecondaryRangeEnum)                                                                                       \
    E(DorvexRTDSensorTypeEnum)                                                                                        \
    E(DorvexTemperatureUnitsEnum)
// clang-format on
