// The driver's enumerations, as its type library declares them. All are 32-bit with a fixed underlying type, so
// every 32-bit number a client passes is a value of the type; the driver's checks decide what is valid.
//
// Members stand in declaration order, which is also the type library's order; it is not always numeric order.
#pragma once

#include <comrt/types.h>

// The HRESULTs of the driver's own errors and warnings live with the error reporter that returns them.
#include "com/identity/DorvexErrorCodes.h"

// Primary measurement functions. The first nine carry the numbers of the IviDmm class functions.
enum DorvexIviDmmFunctionEnum : LONG {
    DorvexIviDmmFunctionDCVolts = 1,
    DorvexIviDmmFunctionACVolts = 2,
    DorvexIviDmmFunction2WireRes = 5,
    DorvexIviDmmFunction4WireRes = 101,
    DorvexIviDmmFunctionDCCurrent = 3,
    DorvexIviDmmFunctionACCurrent = 4,
    DorvexIviDmmFunctionACPlusDCVolts = 106,
    DorvexIviDmmFunctionACPlusDCCurrent = 107,
    DorvexIviDmmFunctionFreq = 104,
    DorvexIviDmmFunctionCapacitance = 500,
    DorvexIviDmmFunctionContinuity = 501,
    DorvexIviDmmFunctionDiode = 502,
    DorvexIviDmmFunctionTemperature = 0,
};

// Primary range settings, numbered 0 to 41 in declaration order; the two 1000 mA ranges were added last.
enum DorvexRangeEnum : LONG {
    DorvexRange100mVDC = 0,
    DorvexRange1000mVDC = 1,
    DorvexRange10VDC = 2,
    DorvexRange100VDC = 3,
    DorvexRange1000VDC = 4,
    DorvexRangeAutoRange = 5,
    DorvexRange100mVAC = 6,
    DorvexRange1000mVAC = 7,
    DorvexRange10VAC = 8,
    DorvexRange100VAC = 9,
    DorvexRange750VAC = 10,
    DorvexRange100mVACDC = 11,
    DorvexRange1000mVACDC = 12,
    DorvexRange10VACDC = 13,
    DorvexRange100VACDC = 14,
    DorvexRange750VACDC = 15,
    DorvexRange10mADC = 16,
    DorvexRange100mADC = 17,
    DorvexRange10ADC = 18,
    DorvexRange10mAAC = 19,
    DorvexRange100mAAC = 20,
    DorvexRange10AAC = 21,
    DorvexRange10mAACDC = 22,
    DorvexRange100mAACDC = 23,
    DorvexRange10AACDC = 24,
    DorvexRange100OHMS = 25,
    DorvexRange1000OHMS = 26,
    DorvexRange10KOHMS = 27,
    DorvexRange100KOHMS = 28,
    DorvexRange1000KOHMS = 29,
    DorvexRange10MOHMS = 30,
    DorvexRange10nF = 31,
    DorvexRange100nF = 32,
    DorvexRange1uF = 33,
    DorvexRange10uF = 34,
    DorvexRange100uF = 35,
    DorvexRange100Hz = 36,
    DorvexRange1000Hz = 37,
    DorvexRange10KHz = 38,
    DorvexRange100KHz = 39,
    DorvexRange1000mADC = 40,
    DorvexRange1000mAAC = 41,
};

enum DorvexReadingRateEnum : LONG {
    DorvexReadingRateFast = 0,
    DorvexReadingRateSlow = 1,
};

enum DorvexSecondaryFunctionEnum : LONG {
    DorvexSecondaryFunctionNone = 0,
    DorvexSecondaryFunctionDCVolts = 1,
    DorvexSecondaryFunctionACVolts = 2,
    DorvexSecondaryFunctionDCCurrent = 3,
    DorvexSecondaryFunctionACCurrent = 4,
    DorvexSecondaryFunctionFreq = 5,
};

enum DorvexSecondaryRangeEnum : LONG {
    DorvexSecondaryRangeAutoRange = 0,
    DorvexSecondaryRange10mA = 1,
    DorvexSecondaryRange100mA = 2,
    DorvexSecondaryRange1000mA = 3,
    DorvexSecondaryRange10A = 4,
};

enum DorvexRTDSensorTypeEnum : LONG {
    DorvexRTDSensorTypeD100 = 0,
    DorvexRTDSensorTypeF100 = 1,
    DorvexRTDSensorTypePT100 = 2,
    DorvexRTDSensorTypePT385 = 3,
    DorvexRTDSensorTypePT3196 = 4,
};

// "Celcius" is the published spelling; clients compile against it.
enum DorvexTemperatureUnitsEnum : LONG {
    DorvexTemperatureUnitsCelcius = 0,
    DorvexTemperatureUnitsFahrenheit = 1,
};
