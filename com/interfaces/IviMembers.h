// The member tables of the sixteen IVI interfaces the coclass serves (shape in MemberMacros.h). The interfaces are
// declared by the platform (ivi/driver.h, ivi/dmm.h); MemberTables.h holds every row against that declaration. The
// IviDriver interfaces list a property's get first, the IviDmm interfaces its put.
#pragma once

#include "com/interfaces/MemberMacros.h"
#include "dmm/meter/ErrorQuery.h"

// Refusal texts that several rows give.
namespace dorvex_refusals {
// This text is the first argument of Refused(get, put) for both FrequencyMax and FrequencyMin, so
// it explains a refused get, while each put has its own literal saying which limit cannot be set.
// The rows are macros, so the name is looked up where a table is expanded and not here; the
// namespace prefix written in the rows lets it resolve from code outside this namespace. An inline
// constexpr variable may be defined in each source file that includes the header and is still one
// object, and its static storage lets a pointer to it stay valid for the whole run.
inline constexpr const char kFrequencyDependsOnParameters[] = "Paramter dependent - Refer to user manual.";
// The whole thermocouple table shares this text: Configure and three properties, which makes seven
// rows once each property has become a put and a get. It serves two kinds of refusal. Configure is
// a method, so it is refused with MSG_METHOD_NOT_SUPPORTED and this text; the accessors are
// refused with MSG_PROPERTY_NOT_SUPPORTED, which already names the property, so the text need not
// say which one was called. As the single argument of Refused it explains put and get alike. The
// property rows are SimulationCached, so while simulating the cache entry answers and the
// accessors do not come to this refusal.
inline constexpr const char kNoThermocouples[] = "Instrument does not support Thermocouples.";
} // namespace dorvex_refusals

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

// A property whose value lives in the cache entry while simulating: put, then get (IviDmm order); outside simulation
// both go to impl.
#define DORVEX_SIMULATED_PROPERTY(M, I, Name, Type, Trace, unsetValue, impl)                                           \
    M(I, put_##Name, SimulationCached, impl, (), (Type, val, In, Trace))                                               \
    M(I, get_##Name, SimulationCached, impl, (.unset = unsetValue), (Type*, val, Out, Trace))
// A sub-interface getter, answered in every state of the driver.
#define DORVEX_INTERFACE_GETTER(M, I, Name, Type)                                                                      \
    M(I, get_##Name, PlainNoInitCheck, SubInterface, (), (Type**, val, Out, Interface))
// An inherent flag: get, then put.
#define DORVEX_FLAG_PROPERTY(M, I, Name)                                                                               \
    M(I, get_##Name, Plain, Core, (), (VARIANT_BOOL*, val, Out, Boolean))                                              \
    M(I, put_##Name, Plain, Core, (), (VARIANT_BOOL, val, In, Boolean))

// A client holds an uninitialized driver first, so Initialize, get_Initialized and the three
// getters skip the initialization check; with kind Plain, Initialize could not be reached to end
// that state. Close is Plain and does need an initialized driver. The Identity line becomes M(I,
// get_Identity, PlainNoInitCheck, SubInterface, (), (IIviDriverIdentity**, val, Out, Interface)).
// Initialize uses all four parameters a row may have. IIviDmm derives from this interface, and its
// table leaves these rows out because a table holds own members only. A line comment cannot go
// between rows: the backslashes join the lines first, so it would swallow the rest of the table.
#define DORVEX_MEMBERS_IIviDriver(M, I)                                                                                \
    DORVEX_INTERFACE_GETTER(M, I, DriverOperation, IIviDriverOperation)                                                \
    DORVEX_INTERFACE_GETTER(M, I, Identity, IIviDriverIdentity)                                                        \
    DORVEX_INTERFACE_GETTER(M, I, Utility, IIviDriverUtility)                                                          \
    M(I, Initialize, PlainNoInitCheck, Core, (), (BSTR, ResourceName, In, String),                                     \
      (VARIANT_BOOL, IdQuery, In, Boolean), (VARIANT_BOOL, Reset, In, Boolean), (BSTR, OptionString, In, String))      \
    M(I, get_Initialized, PlainNoInitCheck, Core, (), (VARIANT_BOOL*, val, Out, Boolean))                              \
    M(I, Close, Plain, Core, ())

// Each row here is Plain and Core: the call needs an initialized driver and then goes to the
// core's operation of the same name, so a name the core lacks stops the build. A flag line stands
// for two rows; Cache becomes get_Cache with a VARIANT_BOOL* output, then put_Cache with a
// VARIANT_BOOL input. Six flags give twelve rows and the other eight members bring the table to
// twenty. That get-first order is the reverse of DORVEX_SIMULATED_PROPERTY, so the two macros
// cannot replace each other. Simulate is an ordinary flag and not a cached property, since the
// cached kinds themselves depend on whether the driver is simulating.
#define DORVEX_MEMBERS_IIviDriverOperation(M, I)                                                                       \
    M(I, get_LogicalName, Plain, Core, (), (BSTR*, val, Out, String))                                                  \
    M(I, get_IoResourceDescriptor, Plain, Core, (), (BSTR*, val, Out, String))                                         \
    DORVEX_FLAG_PROPERTY(M, I, Cache)                                                                                  \
    DORVEX_FLAG_PROPERTY(M, I, InterchangeCheck)                                                                       \
    DORVEX_FLAG_PROPERTY(M, I, QueryInstrumentStatus)                                                                  \
    DORVEX_FLAG_PROPERTY(M, I, RangeCheck)                                                                             \
    DORVEX_FLAG_PROPERTY(M, I, RecordCoercions)                                                                        \
    DORVEX_FLAG_PROPERTY(M, I, Simulate)                                                                               \
    M(I, get_DriverSetup, Plain, Core, (), (BSTR*, val, Out, String))                                                  \
    M(I, InvalidateAllAttributes, Plain, Core, ())                                                                     \
    M(I, ClearInterchangeWarnings, Plain, Core, ())                                                                    \
    M(I, GetNextInterchangeWarning, Plain, Core, (), (BSTR*, val, Out, String))                                        \
    M(I, ResetInterchangeCheck, Plain, Core, ())                                                                       \
    M(I, GetNextCoercionRecord, Plain, Core, (), (BSTR*, val, Out, String))

// The identity values fixed at construction answer before Initialize; the instrument's do not.
#define DORVEX_MEMBERS_IIviComponentIdentity(M, I)                                                                     \
    M(I, get_Description, PlainNoInitCheck, Core, (), (BSTR*, val, Out, String))                                       \
    M(I, get_Revision, PlainNoInitCheck, Core, (), (BSTR*, val, Out, String))                                          \
    M(I, get_Vendor, PlainNoInitCheck, Core, (), (BSTR*, val, Out, String))

// Only the members this interface adds are listed; Description, Revision and Vendor come from the
// IIviComponentIdentity table, and code that needs the full interface must expand that one too,
// base first. The kinds are mixed on purpose, row by row: Identifier, SupportedInstrumentModels
// and the two specification versions can be read from a driver that has not been initialized,
// while the manufacturer, model, firmware revision and GroupCapabilities are Plain and are checked
// first. Turning one of those four into PlainNoInitCheck would let the call reach the core before
// Initialize has run. The version numbers are LONG outputs and so are traced as Int32, the others
// as String.
#define DORVEX_MEMBERS_IIviDriverIdentity(M, I)                                                                        \
    M(I, get_InstrumentManufacturer, Plain, Core, (), (BSTR*, val, Out, String))                                       \
    M(I, get_InstrumentModel, Plain, Core, (), (BSTR*, val, Out, String))                                              \
    M(I, get_InstrumentFirmwareRevision, Plain, Core, (), (BSTR*, val, Out, String))                                   \
    M(I, get_Identifier, PlainNoInitCheck, Core, (), (BSTR*, val, Out, String))                                        \
    M(I, get_SupportedInstrumentModels, PlainNoInitCheck, Core, (), (BSTR*, val, Out, String))                         \
    M(I, get_SpecificationMajorVersion, PlainNoInitCheck, Core, (), (LONG*, val, Out, Int32))                          \
    M(I, get_SpecificationMinorVersion, PlainNoInitCheck, Core, (), (LONG*, val, Out, Int32))                          \
    M(I, get_GroupCapabilities, Plain, Core, (), (BSTR*, val, Out, String))

// The two number/string pairs pass in and out: tested, never cleared.
#define DORVEX_MEMBERS_IIviDriverUtility(M, I)                                                                         \
    M(I, Reset, Plain, Core, ())                                                                                       \
    M(I, ResetWithDefaults, Plain, Core, ())                                                                           \
    M(I, Disable, Plain, Core, ())                                                                                     \
    M(I, SelfTest, Plain, Own, (), (LONG*, TestResult, InOut, Int32), (BSTR*, TestMessage, InOut, String))             \
    M(I, ErrorQuery, Plain, Own, (.command = dorvex_meter::kErrorQuery),                                               \
      (LONG*, ErrorCode, InOut, Int32), (BSTR*, ErrorMessage, InOut, String))                                          \
    M(I, LockObject, Plain, Core, ())                                                                                  \
    M(I, UnlockObject, Plain, Core, ())

// While simulating, the class function reads 1 (DC volts) until one is put.
#define DORVEX_MEMBERS_IIviDmm(M, I)                                                                                   \
    M(I, Configure, Plain, Own, (), (IviDmmFunctionEnum, Function, In, Int32), (DOUBLE, Range, In, Double),            \
      (DOUBLE, Resolution, In, Double))                                                                                \
    DORVEX_SIMULATED_PROPERTY(M, I, Function, IviDmmFunctionEnum, Int32, 1, Own)                                       \
    DORVEX_SIMULATED_PROPERTY(M, I, Range, DOUBLE, Double, 0, Own)                                                     \
    DORVEX_SIMULATED_PROPERTY(M, I, Resolution, DOUBLE, Double, 0, NotImplemented)                                     \
    DORVEX_INTERFACE_GETTER(M, I, AC, IIviDmmAC)                                                                       \
    DORVEX_INTERFACE_GETTER(M, I, Advanced, IIviDmmAdvanced)                                                           \
    DORVEX_INTERFACE_GETTER(M, I, Frequency, IIviDmmFrequency)                                                         \
    DORVEX_INTERFACE_GETTER(M, I, Measurement, IIviDmmMeasurement)                                                     \
    DORVEX_INTERFACE_GETTER(M, I, Temperature, IIviDmmTemperature)                                                     \
    DORVEX_INTERFACE_GETTER(M, I, Trigger, IIviDmmTrigger)

// ConfigureBandwidth takes the minimum first, while the properties below it list the maximum
// first; both values are DOUBLE, so a swap would not show up as a type mismatch. In each property
// the first text of Refused belongs to the get and the second to the put, although the macro emits
// the put row first. The comma between the texts is inside parentheses, so the pair travels
// through DORVEX_SIMULATED_PROPERTY as one argument, and both rows receive the whole token. While
// simulating, get_FrequencyMax reads 0 at first and, after a put of 20000, reads 20000; outside
// simulation both accessors are refused.
#define DORVEX_MEMBERS_IIviDmmAC(M, I)                                                                                 \
    M(I, ConfigureBandwidth, Plain, Refused("AC bandwidth cannot be configured"), (),                                  \
      (DOUBLE, MinFreq, In, Double), (DOUBLE, MaxFreq, In, Double))                                                    \
    DORVEX_SIMULATED_PROPERTY(M, I, FrequencyMax, DOUBLE, Double, 0,                                                   \
                              Refused(dorvex_refusals::kFrequencyDependsOnParameters,                                  \
                                      "Maximum frequency cannot be set."))                                             \
    DORVEX_SIMULATED_PROPERTY(M, I, FrequencyMin, DOUBLE, Double, 0,                                                   \
                              Refused(dorvex_refusals::kFrequencyDependsOnParameters,                                  \
                                      "Minimum frequency cannot be set."))

// Three read-only values that read 0 while simulating, with no cache entry.
#define DORVEX_MEMBERS_IIviDmmAdvanced(M, I)                                                                           \
    M(I, get_ActualRange, SimulatedZero, Refused("Actual range not supported."), (), (DOUBLE*, val, Out, Double))      \
    M(I, get_ApertureTime, SimulatedZero, Refused("Aperture time not supported."), (), (DOUBLE*, val, Out, Double))    \
    M(I, get_ApertureTimeUnits, SimulatedZero, Refused("Aperture time units not supported."), (),                      \
      (IviDmmApertureTimeUnitsEnum*, val, Out, Int32))                                                                 \
    DORVEX_SIMULATED_PROPERTY(M, I, AutoZero, IviDmmAutoZeroEnum, Int32, 0, Refused("Auto-zero not supported."))       \
    DORVEX_SIMULATED_PROPERTY(M, I, PowerlineFrequency, DOUBLE, Double, 0,                                             \
                              Refused("Power line frequency not supported."))

// The voltage range reads as auto range outside simulation and cannot be put there.
#define DORVEX_MEMBERS_IIviDmmFrequency(M, I)                                                                          \
    M(I, put_VoltageRange, SimulationCached, Refused("Voltage range for frequency measurement not supported."), (),    \
      (DOUBLE, val, In, Double))                                                                                       \
    M(I, get_VoltageRange, SimulationCached, Own, (), (DOUBLE*, val, Out, Double))

// Multipoint readings are one-dimensional SAFEARRAYs of DOUBLE. The driver reads one value per query, so the
// initiate-and-fetch model and the software trigger are refused, each naming the driver operation that refuses.
#define DORVEX_MEMBERS_IIviDmmMeasurement(M, I)                                                                        \
    M(I, Initiate, Plain, RefusedByOperation, ())                                                                      \
    M(I, Abort, Plain, RefusedByOperation, ())                                                                         \
    M(I, Fetch, Plain, RefusedByOperation, (), (LONG, MaxTimeMilliseconds, In, Int32), (DOUBLE*, val, Out, Double))    \
    M(I, FetchMultiPoint, Plain, RefusedByOperation, (), (LONG, MaxTimeMilliseconds, In, Int32),                       \
      (SAFEARRAY**, val, Out, Array))                                                                                  \
    M(I, Read, Plain, Own, (), (LONG, MaxTimeMilliseconds, In, Int32), (DOUBLE*, val, Out, Double))                    \
    M(I, ReadMultiPoint, Plain, RefusedByOperation, (), (LONG, MaxTimeMilliseconds, In, Int32),                        \
      (SAFEARRAY**, val, Out, Array))                                                                                  \
    M(I, SendSoftwareTrigger, Plain, RefusedByOperation, ())                                                           \
    M(I, IsOverRange, Plain, Own, (), (DOUBLE, MeasurementValue, In, Double), (VARIANT_BOOL*, val, Out, Boolean))

// The driver measures temperature only through its own RTD members: the transducer type and the RTD settings are
// left unimplemented, thermocouples and thermistors are refused.
#define DORVEX_MEMBERS_IIviDmmTemperature(M, I)                                                                        \
    DORVEX_SIMULATED_PROPERTY(M, I, TransducerType, IviDmmTransducerTypeEnum, Int32, 1, NotImplemented)                \
    DORVEX_INTERFACE_GETTER(M, I, RTD, IIviDmmRTD)                                                                     \
    DORVEX_INTERFACE_GETTER(M, I, Thermocouple, IIviDmmThermocouple)                                                   \
    DORVEX_INTERFACE_GETTER(M, I, Thermistor, IIviDmmThermistor)

// NotImplemented gives a bare E_NOTIMPL, so unlike the thermocouple and thermistor tables no
// explaining text goes with it. The RTD getter still hands this interface out, and a client meets
// the failure only when it calls a member. While simulating, Alpha and Resistance each read 0
// until put, then the value put. Configure takes the same two quantities but is a Plain row whose
// implementation only returns the error code, so it does not store them for the getters.
// IIviDmmThermistor has a Resistance too; the two stay apart because the driver's operation is
// named I_Name, with the interface in front.
#define DORVEX_MEMBERS_IIviDmmRTD(M, I)                                                                                \
    M(I, Configure, Plain, NotImplemented, (), (DOUBLE, Alpha, In, Double), (DOUBLE, Resistance, In, Double))          \
    DORVEX_SIMULATED_PROPERTY(M, I, Alpha, DOUBLE, Double, 0, NotImplemented)                                          \
    DORVEX_SIMULATED_PROPERTY(M, I, Resistance, DOUBLE, Double, 0, NotImplemented)

// One property here is itself called Type, which is also the name of a parameter of
// DORVEX_SIMULATED_PROPERTY. That works because macro arguments are substituted once, side by
// side: the name is pasted into put_Type and get_Type and is not replaced again by the C++ type.
// The put row becomes M(I, put_Type, SimulationCached, Refused(...), (),
// (IviDmmThermocoupleTypeEnum, val, In, Int32)), and the get row adds (.unset = 1) and a pointer
// output. While simulating, the two enum properties therefore read 1 until put and
// FixedRefJunction reads 0. The enums are traced as Int32, like the other enum parameters in these
// tables.
#define DORVEX_MEMBERS_IIviDmmThermocouple(M, I)                                                                       \
    M(I, Configure, Plain, Refused(dorvex_refusals::kNoThermocouples), (),                                             \
      (IviDmmThermocoupleTypeEnum, Type, In, Int32), (IviDmmRefJunctionTypeEnum, RefJunctionType, In, Int32))          \
    DORVEX_SIMULATED_PROPERTY(M, I, FixedRefJunction, DOUBLE, Double, 0, Refused(dorvex_refusals::kNoThermocouples))   \
    DORVEX_SIMULATED_PROPERTY(M, I, RefJunctionType, IviDmmRefJunctionTypeEnum, Int32, 1,                              \
                              Refused(dorvex_refusals::kNoThermocouples))                                              \
    DORVEX_SIMULATED_PROPERTY(M, I, Type, IviDmmThermocoupleTypeEnum, Int32, 1,                                        \
                              Refused(dorvex_refusals::kNoThermocouples))

// This table has a single property and no Configure row, so it expands to two rows: put_Resistance
// with empty row data, then get_Resistance with (.unset = 0). The starting value is given to the
// get row alone, because only a read can find the entry still unset. While simulating, a get
// before any put gives 0, and after a put of 5000 it gives 5000. Outside simulation both accessors
// are refused with the one text, which is written in place since no other row uses it. A further
// row would need a backslash at the end of the present last line, or the macro would stop before
// it.
#define DORVEX_MEMBERS_IIviDmmThermistor(M, I)                                                                         \
    DORVEX_SIMULATED_PROPERTY(M, I, Resistance, DOUBLE, Double, 0, Refused("Instrument does not support Thermistors."))

// The meter takes a reading whenever one is asked for, so it has no trigger to configure.
#define DORVEX_MEMBERS_IIviDmmTrigger(M, I)                                                                            \
    M(I, Configure, Plain, NotImplemented, (), (IviDmmTriggerSourceEnum, TriggerSource, In, Int32),                    \
      (DOUBLE, TriggerDelay, In, Double))                                                                              \
    DORVEX_SIMULATED_PROPERTY(M, I, Slope, IviDmmTriggerSlopeEnum, Int32, 0, NotImplemented)                           \
    DORVEX_SIMULATED_PROPERTY(M, I, Delay, DOUBLE, Double, 0, Refused("Instrument does not support trigger delay."))   \
    DORVEX_SIMULATED_PROPERTY(M, I, Source, IviDmmTriggerSourceEnum, Int32, 1, NotImplemented)                         \
    DORVEX_INTERFACE_GETTER(M, I, MultiPoint, IIviDmmMultiPoint)

// The meter takes one reading per request.
#define DORVEX_MEMBERS_IIviDmmMultiPoint(M, I)                                                                         \
    M(I, Configure, Plain, Refused("MultiPoint_Configure"), (), (LONG, TriggerCount, In, Int32),                       \
      (LONG, SampleCount, In, Int32), (IviDmmSampleTriggerEnum, SampleTrigger, In, Int32),                             \
      (DOUBLE, SampleInterval, In, Double))                                                                            \
    DORVEX_SIMULATED_PROPERTY(M, I, MeasurementComplete, IviDmmMeasCompleteDestEnum, Int32, -1,                        \
                              Refused("Instrument does not support Multipoint Measurement Complete."))                 \
    DORVEX_SIMULATED_PROPERTY(M, I, Count, LONG, Int32, 0, Refused("Instrument does not support Multipoint Count."))   \
    DORVEX_SIMULATED_PROPERTY(M, I, SampleCount, LONG, Int32, 0,                                                       \
                              Refused("Instrument does not support Multipoint Sample Count."))                         \
    DORVEX_SIMULATED_PROPERTY(M, I, SampleInterval, DOUBLE, Double, 0,                                                 \
                              Refused("Instrument does not support Multipoint Sample Interval."))                      \
    DORVEX_SIMULATED_PROPERTY(M, I, SampleTrigger, IviDmmSampleTriggerEnum, Int32, 1,                                  \
                              Refused("Instrument does not support Multipoint Sample Trigger."))
// clang-format on
