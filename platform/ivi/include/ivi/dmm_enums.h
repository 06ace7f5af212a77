// Enumerations of the IviDmm type library. All are 32-bit, and every 32-bit value is a valid value of the type
// (the underlying type is fixed), because clients may pass numbers outside the named members.
#pragma once

#include <comrt/types.h>

// Measurement functions of the IviDmm class, as a list: X(member, value) once per member, in declaration order.
// clang-format off
#define IVIDMM_ENUM_IviDmmFunctionEnum(X)                                                                              \
    X(IviDmmFunctionDCVolts, 1)                                                                                       \
    X(IviDmmFunctionACVolts, 2)                                                                                       \
    X(IviDmmFunctionDCCurrent, 3)                                                                                     \
    X(IviDmmFunctionACCurrent, 4)                                                                                     \
    X(IviDmmFunction2WireRes, 5)                                                                                      \
    X(IviDmmFunction4WireRes, 101)                                                                                    \
    X(IviDmmFunctionFreq, 104)                                                                                        \
    X(IviDmmFunctionPeriod, 105)                                                                                      \
    X(IviDmmFunctionACPlusDCVolts, 106)                                                                               \
    X(IviDmmFunctionACPlusDCCurrent, 107)                                                                             \
    X(IviDmmFunctionTemperature, 108)

#define IVIDMM_DECLARE_ENUMERATOR(member, value) member = value,
enum IviDmmFunctionEnum : LONG { IVIDMM_ENUM_IviDmmFunctionEnum(IVIDMM_DECLARE_ENUMERATOR) };
#undef IVIDMM_DECLARE_ENUMERATOR
// clang-format on

// The remaining class enumerations. This driver never interprets their values: it refuses the members that take
// them, or stores and returns them unchanged while simulating. Only the types are declared; a value is written as
// a cast of its number, e.g. static_cast<IviDmmTriggerSourceEnum>(1).
enum IviDmmApertureTimeUnitsEnum : LONG {
};
enum IviDmmAutoZeroEnum : LONG {
};
enum IviDmmMeasCompleteDestEnum : LONG {
};
enum IviDmmRefJunctionTypeEnum : LONG {
};
enum IviDmmSampleTriggerEnum : LONG {
};
enum IviDmmThermocoupleTypeEnum : LONG {
};
enum IviDmmTransducerTypeEnum : LONG {
};
enum IviDmmTriggerSlopeEnum : LONG {
};
enum IviDmmTriggerSourceEnum : LONG {
};
