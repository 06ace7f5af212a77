// Enumerations of the IviDmm type library. All are 32-bit, and every 32-bit value is a valid value of the type
// (the underlying type is fixed), because clients may pass numbers outside the named members.
#pragma once

#include <comrt/types.h>

// Measurement functions of the IviDmm class.
enum IviDmmFunctionEnum : LONG {
    IviDmmFunctionDCVolts = 1,
    IviDmmFunctionACVolts = 2,
    IviDmmFunctionDCCurrent = 3,
    IviDmmFunctionACCurrent = 4,
    IviDmmFunction2WireRes = 5,
    IviDmmFunction4WireRes = 101,
    IviDmmFunctionFreq = 104,
    IviDmmFunctionPeriod = 105,
    IviDmmFunctionACPlusDCVolts = 106,
    IviDmmFunctionACPlusDCCurrent = 107,
    IviDmmFunctionTemperature = 108,
};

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
