#pragma once
// The members of the coclass's 26 interfaces, one row each: interface, member, implementation (None: the driver
// class's own operation, E_NOTIMPL until it is written; Core: the driver core's operation of the same name; Self:
// a sub-interface getter, answered by the object's own QueryInterface), kind, parameter count and parameters
// (type, name, direction).
//
// Each interface lists only its own members; members an interface inherits are listed once, under the interface
// that declares them, so they keep one wrapper and one descriptor. DORVEX_ENTRIES_<interface> gives the whole
// table of an interface in order.
//
// Provisional: these rows stand in until the generated member tables replace them.

#include "com/members/RangeLists.h"

// clang-format off
#define DORVEX_MEMBERS_IDorvex(X) \
    X(IDorvex, Configure, None, Command("%{DorvexIviDmmFunctionEnum}s %0.15lg"), 2, \
      (DorvexIviDmmFunctionEnum, Function, In, DOUBLE, Range, In)) \
    X(IDorvex, Continuity, None, Command("CONT"), 0, ()) \
    X(IDorvex, Diode, None, Command("DIODE"), 0, ()) \
    X(IDorvex, Null, None, Command("%{VARIANT_BOOL}s"), 1, (VARIANT_BOOL, Enable, In)) \
    X(IDorvex, ReadingRate, None, Command("SPEED %{DorvexReadingRateEnum}s"), 1, \
      (DorvexReadingRateEnum, Parameter, In)) \
    X(IDorvex, ConfigureSecondary, None, Command("%{DorvexSecondaryFunctionEnum}s %{DorvexSecondaryRangeEnum}s"), 2, \
      (DorvexSecondaryFunctionEnum, Function, In, DorvexSecondaryRangeEnum, Range, In)) \
    X(IDorvex, ConfigurePrimary, None, Command("%{DorvexIviDmmFunctionEnum}s %{DorvexRangeEnum}s"), 2, \
      (DorvexIviDmmFunctionEnum, Function, In, DorvexRangeEnum, Range, In)) \
    X(IDorvex, Configure2, None, Command("%{DorvexSecondaryFunctionEnum}s%0.15lg"), 2, \
      (DorvexSecondaryFunctionEnum, Function, In, DOUBLE, Range, In)) \
    X(IDorvex, get_System, Self, NoInitCheck(), 1, (IDorvexSystem**, val, Out)) \
    X(IDorvex, get_PrimaryFunction, None, CacheAware(), 1, (DorvexIviDmmFunctionEnum*, val, Out)) \
    X(IDorvex, put_PrimaryFunction, None, CacheAware(), 1, (DorvexIviDmmFunctionEnum, val, In)) \
    X(IDorvex, get_Measurement, Self, NoInitCheck(), 1, (IDorvexMeasurement**, val, Out)) \
    X(IDorvex, get_PrimaryRange, None, CacheAware(), 1, (DorvexRangeEnum*, val, Out)) \
    X(IDorvex, put_PrimaryRange, None, CacheAware(), 1, (DorvexRangeEnum, val, In)) \
    X(IDorvex, get_SecondaryFunction, None, CacheAware(), 1, (DorvexSecondaryFunctionEnum*, val, Out)) \
    X(IDorvex, put_SecondaryFunction, None, CacheAware(), 1, (DorvexSecondaryFunctionEnum, val, In)) \
    X(IDorvex, get_RangeDCVolts, None, SimulationCached(0.0), 1, (DOUBLE*, val, Out)) \
    X(IDorvex, put_RangeDCVolts, None, RangeCoerced(kRangeDCVoltsList), 1, (DOUBLE, val, In)) \
    X(IDorvex, get_RangeACVolts, None, SimulationCached(0.0), 1, (DOUBLE*, val, Out)) \
    X(IDorvex, put_RangeACVolts, None, RangeCoerced(kRangeACVoltsList), 1, (DOUBLE, val, In)) \
    X(IDorvex, get_RangeDCCurrent, None, SimulationCached(0.0), 1, (DOUBLE*, val, Out)) \
    X(IDorvex, put_RangeDCCurrent, None, RangeCoerced(kRangeDCCurrentList), 1, (DOUBLE, val, In)) \
    X(IDorvex, get_RangeACCurrent, None, SimulationCached(0.0), 1, (DOUBLE*, val, Out)) \
    X(IDorvex, put_RangeACCurrent, None, RangeCoerced(kRangeACCurrentList), 1, (DOUBLE, val, In)) \
    X(IDorvex, get_Range2WResistance, None, SimulationCached(0.0), 1, (DOUBLE*, val, Out)) \
    X(IDorvex, put_Range2WResistance, None, RangeCoerced(kRange2WResistanceList), 1, (DOUBLE, val, In)) \
    X(IDorvex, get_Range4WResistance, None, SimulationCached(0.0), 1, (DOUBLE*, val, Out)) \
    X(IDorvex, put_Range4WResistance, None, RangeCoerced(kRange4WResistanceList), 1, (DOUBLE, val, In)) \
    X(IDorvex, get_RangeFrequency, None, SimulationCached(0.0), 1, (DOUBLE*, val, Out)) \
    X(IDorvex, put_RangeFrequency, None, RangeCoerced(kRangeFrequencyList), 1, (DOUBLE, val, In)) \
    X(IDorvex, get_RangeCapacitance, None, SimulationCached(0.0), 1, (DOUBLE*, val, Out)) \
    X(IDorvex, put_RangeCapacitance, None, RangeCoerced(kRangeCapacitanceList), 1, (DOUBLE, val, In)) \
    X(IDorvex, get_ProcessedMeasurement, Self, NoInitCheck(), 1, (IDorvexProcessedMeasurement**, val, Out)) \
    X(IDorvex, get_Temperature, Self, NoInitCheck(), 1, (IDorvexTemperature**, val, Out))

#define DORVEX_MEMBERS_IIviDriver(X) \
    X(IIviDriver, get_DriverOperation, Self, NoInitCheck(), 1, (IIviDriverOperation**, val, Out)) \
    X(IIviDriver, get_Identity, Self, NoInitCheck(), 1, (IIviDriverIdentity**, val, Out)) \
    X(IIviDriver, get_Utility, Self, NoInitCheck(), 1, (IIviDriverUtility**, val, Out)) \
    X(IIviDriver, Initialize, Core, NoInitCheck(), 4, \
      (BSTR, ResourceName, In, VARIANT_BOOL, IdQuery, In, VARIANT_BOOL, Reset, In, BSTR, OptionString, In)) \
    X(IIviDriver, get_Initialized, Core, NoInitCheck(), 1, (VARIANT_BOOL*, val, Out)) \
    X(IIviDriver, Close, Core, Plain(), 0, ())

#define DORVEX_MEMBERS_IIviDriverOperation(X) \
    X(IIviDriverOperation, get_LogicalName, Core, Plain(), 1, (BSTR*, val, Out)) \
    X(IIviDriverOperation, get_IoResourceDescriptor, Core, Plain(), 1, (BSTR*, val, Out)) \
    X(IIviDriverOperation, get_Cache, Core, Plain(), 1, (VARIANT_BOOL*, val, Out)) \
    X(IIviDriverOperation, put_Cache, Core, Plain(), 1, (VARIANT_BOOL, val, In)) \
    X(IIviDriverOperation, get_InterchangeCheck, Core, Plain(), 1, (VARIANT_BOOL*, val, Out)) \
    X(IIviDriverOperation, put_InterchangeCheck, Core, Plain(), 1, (VARIANT_BOOL, val, In)) \
    X(IIviDriverOperation, get_QueryInstrumentStatus, Core, Plain(), 1, (VARIANT_BOOL*, val, Out)) \
    X(IIviDriverOperation, put_QueryInstrumentStatus, Core, Plain(), 1, (VARIANT_BOOL, val, In)) \
    X(IIviDriverOperation, get_RangeCheck, Core, Plain(), 1, (VARIANT_BOOL*, val, Out)) \
    X(IIviDriverOperation, put_RangeCheck, Core, Plain(), 1, (VARIANT_BOOL, val, In)) \
    X(IIviDriverOperation, get_RecordCoercions, Core, Plain(), 1, (VARIANT_BOOL*, val, Out)) \
    X(IIviDriverOperation, put_RecordCoercions, Core, Plain(), 1, (VARIANT_BOOL, val, In)) \
    X(IIviDriverOperation, get_Simulate, Core, Plain(), 1, (VARIANT_BOOL*, val, Out)) \
    X(IIviDriverOperation, put_Simulate, Core, Plain(), 1, (VARIANT_BOOL, val, In)) \
    X(IIviDriverOperation, get_DriverSetup, Core, Plain(), 1, (BSTR*, val, Out)) \
    X(IIviDriverOperation, InvalidateAllAttributes, Core, Plain(), 0, ()) \
    X(IIviDriverOperation, ClearInterchangeWarnings, Core, Plain(), 0, ()) \
    X(IIviDriverOperation, GetNextInterchangeWarning, Core, Plain(), 1, (BSTR*, val, Out)) \
    X(IIviDriverOperation, ResetInterchangeCheck, Core, Plain(), 0, ()) \
    X(IIviDriverOperation, GetNextCoercionRecord, Core, Plain(), 1, (BSTR*, val, Out))

#define DORVEX_MEMBERS_IIviDriverIdentity(X) \
    X(IIviDriverIdentity, get_InstrumentManufacturer, Core, Plain(), 1, (BSTR*, val, Out)) \
    X(IIviDriverIdentity, get_InstrumentModel, Core, Plain(), 1, (BSTR*, val, Out)) \
    X(IIviDriverIdentity, get_InstrumentFirmwareRevision, Core, Plain(), 1, (BSTR*, val, Out)) \
    X(IIviDriverIdentity, get_Identifier, Core, NoInitCheck(), 1, (BSTR*, val, Out)) \
    X(IIviDriverIdentity, get_SupportedInstrumentModels, Core, NoInitCheck(), 1, (BSTR*, val, Out)) \
    X(IIviDriverIdentity, get_SpecificationMajorVersion, Core, NoInitCheck(), 1, (LONG*, val, Out)) \
    X(IIviDriverIdentity, get_SpecificationMinorVersion, Core, NoInitCheck(), 1, (LONG*, val, Out)) \
    X(IIviDriverIdentity, get_GroupCapabilities, Core, Plain(), 1, (BSTR*, val, Out))

#define DORVEX_MEMBERS_IIviComponentIdentity(X) \
    X(IIviComponentIdentity, get_Description, Core, NoInitCheck(), 1, (BSTR*, val, Out)) \
    X(IIviComponentIdentity, get_Revision, Core, NoInitCheck(), 1, (BSTR*, val, Out)) \
    X(IIviComponentIdentity, get_Vendor, Core, NoInitCheck(), 1, (BSTR*, val, Out))

#define DORVEX_MEMBERS_IIviDriverUtility(X) \
    X(IIviDriverUtility, Reset, Core, Plain(), 0, ()) \
    X(IIviDriverUtility, ResetWithDefaults, Core, Plain(), 0, ()) \
    X(IIviDriverUtility, Disable, Core, Plain(), 0, ()) \
    X(IIviDriverUtility, SelfTest, None, Plain(), 2, (LONG*, TestResult, Out, BSTR*, TestMessage, Out)) \
    X(IIviDriverUtility, ErrorQuery, None, Plain(), 2, (LONG*, ErrorCode, Out, BSTR*, ErrorMessage, Out)) \
    X(IIviDriverUtility, LockObject, Core, Plain(), 0, ()) \
    X(IIviDriverUtility, UnlockObject, Core, Plain(), 0, ())

#define DORVEX_MEMBERS_IIviDmm(X) \
    X(IIviDmm, Configure, None, Plain(), 3, \
      (IviDmmFunctionEnum, Function, In, DOUBLE, Range, In, DOUBLE, Resolution, In)) \
    X(IIviDmm, put_Function, None, SimulationCached(0.0), 1, (IviDmmFunctionEnum, val, In)) \
    X(IIviDmm, get_Function, None, SimulationCached(0.0), 1, (IviDmmFunctionEnum*, val, Out)) \
    X(IIviDmm, put_Range, None, SimulationCached(0.0), 1, (DOUBLE, val, In)) \
    X(IIviDmm, get_Range, None, SimulationCached(0.0), 1, (DOUBLE*, val, Out)) \
    X(IIviDmm, put_Resolution, None, SimulationCached(0.0), 1, (DOUBLE, val, In)) \
    X(IIviDmm, get_Resolution, None, SimulationCached(0.0), 1, (DOUBLE*, val, Out)) \
    X(IIviDmm, get_AC, Self, NoInitCheck(), 1, (IIviDmmAC**, val, Out)) \
    X(IIviDmm, get_Advanced, Self, NoInitCheck(), 1, (IIviDmmAdvanced**, val, Out)) \
    X(IIviDmm, get_Frequency, Self, NoInitCheck(), 1, (IIviDmmFrequency**, val, Out)) \
    X(IIviDmm, get_Measurement, Self, NoInitCheck(), 1, (IIviDmmMeasurement**, val, Out)) \
    X(IIviDmm, get_Temperature, Self, NoInitCheck(), 1, (IIviDmmTemperature**, val, Out)) \
    X(IIviDmm, get_Trigger, Self, NoInitCheck(), 1, (IIviDmmTrigger**, val, Out))

#define DORVEX_MEMBERS_IIviDmmAC(X) \
    X(IIviDmmAC, ConfigureBandwidth, None, Plain(), 2, (DOUBLE, MinFreq, In, DOUBLE, MaxFreq, In)) \
    X(IIviDmmAC, put_FrequencyMax, None, SimulationCached(0.0), 1, (DOUBLE, val, In)) \
    X(IIviDmmAC, get_FrequencyMax, None, SimulationCached(0.0), 1, (DOUBLE*, val, Out)) \
    X(IIviDmmAC, put_FrequencyMin, None, SimulationCached(0.0), 1, (DOUBLE, val, In)) \
    X(IIviDmmAC, get_FrequencyMin, None, SimulationCached(0.0), 1, (DOUBLE*, val, Out))

#define DORVEX_MEMBERS_IIviDmmAdvanced(X) \
    X(IIviDmmAdvanced, get_ActualRange, None, SimulatedZero(), 1, (DOUBLE*, val, Out)) \
    X(IIviDmmAdvanced, get_ApertureTime, None, SimulatedZero(), 1, (DOUBLE*, val, Out)) \
    X(IIviDmmAdvanced, get_ApertureTimeUnits, None, SimulatedZero(), 1, (IviDmmApertureTimeUnitsEnum*, val, Out)) \
    X(IIviDmmAdvanced, put_AutoZero, None, SimulationCached(0.0), 1, (IviDmmAutoZeroEnum, val, In)) \
    X(IIviDmmAdvanced, get_AutoZero, None, SimulationCached(0.0), 1, (IviDmmAutoZeroEnum*, val, Out)) \
    X(IIviDmmAdvanced, put_PowerlineFrequency, None, SimulationCached(0.0), 1, (DOUBLE, val, In)) \
    X(IIviDmmAdvanced, get_PowerlineFrequency, None, SimulationCached(0.0), 1, (DOUBLE*, val, Out))

#define DORVEX_MEMBERS_IIviDmmFrequency(X) \
    X(IIviDmmFrequency, put_VoltageRange, None, SimulationCached(0.0), 1, (DOUBLE, val, In)) \
    X(IIviDmmFrequency, get_VoltageRange, None, SimulationCached(0.0), 1, (DOUBLE*, val, Out))

#define DORVEX_MEMBERS_IIviDmmMeasurement(X) \
    X(IIviDmmMeasurement, Initiate, None, Plain(), 0, ()) \
    X(IIviDmmMeasurement, Abort, None, Plain(), 0, ()) \
    X(IIviDmmMeasurement, Fetch, None, Plain(), 2, (LONG, MaxTimeMilliseconds, In, DOUBLE*, val, Out)) \
    X(IIviDmmMeasurement, FetchMultiPoint, None, Plain(), 2, (LONG, MaxTimeMilliseconds, In, SAFEARRAY**, val, Out)) \
    X(IIviDmmMeasurement, Read, None, Plain(), 2, (LONG, MaxTimeMilliseconds, In, DOUBLE*, val, Out)) \
    X(IIviDmmMeasurement, ReadMultiPoint, None, Plain(), 2, (LONG, MaxTimeMilliseconds, In, SAFEARRAY**, val, Out)) \
    X(IIviDmmMeasurement, SendSoftwareTrigger, None, Plain(), 0, ()) \
    X(IIviDmmMeasurement, IsOverRange, None, Plain(), 2, (DOUBLE, MeasurementValue, In, VARIANT_BOOL*, val, Out))

#define DORVEX_MEMBERS_IIviDmmTemperature(X) \
    X(IIviDmmTemperature, put_TransducerType, None, SimulationCached(0.0), 1, (IviDmmTransducerTypeEnum, val, In)) \
    X(IIviDmmTemperature, get_TransducerType, None, SimulationCached(0.0), 1, (IviDmmTransducerTypeEnum*, val, Out)) \
    X(IIviDmmTemperature, get_RTD, Self, NoInitCheck(), 1, (IIviDmmRTD**, val, Out)) \
    X(IIviDmmTemperature, get_Thermocouple, Self, NoInitCheck(), 1, (IIviDmmThermocouple**, val, Out)) \
    X(IIviDmmTemperature, get_Thermistor, Self, NoInitCheck(), 1, (IIviDmmThermistor**, val, Out))

#define DORVEX_MEMBERS_IIviDmmRTD(X) \
    X(IIviDmmRTD, Configure, None, Plain(), 2, (DOUBLE, Alpha, In, DOUBLE, Resistance, In)) \
    X(IIviDmmRTD, put_Alpha, None, SimulationCached(0.0), 1, (DOUBLE, val, In)) \
    X(IIviDmmRTD, get_Alpha, None, SimulationCached(0.0), 1, (DOUBLE*, val, Out)) \
    X(IIviDmmRTD, put_Resistance, None, SimulationCached(0.0), 1, (DOUBLE, val, In)) \
    X(IIviDmmRTD, get_Resistance, None, SimulationCached(0.0), 1, (DOUBLE*, val, Out))

#define DORVEX_MEMBERS_IIviDmmThermocouple(X) \
    X(IIviDmmThermocouple, Configure, None, Plain(), 2, \
      (IviDmmThermocoupleTypeEnum, Type, In, IviDmmRefJunctionTypeEnum, RefJunctionType, In)) \
    X(IIviDmmThermocouple, put_FixedRefJunction, None, SimulationCached(0.0), 1, (DOUBLE, val, In)) \
    X(IIviDmmThermocouple, get_FixedRefJunction, None, SimulationCached(0.0), 1, (DOUBLE*, val, Out)) \
    X(IIviDmmThermocouple, put_RefJunctionType, None, SimulationCached(0.0), 1, (IviDmmRefJunctionTypeEnum, val, In)) \
    X(IIviDmmThermocouple, get_RefJunctionType, None, SimulationCached(0.0), 1, \
      (IviDmmRefJunctionTypeEnum*, val, Out)) \
    X(IIviDmmThermocouple, put_Type, None, SimulationCached(0.0), 1, (IviDmmThermocoupleTypeEnum, val, In)) \
    X(IIviDmmThermocouple, get_Type, None, SimulationCached(0.0), 1, (IviDmmThermocoupleTypeEnum*, val, Out))

#define DORVEX_MEMBERS_IIviDmmThermistor(X) \
    X(IIviDmmThermistor, put_Resistance, None, SimulationCached(0.0), 1, (DOUBLE, val, In)) \
    X(IIviDmmThermistor, get_Resistance, None, SimulationCached(0.0), 1, (DOUBLE*, val, Out))

#define DORVEX_MEMBERS_IIviDmmTrigger(X) \
    X(IIviDmmTrigger, Configure, None, Plain(), 2, \
      (IviDmmTriggerSourceEnum, TriggerSource, In, DOUBLE, TriggerDelay, In)) \
    X(IIviDmmTrigger, put_Slope, None, SimulationCached(0.0), 1, (IviDmmTriggerSlopeEnum, val, In)) \
    X(IIviDmmTrigger, get_Slope, None, SimulationCached(0.0), 1, (IviDmmTriggerSlopeEnum*, val, Out)) \
    X(IIviDmmTrigger, put_Delay, None, SimulationCached(0.0), 1, (DOUBLE, val, In)) \
    X(IIviDmmTrigger, get_Delay, None, SimulationCached(0.0), 1, (DOUBLE*, val, Out)) \
    X(IIviDmmTrigger, put_Source, None, SimulationCached(0.0), 1, (IviDmmTriggerSourceEnum, val, In)) \
    X(IIviDmmTrigger, get_Source, None, SimulationCached(0.0), 1, (IviDmmTriggerSourceEnum*, val, Out)) \
    X(IIviDmmTrigger, get_MultiPoint, Self, NoInitCheck(), 1, (IIviDmmMultiPoint**, val, Out))

#define DORVEX_MEMBERS_IIviDmmMultiPoint(X) \
    X(IIviDmmMultiPoint, Configure, None, Plain(), 4, \
      (LONG, TriggerCount, In, LONG, SampleCount, In, IviDmmSampleTriggerEnum, SampleTrigger, In, DOUBLE, \
       SampleInterval, In)) \
    X(IIviDmmMultiPoint, put_MeasurementComplete, None, SimulationCached(0.0), 1, \
      (IviDmmMeasCompleteDestEnum, val, In)) \
    X(IIviDmmMultiPoint, get_MeasurementComplete, None, SimulationCached(0.0), 1, \
      (IviDmmMeasCompleteDestEnum*, val, Out)) \
    X(IIviDmmMultiPoint, put_Count, None, SimulationCached(0.0), 1, (LONG, val, In)) \
    X(IIviDmmMultiPoint, get_Count, None, SimulationCached(0.0), 1, (LONG*, val, Out)) \
    X(IIviDmmMultiPoint, put_SampleCount, None, SimulationCached(0.0), 1, (LONG, val, In)) \
    X(IIviDmmMultiPoint, get_SampleCount, None, SimulationCached(0.0), 1, (LONG*, val, Out)) \
    X(IIviDmmMultiPoint, put_SampleInterval, None, SimulationCached(0.0), 1, (DOUBLE, val, In)) \
    X(IIviDmmMultiPoint, get_SampleInterval, None, SimulationCached(0.0), 1, (DOUBLE*, val, Out)) \
    X(IIviDmmMultiPoint, put_SampleTrigger, None, SimulationCached(0.0), 1, (IviDmmSampleTriggerEnum, val, In)) \
    X(IIviDmmMultiPoint, get_SampleTrigger, None, SimulationCached(0.0), 1, (IviDmmSampleTriggerEnum*, val, Out))

#define DORVEX_MEMBERS_IDorvexSystem(X) \
    X(IDorvexSystem, ReadBytes, None, Plain(), 1, (SAFEARRAY**, Val, Out)) \
    X(IDorvexSystem, ReadString, None, Plain(), 1, (BSTR*, Val, Out)) \
    X(IDorvexSystem, WriteBytes, None, Plain(), 2, (SAFEARRAY**, Buffer, In, LONGLONG*, Val, Out)) \
    X(IDorvexSystem, WriteString, None, Plain(), 1, (BSTR, Data, In)) \
    X(IDorvexSystem, get_IOTimeout, None, Plain(), 1, (LONG*, val, Out)) \
    X(IDorvexSystem, get_DirectIO, None, Plain(), 1, (IFormattedIO488**, val, Out)) \
    X(IDorvexSystem, get_SerialNumber, None, Plain(), 1, (BSTR*, val, Out))

#define DORVEX_MEMBERS_IDorvexMeasurement(X) \
    X(IDorvexMeasurement, IsOverRange, None, Plain(), 2, (DOUBLE, MeasurementValue, In, VARIANT_BOOL*, Val, Out)) \
    X(IDorvexMeasurement, Read, None, Query("READ?", "%lg"), 2, (DOUBLE, MaxTimeMilliseconds, In, DOUBLE*, Val, Out)) \
    X(IDorvexMeasurement, ReadSecondary, None, Query("READ2?", "%lg"), 1, (DOUBLE*, Val, Out))

#define DORVEX_MEMBERS_IDorvexProcessedMeasurement(X) \
    X(IDorvexProcessedMeasurement, get_Watts, Self, NoInitCheck(), 1, (IDorvexProcessedMeasurementWatts**, val, Out)) \
    X(IDorvexProcessedMeasurement, get_VA, Self, NoInitCheck(), 1, (IDorvexProcessedMeasurementVA**, val, Out)) \
    X(IDorvexProcessedMeasurement, get_DB, Self, NoInitCheck(), 1, (IDorvexProcessedMeasurementDB**, val, Out)) \
    X(IDorvexProcessedMeasurement, get_AXplusB, Self, NoInitCheck(), 1, \
      (IDorvexProcessedMeasurementAXplusB**, val, Out))

#define DORVEX_MEMBERS_IDorvexProcessedMeasurementWatts(X) \
    X(IDorvexProcessedMeasurementWatts, CancelWatts, None, Command("CANCEL"), 0, ()) \
    X(IDorvexProcessedMeasurementWatts, ConfigureWatts, None, Command("WATTS %0.15lg"), 1, \
      (DOUBLE, ReferenceImpedance, In)) \
    X(IDorvexProcessedMeasurementWatts, MeasureWatts, None, Plain(), 1, (DOUBLE*, Val, Out))

#define DORVEX_MEMBERS_IDorvexProcessedMeasurementVA(X) \
    X(IDorvexProcessedMeasurementVA, CancelVA, None, Command("CANCEL"), 0, ()) \
    X(IDorvexProcessedMeasurementVA, ConfigureVA, None, Command("VA"), 0, ()) \
    X(IDorvexProcessedMeasurementVA, MeasureVA, None, Plain(), 1, (DOUBLE*, Val, Out))

#define DORVEX_MEMBERS_IDorvexProcessedMeasurementDB(X) \
    X(IDorvexProcessedMeasurementDB, CancelDB, None, Command("DBOFF"), 0, ()) \
    X(IDorvexProcessedMeasurementDB, ConfigureDB, None, Command("DB %hd"), 1, (SHORT, ReferenceImpedance, InInteger))

#define DORVEX_MEMBERS_IDorvexProcessedMeasurementAXplusB(X) \
    X(IDorvexProcessedMeasurementAXplusB, CancelAXplusB, None, Command("CANCEL"), 0, ()) \
    X(IDorvexProcessedMeasurementAXplusB, ConfigureAXplusB, None, Command("AXB %0.15lg %0.15lg"), 2, \
      (DOUBLE, AXplusB_A, In, DOUBLE, AXplusB_B, In))

#define DORVEX_MEMBERS_IDorvexTemperature(X) \
    X(IDorvexTemperature, get_RTD, Self, NoInitCheck(), 1, (IDorvexTemperatureRTD**, val, Out))

#define DORVEX_MEMBERS_IDorvexTemperatureRTD(X) \
    X(IDorvexTemperatureRTD, ConfigureRTD_2W, None, \
      Command("2WTEMP %{DorvexRTDSensorTypeEnum}s %{DorvexTemperatureUnitsEnum}s"), 2, \
      (DorvexRTDSensorTypeEnum, RTDSensorType, In, DorvexTemperatureUnitsEnum, Units, In)) \
    X(IDorvexTemperatureRTD, ConfigureRTD_4W, None, \
      Command("4WTEMP %{DorvexRTDSensorTypeEnum}s %{DorvexTemperatureUnitsEnum}s"), 2, \
      (DorvexRTDSensorTypeEnum, RTDSensorType, In, DorvexTemperatureUnitsEnum, Units, In))

// clang-format on

// Whole tables, inherited members first.
#define DORVEX_ENTRIES_IDorvex(X) DORVEX_MEMBERS_IIviDriver(X) DORVEX_MEMBERS_IDorvex(X)
#define DORVEX_ENTRIES_IIviDriver(X) DORVEX_MEMBERS_IIviDriver(X)
#define DORVEX_ENTRIES_IIviDriverOperation(X) DORVEX_MEMBERS_IIviDriverOperation(X)
#define DORVEX_ENTRIES_IIviDriverIdentity(X) DORVEX_MEMBERS_IIviComponentIdentity(X) DORVEX_MEMBERS_IIviDriverIdentity(X)
#define DORVEX_ENTRIES_IIviComponentIdentity(X) DORVEX_MEMBERS_IIviComponentIdentity(X)
#define DORVEX_ENTRIES_IIviDriverUtility(X) DORVEX_MEMBERS_IIviDriverUtility(X)
#define DORVEX_ENTRIES_IIviDmm(X) DORVEX_MEMBERS_IIviDriver(X) DORVEX_MEMBERS_IIviDmm(X)
#define DORVEX_ENTRIES_IIviDmmAC(X) DORVEX_MEMBERS_IIviDmmAC(X)
#define DORVEX_ENTRIES_IIviDmmAdvanced(X) DORVEX_MEMBERS_IIviDmmAdvanced(X)
#define DORVEX_ENTRIES_IIviDmmFrequency(X) DORVEX_MEMBERS_IIviDmmFrequency(X)
#define DORVEX_ENTRIES_IIviDmmMeasurement(X) DORVEX_MEMBERS_IIviDmmMeasurement(X)
#define DORVEX_ENTRIES_IIviDmmTemperature(X) DORVEX_MEMBERS_IIviDmmTemperature(X)
#define DORVEX_ENTRIES_IIviDmmRTD(X) DORVEX_MEMBERS_IIviDmmRTD(X)
#define DORVEX_ENTRIES_IIviDmmThermocouple(X) DORVEX_MEMBERS_IIviDmmThermocouple(X)
#define DORVEX_ENTRIES_IIviDmmThermistor(X) DORVEX_MEMBERS_IIviDmmThermistor(X)
#define DORVEX_ENTRIES_IIviDmmTrigger(X) DORVEX_MEMBERS_IIviDmmTrigger(X)
#define DORVEX_ENTRIES_IIviDmmMultiPoint(X) DORVEX_MEMBERS_IIviDmmMultiPoint(X)
#define DORVEX_ENTRIES_IDorvexSystem(X) DORVEX_MEMBERS_IDorvexSystem(X)
#define DORVEX_ENTRIES_IDorvexMeasurement(X) DORVEX_MEMBERS_IDorvexMeasurement(X)
#define DORVEX_ENTRIES_IDorvexProcessedMeasurement(X) DORVEX_MEMBERS_IDorvexProcessedMeasurement(X)
#define DORVEX_ENTRIES_IDorvexProcessedMeasurementWatts(X) DORVEX_MEMBERS_IDorvexProcessedMeasurementWatts(X)
#define DORVEX_ENTRIES_IDorvexProcessedMeasurementVA(X) DORVEX_MEMBERS_IDorvexProcessedMeasurementVA(X)
#define DORVEX_ENTRIES_IDorvexProcessedMeasurementDB(X) DORVEX_MEMBERS_IDorvexProcessedMeasurementDB(X)
#define DORVEX_ENTRIES_IDorvexProcessedMeasurementAXplusB(X) DORVEX_MEMBERS_IDorvexProcessedMeasurementAXplusB(X)
#define DORVEX_ENTRIES_IDorvexTemperature(X) DORVEX_MEMBERS_IDorvexTemperature(X)
#define DORVEX_ENTRIES_IDorvexTemperatureRTD(X) DORVEX_MEMBERS_IDorvexTemperatureRTD(X)

// The coclass's interfaces in layout order.
#define DORVEX_COCLASS_INTERFACES(X)                                                                               \
    X(IDorvex) X(IIviDriver) X(IIviDriverOperation) X(IIviDriverIdentity) X(IIviComponentIdentity)                 \
    X(IIviDriverUtility) X(IIviDmm) X(IIviDmmAC) X(IIviDmmAdvanced) X(IIviDmmFrequency) X(IIviDmmMeasurement)      \
    X(IIviDmmTemperature) X(IIviDmmRTD) X(IIviDmmThermocouple) X(IIviDmmThermistor) X(IIviDmmTrigger)             \
    X(IIviDmmMultiPoint) X(IDorvexSystem) X(IDorvexMeasurement) X(IDorvexProcessedMeasurement)                     \
    X(IDorvexProcessedMeasurementWatts) X(IDorvexProcessedMeasurementVA) X(IDorvexProcessedMeasurementDB)          \
    X(IDorvexProcessedMeasurementAXplusB) X(IDorvexTemperature) X(IDorvexTemperatureRTD)
