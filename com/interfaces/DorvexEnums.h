// The driver's enumerations, as its type library declares them. All are 32-bit with a fixed underlying type, so
// every 32-bit number a client passes is a value of the type; the driver's checks decide what is valid.
//
// Members stand in declaration order, which is also the type library's order; it is not always numeric order.
#pragma once

#include <comrt/guid.h>
#include <comrt/types.h>

// The HRESULTs of the driver's own errors and warnings live with the error reporter that returns them.
#include "com/identity/DorvexErrorCodes.h"
#include "com/interfaces/DorvexRangeTable.h"

// Each enumeration is one list, X(member, value) in declaration order, from which the enumeration and the type
// library's constants are produced.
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
#define DORVEX_ENUM_DorvexRangeEnum(X) DORVEX_RANGE_ROWS(DORVEX_RANGE_ENUMERATOR, X)

#define DORVEX_ENUM_DorvexReadingRateEnum(X)                                                                           \
    X(DorvexReadingRateFast, 0)                                                                                       \
    X(DorvexReadingRateSlow, 1)

#define DORVEX_ENUM_DorvexSecondaryFunctionEnum(X)                                                                     \
    X(DorvexSecondaryFunctionNone, 0)                                                                                 \
    X(DorvexSecondaryFunctionDCVolts, 1)                                                                              \
    X(DorvexSecondaryFunctionACVolts, 2)                                                                              \
    X(DorvexSecondaryFunctionDCCurrent, 3)                                                                            \
    X(DorvexSecondaryFunctionACCurrent, 4)                                                                            \
    X(DorvexSecondaryFunctionFreq, 5)

#define DORVEX_ENUM_DorvexSecondaryRangeEnum(X)                                                                        \
    X(DorvexSecondaryRangeAutoRange, 0)                                                                               \
    X(DorvexSecondaryRange10mA, 1)                                                                                    \
    X(DorvexSecondaryRange100mA, 2)                                                                                   \
    X(DorvexSecondaryRange1000mA, 3)                                                                                  \
    X(DorvexSecondaryRange10A, 4)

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

#define DORVEX_ENUMERATIONS(E)                                                                                         \
    E(DorvexIviDmmFunctionEnum)                                                                                       \
    E(DorvexRangeEnum)                                                                                                \
    E(DorvexReadingRateEnum)                                                                                          \
    E(DorvexSecondaryFunctionEnum)                                                                                    \
    E(DorvexSecondaryRangeEnum)                                                                                       \
    E(DorvexRTDSensorTypeEnum)                                                                                        \
    E(DorvexTemperatureUnitsEnum)

#define DORVEX_DECLARE_ENUMERATOR(member, value) member = value,
#define DORVEX_DECLARE_ENUMERATION(E) enum E : LONG { DORVEX_ENUM_##E(DORVEX_DECLARE_ENUMERATOR) };
DORVEX_ENUMERATIONS(DORVEX_DECLARE_ENUMERATION)
#undef DORVEX_DECLARE_ENUMERATION
#undef DORVEX_DECLARE_ENUMERATOR
// clang-format on

// The enumerations' own identifiers, as the type library records them.
inline constexpr GUID GUID_DorvexIviDmmFunctionEnum = MakeGuid("{C34CB3A9-9DB3-4E6E-817F-C9E09B59E70A}");
inline constexpr GUID GUID_DorvexRangeEnum = MakeGuid("{88D80205-B576-4F0A-B043-C7ADF63EE32F}");
inline constexpr GUID GUID_DorvexReadingRateEnum = MakeGuid("{41AC1EB9-AAE2-45E1-BFD3-02F1ED55EDE5}");
inline constexpr GUID GUID_DorvexSecondaryFunctionEnum = MakeGuid("{289B31FD-355F-444E-8869-3F848946BA0D}");
inline constexpr GUID GUID_DorvexSecondaryRangeEnum = MakeGuid("{E2D71C68-F5BA-4EDB-97AB-D8A773FDA6A8}");
inline constexpr GUID GUID_DorvexRTDSensorTypeEnum = MakeGuid("{F88AE21A-A166-434D-B66D-DABABD1271DD}");
inline constexpr GUID GUID_DorvexTemperatureUnitsEnum = MakeGuid("{93332640-7E40-4D69-9939-1F5889F32464}");
inline constexpr GUID GUID_DorvexErrorCodesEnum = MakeGuid("{9B607B72-22B9-498D-A0D6-70AD78B3D9A6}");
