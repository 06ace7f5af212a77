/*
 * Holds the member tables as lists that emit nothing until a caller passes a macro X, which
 * MemberRows.h does to define rows and to count them. DORVEX_COCLASS_INTERFACES supplies each
 * interface name, and the caller pastes it onto DORVEX_MEMBERS_ or DORVEX_ENTRIES_ to reach that
 * interface's list. In a row, the kind is a call the caller looks up in MemberKinds, the count is
 * pasted into a macro name and so must be a plain literal, and the parentheses keep all parameters
 * together as one macro argument.
 */
#pragma once
// The members of the coclass's 26 interfaces, one row each: interface, member, kind, parameter count and
// parameters (type, name, direction).
//
// Each interface lists only its own members; members an interface inherits are listed once, under the interface
// that declares them, so they keep one wrapper and one descriptor. DORVEX_ENTRIES_<interface> gives the whole
// table of an interface in order.
//
// Provisional: these rows stand in until the generated member tables replace them.

#include "com/members/RangeLists.h"

// A range property of IDorvex: a simulation-cached get and a range-coerced put over its list.
#define DORVEX_RANGE_PROPERTY(X, Name)                                    \
    X(IDorvex, get_##Name, SimulationCached(0.0), 1, (DOUBLE*, val, Out)) \
    X(IDorvex, put_##Name, RangeCoerced(k##Name##List), 1, (DOUBLE, val, In))

// An inherent flag of IIviDriverOperation: get, then put.
#define DORVEX_FLAG_PROPERTY(X, Name)                                         \
    X(IIviDriverOperation, get_##Name, Plain(), 1, (VARIANT_BOOL*, val, Out)) \
    X(IIviDriverOperation, put_##Name, Plain(), 1, (VARIANT_BOOL, val, In))

// A class property that lives in the cache entry while simulating: put, then get.
#define DORVEX_SIMULATED_PROPERTY(X, I, Name, Type)             \
    X(I, put_##Name, SimulationCached(0.0), 1, (Type, val, In)) \
    X(I, get_##Name, SimulationCached(0.0), 1, (Type*, val, Out))

// clang-format off
#define DORVEX_MEMBERS_IDorvex(X) \
    X(IDorvex, Configure, Command("%{DorvexIviDmmFunctionEnum}s %0.15lg"), 2, \
      (DorvexIviDmmFunctionEnum, Function, In, DOUBLE, Range, In)) \
    X(IDorvex, Continuity, Command("CONT"), 0, ()) \
    X(IDorvex, Diode, Command("DIODE"), 0, ()) \
    X(IDorvex, Null, Command("%{VARIANT_BOOL}s"), 1, (VARIANT_BOOL, Enable, In)) \
    X(IDorvex, ReadingRate, Command("SPEED %{DorvexReadingRateEnum}s"), 1, \
      (DorvexReadingRateEnum, Parameter, In)) \
    X(IDorvex, ConfigureSecondary, Command("%{DorvexSecondaryFunctionEnum}s %{DorvexSecondaryRangeEnum}s"), 2, \
      (DorvexSecondaryFunctionEnum, Function, In, DorvexSecondaryRangeEnum, Range, In)) \
    X(IDorvex, ConfigurePrimary, Command("%{DorvexIviDmmFunctionEnum}s %{DorvexRangeEnum}s"), 2, \
      (DorvexIviDmmFunctionEnum, Function, In, DorvexRangeEnum, Range, In)) \
    X(IDorvex, Configure2, Command("%{DorvexSecondaryFunctionEnum}s%0.15lg"), 2, \
      (DorvexSecondaryFunctionEnum, Function, In, DOUBLE, Range, In)) \
    X(IDorvex, get_System, NoInitCheck(), 1, (IDorvexSystem**, val, Out)) \
    X(IDorvex, get_PrimaryFunction, CacheAware(), 1, (DorvexIviDmmFunctionEnum*, val, Out)) \
    X(IDorvex, put_PrimaryFunction, CacheAware(), 1, (DorvexIviDmmFunctionEnum, val, In)) \
    X(IDorvex, get_Measurement, NoInitCheck(), 1, (IDorvexMeasurement**, val, Out)) \
    X(IDorvex, get_PrimaryRange, CacheAware(), 1, (DorvexRangeEnum*, val, Out)) \
    X(IDorvex, put_PrimaryRange, CacheAware(), 1, (DorvexRangeEnum, val, In)) \
    X(IDorvex, get_SecondaryFunction, CacheAware(), 1, (DorvexSecondaryFunctionEnum*, val, Out)) \
    X(IDorvex, put_SecondaryFunction, CacheAware(), 1, (DorvexSecondaryFunctionEnum, val, In)) \
    DORVEX_RANGE_PROPERTY(X, RangeDCVolts) \
    DORVEX_RANGE_PROPERTY(X, RangeACVolts) \
    DORVEX_RANGE_PROPERTY(X, RangeDCCurrent) \
    DORVEX_RANGE_PROPERTY(X, RangeACCurrent) \
    DORVEX_RANGE_PROPERTY(X, Range2WResistance) \
    DORVEX_RANGE_PROPERTY(X, Range4WResistance) \
    DORVEX_RANGE_PROPERTY(X, RangeFrequency) \
    DORVEX_RANGE_PROPERTY(X, RangeCapacitance) \
    X(IDorvex, get_ProcessedMeasurement, NoInitCheck(), 1, (IDorvexProcessedMeasurement**, val, Out)) \
    X(IDorvex, get_Temperature, NoInitCheck(), 1, (IDorvexTemperature**, val, Out))

// Only Close meets the initialisation check: Initialize has no session yet, get_Initialized must
// answer without one, and the other getters just hand out child interfaces. These rows also open
// the tables of IDorvex and IIviDmm, so one row added here raises the wrapper count by one and the
// entry count by three.
#define DORVEX_MEMBERS_IIviDriver(X) \
    X(IIviDriver, get_DriverOperation, NoInitCheck(), 1, (IIviDriverOperation**, val, Out)) \
    X(IIviDriver, get_Identity, NoInitCheck(), 1, (IIviDriverIdentity**, val, Out)) \
    X(IIviDriver, get_Utility, NoInitCheck(), 1, (IIviDriverUtility**, val, Out)) \
    X(IIviDriver, Initialize, NoInitCheck(), 4, \
      (BSTR, ResourceName, In, VARIANT_BOOL, IdQuery, In, VARIANT_BOOL, Reset, In, BSTR, OptionString, In)) \
    X(IIviDriver, get_Initialized, NoInitCheck(), 1, (VARIANT_BOOL*, val, Out)) \
    X(IIviDriver, Close, Plain(), 0, ())

// Twenty rows: six flags at two rows each, and eight single members. None is NoInitCheck(), so
// even reading a flag such as Simulate needs an initialised driver. The BSTR outputs follow the
// COM rule that the caller frees the string.
#define DORVEX_MEMBERS_IIviDriverOperation(X) \
    X(IIviDriverOperation, get_LogicalName, Plain(), 1, (BSTR*, val, Out)) \
    X(IIviDriverOperation, get_IoResourceDescriptor, Plain(), 1, (BSTR*, val, Out)) \
    DORVEX_FLAG_PROPERTY(X, Cache) \
    DORVEX_FLAG_PROPERTY(X, InterchangeCheck) \
    DORVEX_FLAG_PROPERTY(X, QueryInstrumentStatus) \
    DORVEX_FLAG_PROPERTY(X, RangeCheck) \
    DORVEX_FLAG_PROPERTY(X, RecordCoercions) \
    DORVEX_FLAG_PROPERTY(X, Simulate) \
    X(IIviDriverOperation, get_DriverSetup, Plain(), 1, (BSTR*, val, Out)) \
    X(IIviDriverOperation, InvalidateAllAttributes, Plain(), 0, ()) \
    X(IIviDriverOperation, ClearInterchangeWarnings, Plain(), 0, ()) \
    X(IIviDriverOperation, GetNextInterchangeWarning, Plain(), 1, (BSTR*, val, Out)) \
    X(IIviDriverOperation, ResetInterchangeCheck, Plain(), 0, ()) \
    X(IIviDriverOperation, GetNextCoercionRecord, Plain(), 1, (BSTR*, val, Out))

// The rows split in half. The identifier, the supported models and the two specification version
// numbers can be read before Initialize, while the manufacturer, model, firmware revision and
// group capabilities are checked. Moving a row from one half to the other changes the unchecked
// count that MemberRows.h asserts.
#define DORVEX_MEMBERS_IIviDriverIdentity(X) \
    X(IIviDriverIdentity, get_InstrumentManufacturer, Plain(), 1, (BSTR*, val, Out)) \
    X(IIviDriverIdentity, get_InstrumentModel, Plain(), 1, (BSTR*, val, Out)) \
    X(IIviDriverIdentity, get_InstrumentFirmwareRevision, Plain(), 1, (BSTR*, val, Out)) \
    X(IIviDriverIdentity, get_Identifier, NoInitCheck(), 1, (BSTR*, val, Out)) \
    X(IIviDriverIdentity, get_SupportedInstrumentModels, NoInitCheck(), 1, (BSTR*, val, Out)) \
    X(IIviDriverIdentity, get_SpecificationMajorVersion, NoInitCheck(), 1, (LONG*, val, Out)) \
    X(IIviDriverIdentity, get_SpecificationMinorVersion, NoInitCheck(), 1, (LONG*, val, Out)) \
    X(IIviDriverIdentity, get_GroupCapabilities, Plain(), 1, (BSTR*, val, Out))

// All three can be read before Initialize. IIviDriverIdentity inherits them, so a row added here
// counts once as a wrapper but twice as an entry.
#define DORVEX_MEMBERS_IIviComponentIdentity(X) \
    X(IIviComponentIdentity, get_Description, NoInitCheck(), 1, (BSTR*, val, Out)) \
    X(IIviComponentIdentity, get_Revision, NoInitCheck(), 1, (BSTR*, val, Out)) \
    X(IIviComponentIdentity, get_Vendor, NoInitCheck(), 1, (BSTR*, val, Out))

// Every member here is checked, LockObject and UnlockObject included, so a client cannot take the
// lock before Initialize. SelfTest and ErrorQuery each have two outputs, a number and a text, and
// both need a pointer from the caller.
#define DORVEX_MEMBERS_IIviDriverUtility(X) \
    X(IIviDriverUtility, Reset, Plain(), 0, ()) \
    X(IIviDriverUtility, ResetWithDefaults, Plain(), 0, ()) \
    X(IIviDriverUtility, Disable, Plain(), 0, ()) \
    X(IIviDriverUtility, SelfTest, Plain(), 2, (LONG*, TestResult, Out, BSTR*, TestMessage, Out)) \
    X(IIviDriverUtility, ErrorQuery, Plain(), 2, (LONG*, ErrorCode, Out, BSTR*, ErrorMessage, Out)) \
    X(IIviDriverUtility, LockObject, Plain(), 0, ()) \
    X(IIviDriverUtility, UnlockObject, Plain(), 0, ())

// Thirteen rows: Configure, three put and get pairs, and six child getters. The function is an
// IviDmmFunctionEnum here, a different type from the DorvexIviDmmFunctionEnum that IDorvex takes,
// so parameters cannot be copied between the two tables. The pairs put the setter first, whereas
// IDorvex and IIviDriverOperation list the getter first.
#define DORVEX_MEMBERS_IIviDmm(X) \
    X(IIviDmm, Configure, Plain(), 3, \
      (IviDmmFunctionEnum, Function, In, DOUBLE, Range, In, DOUBLE, Resolution, In)) \
    DORVEX_SIMULATED_PROPERTY(X, IIviDmm, Function, IviDmmFunctionEnum) \
    DORVEX_SIMULATED_PROPERTY(X, IIviDmm, Range, DOUBLE) \
    DORVEX_SIMULATED_PROPERTY(X, IIviDmm, Resolution, DOUBLE) \
    X(IIviDmm, get_AC, NoInitCheck(), 1, (IIviDmmAC**, val, Out)) \
    X(IIviDmm, get_Advanced, NoInitCheck(), 1, (IIviDmmAdvanced**, val, Out)) \
    X(IIviDmm, get_Frequency, NoInitCheck(), 1, (IIviDmmFrequency**, val, Out)) \
    X(IIviDmm, get_Measurement, NoInitCheck(), 1, (IIviDmmMeasurement**, val, Out)) \
    X(IIviDmm, get_Temperature, NoInitCheck(), 1, (IIviDmmTemperature**, val, Out)) \
    X(IIviDmm, get_Trigger, NoInitCheck(), 1, (IIviDmmTrigger**, val, Out))

// ConfigureBandwidth takes the minimum first, but the properties list the maximum first. All of
// them are DOUBLE, so no type check notices if the two are swapped.
#define DORVEX_MEMBERS_IIviDmmAC(X) \
    X(IIviDmmAC, ConfigureBandwidth, Plain(), 2, (DOUBLE, MinFreq, In, DOUBLE, MaxFreq, In)) \
    DORVEX_SIMULATED_PROPERTY(X, IIviDmmAC, FrequencyMax, DOUBLE) \
    DORVEX_SIMULATED_PROPERTY(X, IIviDmmAC, FrequencyMin, DOUBLE)

// The first three members are read-only: with no put row, no client value could be stored for them
// while simulating, so they use SimulatedZero() instead of the cached kind of the two pairs below.
#define DORVEX_MEMBERS_IIviDmmAdvanced(X) \
    X(IIviDmmAdvanced, get_ActualRange, SimulatedZero(), 1, (DOUBLE*, val, Out)) \
    X(IIviDmmAdvanced, get_ApertureTime, SimulatedZero(), 1, (DOUBLE*, val, Out)) \
    X(IIviDmmAdvanced, get_ApertureTimeUnits, SimulatedZero(), 1, (IviDmmApertureTimeUnitsEnum*, val, Out)) \
    DORVEX_SIMULATED_PROPERTY(X, IIviDmmAdvanced, AutoZero, IviDmmAutoZeroEnum) \
    DORVEX_SIMULATED_PROPERTY(X, IIviDmmAdvanced, PowerlineFrequency, DOUBLE)

// Expands to put_VoltageRange with (DOUBLE, val, In), then get_VoltageRange with (DOUBLE*, val,
// Out); the macro adds the star, so the type is given without one.
#define DORVEX_MEMBERS_IIviDmmFrequency(X) \
    DORVEX_SIMULATED_PROPERTY(X, IIviDmmFrequency, VoltageRange, DOUBLE)

// The multi-point members return SAFEARRAY** because the array itself is already handled as a
// SAFEARRAY*; under COM rules the caller destroys the array it receives. The time limits are LONG
// here but DOUBLE in IDorvexMeasurement::Read.
#define DORVEX_MEMBERS_IIviDmmMeasurement(X) \
    X(IIviDmmMeasurement, Initiate, Plain(), 0, ()) \
    X(IIviDmmMeasurement, Abort, Plain(), 0, ()) \
    X(IIviDmmMeasurement, Fetch, Plain(), 2, (LONG, MaxTimeMilliseconds, In, DOUBLE*, val, Out)) \
    X(IIviDmmMeasurement, FetchMultiPoint, Plain(), 2, (LONG, MaxTimeMilliseconds, In, SAFEARRAY**, val, Out)) \
    X(IIviDmmMeasurement, Read, Plain(), 2, (LONG, MaxTimeMilliseconds, In, DOUBLE*, val, Out)) \
    X(IIviDmmMeasurement, ReadMultiPoint, Plain(), 2, (LONG, MaxTimeMilliseconds, In, SAFEARRAY**, val, Out)) \
    X(IIviDmmMeasurement, SendSoftwareTrigger, Plain(), 0, ()) \
    X(IIviDmmMeasurement, IsOverRange, Plain(), 2, (DOUBLE, MeasurementValue, In, VARIANT_BOOL*, val, Out))

// The three child getters skip the initialisation check, but the members of the children do not. A
// client can therefore fetch the RTD interface before Initialize, yet setting its Alpha is still
// checked.
#define DORVEX_MEMBERS_IIviDmmTemperature(X) \
    DORVEX_SIMULATED_PROPERTY(X, IIviDmmTemperature, TransducerType, IviDmmTransducerTypeEnum) \
    X(IIviDmmTemperature, get_RTD, NoInitCheck(), 1, (IIviDmmRTD**, val, Out)) \
    X(IIviDmmTemperature, get_Thermocouple, NoInitCheck(), 1, (IIviDmmThermocouple**, val, Out)) \
    X(IIviDmmTemperature, get_Thermistor, NoInitCheck(), 1, (IIviDmmThermistor**, val, Out))

// Configure takes the same two quantities as the property pairs, Alpha first. Both are DOUBLE, so
// only the order of the parameters tells them apart.
#define DORVEX_MEMBERS_IIviDmmRTD(X) \
    X(IIviDmmRTD, Configure, Plain(), 2, (DOUBLE, Alpha, In, DOUBLE, Resistance, In)) \
    DORVEX_SIMULATED_PROPERTY(X, IIviDmmRTD, Alpha, DOUBLE) \
    DORVEX_SIMULATED_PROPERTY(X, IIviDmmRTD, Resistance, DOUBLE)

// RefJunctionType is written out by hand but gives the same two rows as the pair macro would. In
// the last line Type is the property's name, although the macro also has a parameter called Type:
// arguments are not substituted again, so the rows are put_Type and get_Type with the enumeration
// as their value type.
#define DORVEX_MEMBERS_IIviDmmThermocouple(X) \
    X(IIviDmmThermocouple, Configure, Plain(), 2, \
      (IviDmmThermocoupleTypeEnum, Type, In, IviDmmRefJunctionTypeEnum, RefJunctionType, In)) \
    DORVEX_SIMULATED_PROPERTY(X, IIviDmmThermocouple, FixedRefJunction, DOUBLE) \
    X(IIviDmmThermocouple, put_RefJunctionType, SimulationCached(0.0), 1, (IviDmmRefJunctionTypeEnum, val, In)) \
    X(IIviDmmThermocouple, get_RefJunctionType, SimulationCached(0.0), 1, \
      (IviDmmRefJunctionTypeEnum*, val, Out)) \
    DORVEX_SIMULATED_PROPERTY(X, IIviDmmThermocouple, Type, IviDmmThermocoupleTypeEnum)

// IIviDmmRTD has a Resistance property too; the row names stay distinct because they contain the
// interface, as in kRow_IIviDmmThermistor_put_Resistance.
#define DORVEX_MEMBERS_IIviDmmThermistor(X) \
    DORVEX_SIMULATED_PROPERTY(X, IIviDmmThermistor, Resistance, DOUBLE)

// Configure covers source and delay but has no slope argument, so Slope is set only through its
// property. get_MultiPoint is the one row here that works before Initialize.
#define DORVEX_MEMBERS_IIviDmmTrigger(X) \
    X(IIviDmmTrigger, Configure, Plain(), 2, \
      (IviDmmTriggerSourceEnum, TriggerSource, In, DOUBLE, TriggerDelay, In)) \
    DORVEX_SIMULATED_PROPERTY(X, IIviDmmTrigger, Slope, IviDmmTriggerSlopeEnum) \
    DORVEX_SIMULATED_PROPERTY(X, IIviDmmTrigger, Delay, DOUBLE) \
    DORVEX_SIMULATED_PROPERTY(X, IIviDmmTrigger, Source, IviDmmTriggerSourceEnum) \
    X(IIviDmmTrigger, get_MultiPoint, NoInitCheck(), 1, (IIviDmmMultiPoint**, val, Out))

// Eleven rows: Configure and five put and get pairs, of which MeasurementComplete is written out
// by hand. Configure's first two arguments are both LONG, so swapping trigger and sample count
// would still compile.
#define DORVEX_MEMBERS_IIviDmmMultiPoint(X) \
    X(IIviDmmMultiPoint, Configure, Plain(), 4, \
      (LONG, TriggerCount, In, LONG, SampleCount, In, IviDmmSampleTriggerEnum, SampleTrigger, In, DOUBLE, \
       SampleInterval, In)) \
    X(IIviDmmMultiPoint, put_MeasurementComplete, SimulationCached(0.0), 1, \
      (IviDmmMeasCompleteDestEnum, val, In)) \
    X(IIviDmmMultiPoint, get_MeasurementComplete, SimulationCached(0.0), 1, \
      (IviDmmMeasCompleteDestEnum*, val, Out)) \
    DORVEX_SIMULATED_PROPERTY(X, IIviDmmMultiPoint, Count, LONG) \
    DORVEX_SIMULATED_PROPERTY(X, IIviDmmMultiPoint, SampleCount, LONG) \
    DORVEX_SIMULATED_PROPERTY(X, IIviDmmMultiPoint, SampleInterval, DOUBLE) \
    DORVEX_SIMULATED_PROPERTY(X, IIviDmmMultiPoint, SampleTrigger, IviDmmSampleTriggerEnum)

// get_DirectIO returns an interface pointer like the child getters elsewhere, but it is Plain()
// and therefore checked, so it does not add to the unchecked count. The timeout has a getter and
// no put row.
#define DORVEX_MEMBERS_IDorvexSystem(X) \
    X(IDorvexSystem, ReadBytes, Plain(), 1, (SAFEARRAY**, Val, Out)) \
    X(IDorvexSystem, ReadString, Plain(), 1, (BSTR*, Val, Out)) \
    X(IDorvexSystem, WriteBytes, Plain(), 2, (SAFEARRAY**, Buffer, In, LONGLONG*, Val, Out)) \
    X(IDorvexSystem, WriteString, Plain(), 1, (BSTR, Data, In)) \
    X(IDorvexSystem, get_IOTimeout, Plain(), 1, (LONG*, val, Out)) \
    X(IDorvexSystem, get_DirectIO, Plain(), 1, (IFormattedIO488**, val, Out)) \
    X(IDorvexSystem, get_SerialNumber, Plain(), 1, (BSTR*, val, Out))

// The reply format is matched against outputs only. For Read, FirstMisfit passes over
// MaxTimeMilliseconds, which is an input, and fits "%lg" to Val; ReadSecondary has just the one
// output. "%lg" stores a double, so an output of another type would not fit.
#define DORVEX_MEMBERS_IDorvexMeasurement(X) \
    X(IDorvexMeasurement, IsOverRange, Plain(), 2, (DOUBLE, MeasurementValue, In, VARIANT_BOOL*, Val, Out)) \
    X(IDorvexMeasurement, Read, Query("READ?", "%lg"), 2, (DOUBLE, MaxTimeMilliseconds, In, DOUBLE*, Val, Out)) \
    X(IDorvexMeasurement, ReadSecondary, Query("READ2?", "%lg"), 1, (DOUBLE*, Val, Out))

// Pure navigation: each getter hands out one child interface and skips the initialisation check,
// which the children's own members then make.
#define DORVEX_MEMBERS_IDorvexProcessedMeasurement(X) \
    X(IDorvexProcessedMeasurement, get_Watts, NoInitCheck(), 1, (IDorvexProcessedMeasurementWatts**, val, Out)) \
    X(IDorvexProcessedMeasurement, get_VA, NoInitCheck(), 1, (IDorvexProcessedMeasurementVA**, val, Out)) \
    X(IDorvexProcessedMeasurement, get_DB, NoInitCheck(), 1, (IDorvexProcessedMeasurementDB**, val, Out)) \
    X(IDorvexProcessedMeasurement, get_AXplusB, NoInitCheck(), 1, \
      (IDorvexProcessedMeasurementAXplusB**, val, Out))

// The impedance is sent with up to 15 significant digits; by printf rules 50.0 gives "WATTS 50",
// without trailing zeros. MeasureWatts is Plain(), so its row carries no command or reply text.
#define DORVEX_MEMBERS_IDorvexProcessedMeasurementWatts(X) \
    X(IDorvexProcessedMeasurementWatts, CancelWatts, Command("CANCEL"), 0, ()) \
    X(IDorvexProcessedMeasurementWatts, ConfigureWatts, Command("WATTS %0.15lg"), 1, \
      (DOUBLE, ReferenceImpedance, In)) \
    X(IDorvexProcessedMeasurementWatts, MeasureWatts, Plain(), 1, (DOUBLE*, Val, Out))

// ConfigureVA has no parameters, so its command is fixed text. The empty parentheses must stay,
// because they are the argument list for the parameter macro chosen by the count 0. CancelVA sends
// the same text as CancelWatts and CancelAXplusB.
#define DORVEX_MEMBERS_IDorvexProcessedMeasurementVA(X) \
    X(IDorvexProcessedMeasurementVA, CancelVA, Command("CANCEL"), 0, ()) \
    X(IDorvexProcessedMeasurementVA, ConfigureVA, Command("VA"), 0, ()) \
    X(IDorvexProcessedMeasurementVA, MeasureVA, Plain(), 1, (DOUBLE*, Val, Out))

// SHORT and VARIANT_BOOL are the same C++ type, so InInteger is what tells the trace to show a
// number and not a boolean. The "%hd" matches the 16-bit argument. Unlike the other cancel
// members, CancelDB sends a text of its own.
#define DORVEX_MEMBERS_IDorvexProcessedMeasurementDB(X) \
    X(IDorvexProcessedMeasurementDB, CancelDB, Command("DBOFF"), 0, ()) \
    X(IDorvexProcessedMeasurementDB, ConfigureDB, Command("DB %hd"), 1, (SHORT, ReferenceImpedance, InInteger))

// The conversions take the arguments in order, A then B: 2 and 5 give "AXB 2 5". Both are DOUBLE,
// so the compile-time check accepts swapped parameters and the order here has to be right.
#define DORVEX_MEMBERS_IDorvexProcessedMeasurementAXplusB(X) \
    X(IDorvexProcessedMeasurementAXplusB, CancelAXplusB, Command("CANCEL"), 0, ()) \
    X(IDorvexProcessedMeasurementAXplusB, ConfigureAXplusB, Command("AXB %0.15lg %0.15lg"), 2, \
      (DOUBLE, AXplusB_A, In, DOUBLE, AXplusB_B, In))

// RTD is the only child here, whereas IIviDmmTemperature also offers thermocouple and thermistor.
#define DORVEX_MEMBERS_IDorvexTemperature(X) \
    X(IDorvexTemperature, get_RTD, NoInitCheck(), 1, (IDorvexTemperatureRTD**, val, Out))

// Each enumeration conversion must name the declared type of its argument. With the two
// conversions swapped, FirstMisfit compares DorvexTemperatureUnitsEnum with
// DorvexRTDSensorTypeEnum at the first slot and returns 1. The two members differ only in the
// leading "2WTEMP" or "4WTEMP".
#define DORVEX_MEMBERS_IDorvexTemperatureRTD(X) \
    X(IDorvexTemperatureRTD, ConfigureRTD_2W, \
      Command("2WTEMP %{DorvexRTDSensorTypeEnum}s %{DorvexTemperatureUnitsEnum}s"), 2, \
      (DorvexRTDSensorTypeEnum, RTDSensorType, In, DorvexTemperatureUnitsEnum, Units, In)) \
    X(IDorvexTemperatureRTD, ConfigureRTD_4W, \
      Command("4WTEMP %{DorvexRTDSensorTypeEnum}s %{DorvexTemperatureUnitsEnum}s"), 2, \
      (DorvexRTDSensorTypeEnum, RTDSensorType, In, DorvexTemperatureUnitsEnum, Units, In))

// clang-format on

// Whole tables, inherited members first.
#define DORVEX_ENTRIES_IDorvex(X) DORVEX_MEMBERS_IIviDriver(X) DORVEX_MEMBERS_IDorvex(X)
// An interface without listed base members still needs this macro, because the entry count pastes
// its name for every interface of the coclass. The methods of IUnknown are in none of the tables.
#define DORVEX_ENTRIES_IIviDriver(X) DORVEX_MEMBERS_IIviDriver(X)
#define DORVEX_ENTRIES_IIviDriverOperation(X) DORVEX_MEMBERS_IIviDriverOperation(X)
// A derived COM interface starts with its base's methods, so get_Description comes first and
// get_InstrumentManufacturer fourth, in a table of 3 + 8 = 11 entries.
#define DORVEX_ENTRIES_IIviDriverIdentity(X) \
    DORVEX_MEMBERS_IIviComponentIdentity(X) DORVEX_MEMBERS_IIviDriverIdentity(X)
#define DORVEX_ENTRIES_IIviComponentIdentity(X) DORVEX_MEMBERS_IIviComponentIdentity(X)
#define DORVEX_ENTRIES_IIviDriverUtility(X) DORVEX_MEMBERS_IIviDriverUtility(X)
// Six inherited entries come first, so Configure is the seventh of 19. Reversing the two lists
// would leave the count right but every position wrong.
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
// Inherits nothing from IIviDmmMeasurement despite the shared IsOverRange; each interface has its
// own row and wrapper for it.
#define DORVEX_ENTRIES_IDorvexMeasurement(X) DORVEX_MEMBERS_IDorvexMeasurement(X)
#define DORVEX_ENTRIES_IDorvexProcessedMeasurement(X) DORVEX_MEMBERS_IDorvexProcessedMeasurement(X)
#define DORVEX_ENTRIES_IDorvexProcessedMeasurementWatts(X) DORVEX_MEMBERS_IDorvexProcessedMeasurementWatts(X)
#define DORVEX_ENTRIES_IDorvexProcessedMeasurementVA(X) DORVEX_MEMBERS_IDorvexProcessedMeasurementVA(X)
#define DORVEX_ENTRIES_IDorvexProcessedMeasurementDB(X) DORVEX_MEMBERS_IDorvexProcessedMeasurementDB(X)
#define DORVEX_ENTRIES_IDorvexProcessedMeasurementAXplusB(X) DORVEX_MEMBERS_IDorvexProcessedMeasurementAXplusB(X)
#define DORVEX_ENTRIES_IDorvexTemperature(X) DORVEX_MEMBERS_IDorvexTemperature(X)
// A new interface needs its members list, an entries macro like this one, a place in the coclass
// list below and an IID constant, and then new totals in the asserts of MemberRows.h.
#define DORVEX_ENTRIES_IDorvexTemperatureRTD(X) DORVEX_MEMBERS_IDorvexTemperatureRTD(X)

// The coclass's interfaces in layout order.
#define DORVEX_COCLASS_INTERFACES(X)                                                                                \
    X(IDorvex)                                                                                                      \
    X(IIviDriver)                                                                                                   \
    X(IIviDriverOperation)                                                                                          \
    X(IIviDriverIdentity) X(IIviComponentIdentity) X(IIviDriverUtility) X(IIviDmm) X(IIviDmmAC) X(IIviDmmAdvanced)  \
        X(IIviDmmFrequency) X(IIviDmmMeasurement) X(IIviDmmTemperature) X(IIviDmmRTD) X(IIviDmmThermocouple)        \
            X(IIviDmmThermistor) X(IIviDmmTrigger) X(IIviDmmMultiPoint) X(IDorvexSystem) X(IDorvexMeasurement)      \
                X(IDorvexProcessedMeasurement) X(IDorvexProcessedMeasurementWatts) X(IDorvexProcessedMeasurementVA) \
                    X(IDorvexProcessedMeasurementDB) X(IDorvexProcessedMeasurementAXplusB) X(IDorvexTemperature)    \
                        X(IDorvexTemperatureRTD)
