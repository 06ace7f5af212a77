// The member tables of the sixteen IVI interfaces the coclass serves (shape in MemberMacros.h). The interfaces are
// declared by the platform (ivi/driver.h, ivi/dmm.h); MemberTables.h holds every row against that declaration. The
// IviDriver interfaces list a property's get first, the IviDmm interfaces its put.
#pragma once

#include "com/interfaces/MemberMacros.h"

// The IVI interfaces, each after its base: X(Interface, Base).
// clang-format off
#define DORVEX_IVI_INTERFACES(X)                                                                                       \
    X(IIviDriver, IUnknown)                                                                                            \
    X(IIviDriverOperation, IUnknown)                                                                                   \
    X(IIviComponentIdentity, IUnknown)                                                                                 \
    X(IIviDriverIdentity, IIviComponentIdentity)                                                                       \
    X(IIviDriverUtility, IUnknown)                                                                                     \
    X(IIviDmm, IIviDriver)                                                                                             \
    X(IIviDmmAC, IUnknown)                                                                                             \
    X(IIviDmmAdvanced, IUnknown)                                                                                       \
    X(IIviDmmFrequency, IUnknown)                                                                                      \
    X(IIviDmmMeasurement, IUnknown)                                                                                    \
    X(IIviDmmTemperature, IUnknown)                                                                                    \
    X(IIviDmmRTD, IUnknown)                                                                                            \
    X(IIviDmmThermocouple, IUnknown)                                                                                   \
    X(IIviDmmThermistor, IUnknown)                                                                                     \
    X(IIviDmmTrigger, IUnknown)                                                                                        \
    X(IIviDmmMultiPoint, IUnknown)

// A property whose value lives in the cache entry while simulating: put, then get (IviDmm order).
#define DORVEX_SIMULATED_PROPERTY(M, I, Name, Type, Trace, unsetValue)                                                 \
    M(I, put_##Name, SimulationCached, (), (Type, val, In, Trace))                                                     \
    M(I, get_##Name, SimulationCached, (.unset = unsetValue), (Type*, val, Out, Trace))
// A sub-interface getter, answered in every state of the driver.
#define DORVEX_INTERFACE_GETTER(M, I, Name, Type)                                                                      \
    M(I, get_##Name, PlainNoInitCheck, (), (Type**, val, Out, Interface))
// An inherent flag: get, then put.
#define DORVEX_FLAG_PROPERTY(M, I, Name)                                                                               \
    M(I, get_##Name, Plain, (), (VARIANT_BOOL*, val, Out, Boolean))                                                    \
    M(I, put_##Name, Plain, (), (VARIANT_BOOL, val, In, Boolean))

#define DORVEX_MEMBERS_IIviDriver(M, I)                                                                                \
    DORVEX_INTERFACE_GETTER(M, I, DriverOperation, IIviDriverOperation)                                                \
    DORVEX_INTERFACE_GETTER(M, I, Identity, IIviDriverIdentity)                                                        \
    DORVEX_INTERFACE_GETTER(M, I, Utility, IIviDriverUtility)                                                          \
    M(I, Initialize, PlainNoInitCheck, (), (BSTR, ResourceName, In, String), (VARIANT_BOOL, IdQuery, In, Boolean),     \
      (VARIANT_BOOL, Reset, In, Boolean), (BSTR, OptionString, In, String))                                            \
    M(I, get_Initialized, PlainNoInitCheck, (), (VARIANT_BOOL*, val, Out, Boolean))                                    \
    M(I, Close, Plain, ())

#define DORVEX_MEMBERS_IIviDriverOperation(M, I)                                                                       \
    M(I, get_LogicalName, Plain, (), (BSTR*, val, Out, String))                                                        \
    M(I, get_IoResourceDescriptor, Plain, (), (BSTR*, val, Out, String))                                               \
    DORVEX_FLAG_PROPERTY(M, I, Cache)                                                                                  \
    DORVEX_FLAG_PROPERTY(M, I, InterchangeCheck)                                                                       \
    DORVEX_FLAG_PROPERTY(M, I, QueryInstrumentStatus)                                                                  \
    DORVEX_FLAG_PROPERTY(M, I, RangeCheck)                                                                             \
    DORVEX_FLAG_PROPERTY(M, I, RecordCoercions)                                                                        \
    DORVEX_FLAG_PROPERTY(M, I, Simulate)                                                                               \
    M(I, get_DriverSetup, Plain, (), (BSTR*, val, Out, String))                                                        \
    M(I, InvalidateAllAttributes, Plain, ())                                                                           \
    M(I, ClearInterchangeWarnings, Plain, ())                                                                          \
    M(I, GetNextInterchangeWarning, Plain, (), (BSTR*, val, Out, String))                                              \
    M(I, ResetInterchangeCheck, Plain, ())                                                                             \
    M(I, GetNextCoercionRecord, Plain, (), (BSTR*, val, Out, String))

// The identity values fixed at construction answer before Initialize; the instrument's do not.
#define DORVEX_MEMBERS_IIviComponentIdentity(M, I)                                                                     \
    M(I, get_Description, PlainNoInitCheck, (), (BSTR*, val, Out, String))                                             \
    M(I, get_Revision, PlainNoInitCheck, (), (BSTR*, val, Out, String))                                                \
    M(I, get_Vendor, PlainNoInitCheck, (), (BSTR*, val, Out, String))

#define DORVEX_MEMBERS_IIviDriverIdentity(M, I)                                                                        \
    M(I, get_InstrumentManufacturer, Plain, (), (BSTR*, val, Out, String))                                             \
    M(I, get_InstrumentModel, Plain, (), (BSTR*, val, Out, String))                                                    \
    M(I, get_InstrumentFirmwareRevision, Plain, (), (BSTR*, val, Out, String))                                         \
    M(I, get_Identifier, PlainNoInitCheck, (), (BSTR*, val, Out, String))                                              \
    M(I, get_SupportedInstrumentModels, PlainNoInitCheck, (), (BSTR*, val, Out, String))                               \
    M(I, get_SpecificationMajorVersion, PlainNoInitCheck, (), (LONG*, val, Out, Int32))                                \
    M(I, get_SpecificationMinorVersion, PlainNoInitCheck, (), (LONG*, val, Out, Int32))                                \
    M(I, get_GroupCapabilities, Plain, (), (BSTR*, val, Out, String))

// The two number/string pairs pass in and out: tested, never cleared.
#define DORVEX_MEMBERS_IIviDriverUtility(M, I)                                                                         \
    M(I, Reset, Plain, ())                                                                                             \
    M(I, ResetWithDefaults, Plain, ())                                                                                 \
    M(I, Disable, Plain, ())                                                                                           \
    M(I, SelfTest, Plain, (), (LONG*, TestResult, InOut, Int32), (BSTR*, TestMessage, InOut, String))                  \
    M(I, ErrorQuery, Plain, (.command = "EER?", .reply = "%d"), (LONG*, ErrorCode, InOut, Int32),                     \
      (BSTR*, ErrorMessage, InOut, String))                                                                            \
    M(I, LockObject, Plain, ())                                                                                        \
    M(I, UnlockObject, Plain, ())

// While simulating, the class function reads 1 (DC volts) until one is put.
#define DORVEX_MEMBERS_IIviDmm(M, I)                                                                                   \
    M(I, Configure, Plain, (), (IviDmmFunctionEnum, Function, In, Int32), (DOUBLE, Range, In, Double),                 \
      (DOUBLE, Resolution, In, Double))                                                                                \
    DORVEX_SIMULATED_PROPERTY(M, I, Function, IviDmmFunctionEnum, Int32, 1)                                            \
    DORVEX_SIMULATED_PROPERTY(M, I, Range, DOUBLE, Double, 0)                                                          \
    DORVEX_SIMULATED_PROPERTY(M, I, Resolution, DOUBLE, Double, 0)                                                     \
    DORVEX_INTERFACE_GETTER(M, I, AC, IIviDmmAC)                                                                       \
    DORVEX_INTERFACE_GETTER(M, I, Advanced, IIviDmmAdvanced)                                                           \
    DORVEX_INTERFACE_GETTER(M, I, Frequency, IIviDmmFrequency)                                                         \
    DORVEX_INTERFACE_GETTER(M, I, Measurement, IIviDmmMeasurement)                                                     \
    DORVEX_INTERFACE_GETTER(M, I, Temperature, IIviDmmTemperature)                                                     \
    DORVEX_INTERFACE_GETTER(M, I, Trigger, IIviDmmTrigger)

#define DORVEX_MEMBERS_IIviDmmAC(M, I)                                                                                 \
    M(I, ConfigureBandwidth, Plain, (), (DOUBLE, MinFreq, In, Double), (DOUBLE, MaxFreq, In, Double))                 \
    DORVEX_SIMULATED_PROPERTY(M, I, FrequencyMax, DOUBLE, Double, 0)                                                   \
    DORVEX_SIMULATED_PROPERTY(M, I, FrequencyMin, DOUBLE, Double, 0)

// Three read-only values that read 0 while simulating, with no cache entry.
#define DORVEX_MEMBERS_IIviDmmAdvanced(M, I)                                                                           \
    M(I, get_ActualRange, SimulatedZero, (), (DOUBLE*, val, Out, Double))                                              \
    M(I, get_ApertureTime, SimulatedZero, (), (DOUBLE*, val, Out, Double))                                             \
    M(I, get_ApertureTimeUnits, SimulatedZero, (), (IviDmmApertureTimeUnitsEnum*, val, Out, Int32))                   \
    DORVEX_SIMULATED_PROPERTY(M, I, AutoZero, IviDmmAutoZeroEnum, Int32, 0)                                            \
    DORVEX_SIMULATED_PROPERTY(M, I, PowerlineFrequency, DOUBLE, Double, 0)

#define DORVEX_MEMBERS_IIviDmmFrequency(M, I)                                                                          \
    DORVEX_SIMULATED_PROPERTY(M, I, VoltageRange, DOUBLE, Double, 0)

// Multipoint readings are one-dimensional SAFEARRAYs of DOUBLE.
#define DORVEX_MEMBERS_IIviDmmMeasurement(M, I)                                                                        \
    M(I, Initiate, Plain, ())                                                                                          \
    M(I, Abort, Plain, ())                                                                                             \
    M(I, Fetch, Plain, (), (LONG, MaxTimeMilliseconds, In, Int32), (DOUBLE*, val, Out, Double))                        \
    M(I, FetchMultiPoint, Plain, (), (LONG, MaxTimeMilliseconds, In, Int32), (SAFEARRAY**, val, Out, Array))           \
    M(I, Read, Plain, (), (LONG, MaxTimeMilliseconds, In, Int32), (DOUBLE*, val, Out, Double))                         \
    M(I, ReadMultiPoint, Plain, (), (LONG, MaxTimeMilliseconds, In, Int32), (SAFEARRAY**, val, Out, Array))            \
    M(I, SendSoftwareTrigger, Plain, ())                                                                               \
    M(I, IsOverRange, Plain, (), (DOUBLE, MeasurementValue, In, Double), (VARIANT_BOOL*, val, Out, Boolean))

#define DORVEX_MEMBERS_IIviDmmTemperature(M, I)                                                                        \
    DORVEX_SIMULATED_PROPERTY(M, I, TransducerType, IviDmmTransducerTypeEnum, Int32, 1)                                \
    DORVEX_INTERFACE_GETTER(M, I, RTD, IIviDmmRTD)                                                                     \
    DORVEX_INTERFACE_GETTER(M, I, Thermocouple, IIviDmmThermocouple)                                                   \
    DORVEX_INTERFACE_GETTER(M, I, Thermistor, IIviDmmThermistor)

#define DORVEX_MEMBERS_IIviDmmRTD(M, I)                                                                                \
    M(I, Configure, Plain, (), (DOUBLE, Alpha, In, Double), (DOUBLE, Resistance, In, Double))                          \
    DORVEX_SIMULATED_PROPERTY(M, I, Alpha, DOUBLE, Double, 0)                                                          \
    DORVEX_SIMULATED_PROPERTY(M, I, Resistance, DOUBLE, Double, 0)

#define DORVEX_MEMBERS_IIviDmmThermocouple(M, I)                                                                       \
    M(I, Configure, Plain, (), (IviDmmThermocoupleTypeEnum, Type, In, Int32),                                          \
      (IviDmmRefJunctionTypeEnum, RefJunctionType, In, Int32))                                                         \
    DORVEX_SIMULATED_PROPERTY(M, I, FixedRefJunction, DOUBLE, Double, 0)                                               \
    DORVEX_SIMULATED_PROPERTY(M, I, RefJunctionType, IviDmmRefJunctionTypeEnum, Int32, 1)                              \
    DORVEX_SIMULATED_PROPERTY(M, I, Type, IviDmmThermocoupleTypeEnum, Int32, 1)

#define DORVEX_MEMBERS_IIviDmmThermistor(M, I)                                                                         \
    DORVEX_SIMULATED_PROPERTY(M, I, Resistance, DOUBLE, Double, 0)

#define DORVEX_MEMBERS_IIviDmmTrigger(M, I)                                                                            \
    M(I, Configure, Plain, (), (IviDmmTriggerSourceEnum, TriggerSource, In, Int32), (DOUBLE, TriggerDelay, In, Double))\
    DORVEX_SIMULATED_PROPERTY(M, I, Slope, IviDmmTriggerSlopeEnum, Int32, 0)                                           \
    DORVEX_SIMULATED_PROPERTY(M, I, Delay, DOUBLE, Double, 0)                                                          \
    DORVEX_SIMULATED_PROPERTY(M, I, Source, IviDmmTriggerSourceEnum, Int32, 1)                                         \
    DORVEX_INTERFACE_GETTER(M, I, MultiPoint, IIviDmmMultiPoint)

#define DORVEX_MEMBERS_IIviDmmMultiPoint(M, I)                                                                         \
    M(I, Configure, Plain, (), (LONG, TriggerCount, In, Int32), (LONG, SampleCount, In, Int32),                        \
      (IviDmmSampleTriggerEnum, SampleTrigger, In, Int32), (DOUBLE, SampleInterval, In, Double))                       \
    DORVEX_SIMULATED_PROPERTY(M, I, MeasurementComplete, IviDmmMeasCompleteDestEnum, Int32, -1)                        \
    DORVEX_SIMULATED_PROPERTY(M, I, Count, LONG, Int32, 0)                                                             \
    DORVEX_SIMULATED_PROPERTY(M, I, SampleCount, LONG, Int32, 0)                                                       \
    DORVEX_SIMULATED_PROPERTY(M, I, SampleInterval, DOUBLE, Double, 0)                                                 \
    DORVEX_SIMULATED_PROPERTY(M, I, SampleTrigger, IviDmmSampleTriggerEnum, Int32, 1)
// clang-format on
