#pragma once
// The meter's primary ranges, one row per range setting, in the order and with the numbers of DorvexRangeEnum (the
// two 1000 mA ranges were added last). Every other view of a range is derived from these rows (DorvexRanges.h): the
// enumeration, the range properties' coercion and check lists, the setting a range value selects, the command text
// and the upper end the IviDmm class reports. The 7452 and 7452P take the same ranges, so the rows have no model
// column.
//
// X(A, setting, number, family, upper end, command text), A passed through. The family is the quantity of the range
// property that selects the setting; the AC+DC settings have none. Upper ends are in volts, amperes, ohms, farads and hertz; auto
// range reports -1, as the IviDmm class does. Its text ";" ends the command after the function: the meter picks.
// clang-format off
#define DORVEX_RANGE_ROWS(X, A)                                                                                        \
    X(A, DorvexRange100mVDC,    0, DCVolts,     0.1,  "100MV")                                                        \
    X(A, DorvexRange1000mVDC,   1, DCVolts,     1,    "1000MV")                                                       \
    X(A, DorvexRange10VDC,      2, DCVolts,     10,   "10V")                                                          \
    X(A, DorvexRange100VDC,     3, DCVolts,     100,  "100V")                                                         \
    X(A, DorvexRange1000VDC,    4, DCVolts,     1000, "1000V")                                                        \
    X(A, DorvexRangeAutoRange,  5, Auto,        -1,   ";")                                                            \
    X(A, DorvexRange100mVAC,    6, ACVolts,     0.1,  "100MV")                                                        \
    X(A, DorvexRange1000mVAC,   7, ACVolts,     1,    "1000MV")                                                       \
    X(A, DorvexRange10VAC,      8, ACVolts,     10,   "10V")                                                          \
    X(A, DorvexRange100VAC,     9, ACVolts,     100,  "100V")                                                         \
    X(A, DorvexRange750VAC,    10, ACVolts,     750,  "750V")                                                         \
    X(A, DorvexRange100mVACDC, 11, ACDCVolts,   0.1,  "100MV")                                                        \
    X(A, DorvexRange1000mVACDC, 12, ACDCVolts,   1,    "1000MV")                                                       \
    X(A, DorvexRange10VACDC,   13, ACDCVolts,   10,   "10V")                                                          \
    X(A, DorvexRange100VACDC,  14, ACDCVolts,   100,  "100V")                                                         \
    X(A, DorvexRange750VACDC,  15, ACDCVolts,   750,  "750V")                                                         \
    X(A, DorvexRange10mADC,    16, DCCurrent,   0.01, "10MA")                                                         \
    X(A, DorvexRange100mADC,   17, DCCurrent,   0.1,  "100MA")                                                        \
    X(A, DorvexRange10ADC,     18, DCCurrent,   10,   "10A")                                                          \
    X(A, DorvexRange10mAAC,    19, ACCurrent,   0.01, "10MA")                                                         \
    X(A, DorvexRange100mAAC,   20, ACCurrent,   0.1,  "100MA")                                                        \
    X(A, DorvexRange10AAC,     21, ACCurrent,   10,   "10A")                                                          \
    X(A, DorvexRange10mAACDC,  22, ACDCCurrent, 0.01, "10MA")                                                         \
    X(A, DorvexRange100mAACDC, 23, ACDCCurrent, 0.1,  "100MA")                                                        \
    X(A, DorvexRange10AACDC,   24, ACDCCurrent, 10,   "10A")                                                          \
    X(A, DorvexRange100OHMS,   25, Resistance,  100,  "100")                                                          \
    X(A, DorvexRange1000OHMS,  26, Resistance,  1e3,  "1000")                                                         \
    X(A, DorvexRange10KOHMS,   27, Resistance,  1e4,  "10K")                                                          \
    X(A, DorvexRange100KOHMS,  28, Resistance,  1e5,  "100K")                                                         \
    X(A, DorvexRange1000KOHMS, 29, Resistance,  1e6,  "1000K")                                                        \
    X(A, DorvexRange10MOHMS,   30, Resistance,  1e7,  "10M")                                                          \
    X(A, DorvexRange10nF,      31, Capacitance, 1e-8, "10NF")                                                         \
    X(A, DorvexRange100nF,     32, Capacitance, 1e-7, "100NF")                                                        \
    X(A, DorvexRange1uF,       33, Capacitance, 1e-6, "1UF")                                                          \
    X(A, DorvexRange10uF,      34, Capacitance, 1e-5, "10UF")                                                         \
    X(A, DorvexRange100uF,     35, Capacitance, 1e-4, "100UF")                                                        \
    X(A, DorvexRange100Hz,     36, Frequency,   100,  "100HZ")                                                        \
    X(A, DorvexRange1000Hz,    37, Frequency,   1e3,  "1000HZ")                                                       \
    X(A, DorvexRange10KHz,     38, Frequency,   1e4,  "10KHZ")                                                        \
    X(A, DorvexRange100KHz,    39, Frequency,   1e5,  "100KHZ")                                                       \
    X(A, DorvexRange1000mADC,  40, DCCurrent,   1,    "1000MA")                                                       \
    X(A, DorvexRange1000mAAC,  41, ACCurrent,   1,    "1000MA")

// The range properties of IDorvex, in the order of its table, each with its family and the primary functions whose
// Configure goes through it (the AC+DC functions take the AC property and the AC settings):
// X(A, B, property, family, help context, functions...), A and B passed through for the member tables.
#define DORVEX_RANGE_PROPERTIES(X, A, B)                                                                               \
    X(A, B, RangeDCVolts,      DCVolts,     32, DorvexIviDmmFunctionDCVolts)                                          \
    X(A, B, RangeACVolts,      ACVolts,     33, DorvexIviDmmFunctionACVolts, DorvexIviDmmFunctionACPlusDCVolts)       \
    X(A, B, RangeDCCurrent,    DCCurrent,   38, DorvexIviDmmFunctionDCCurrent)                                        \
    X(A, B, RangeACCurrent,    ACCurrent,   39, DorvexIviDmmFunctionACCurrent, DorvexIviDmmFunctionACPlusDCCurrent)   \
    X(A, B, Range2WResistance, Resistance,  40, DorvexIviDmmFunction2WireRes)                                         \
    X(A, B, Range4WResistance, Resistance,  41, DorvexIviDmmFunction4WireRes)                                         \
    X(A, B, RangeFrequency,    Frequency,   42, DorvexIviDmmFunctionFreq)                                             \
    X(A, B, RangeCapacitance,  Capacitance, 43, DorvexIviDmmFunctionCapacitance)
// clang-format on
