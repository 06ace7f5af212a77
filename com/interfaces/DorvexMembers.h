// The member tables of the driver's ten own interfaces (shape in MemberMacros.h). Members stand in the order of the
// interface's table, which is the binary contract with clients: do not reorder. A property's get comes before its
// put. Every retval is named "val", as the messages and traces name it; the type library calls it "Val".
#pragma once

#include "com/interfaces/DorvexRanges.h"
#include "com/interfaces/MemberMacros.h"

// The own interfaces, in the type library's order: X(Interface, Base, IID, help string, help context).
// clang-format off
#define DORVEX_OWN_INTERFACES(X)                                                                                      \
    X(IDorvex, IIviDriver, "{ADA5648A-F226-4584-957D-889D2E436302}", "IDorvex interface.", 2)                         \
    X(IDorvexSystem, IUnknown, "{C45F3400-133A-47A9-85BC-E53F26ACDDCA}", "IDorvexSystem interface.", 5)              \
    X(IDorvexMeasurement, IUnknown, "{DAF2F816-9235-43A3-8F38-78A0B95605C4}", "IDorvexMeasurement interface.", 19)   \
    X(IDorvexProcessedMeasurement, IUnknown, "{A70183DF-EA49-496F-81AB-C5A26E374234}",                                \
      "IDorvexProcessedMeasurement interface.", 22)                                                                   \
    X(IDorvexProcessedMeasurementWatts, IUnknown, "{5BA044B5-8708-4CAF-88CB-65F7E8BCE7B6}",                           \
      "IDorvexProcessedMeasurementWatts interface.", 35)                                                              \
    X(IDorvexProcessedMeasurementVA, IUnknown, "{0C46297A-2FA2-4B9D-8F5A-71CDF8F6019A}",                              \
      "IDorvexProcessedMeasurementVA interface.", 36)                                                                 \
    X(IDorvexProcessedMeasurementDB, IUnknown, "{14A2BAAB-B560-4523-A540-B086CE65323C}",                              \
      "IDorvexProcessedMeasurementDB interface.", 51)                                                                 \
    X(IDorvexProcessedMeasurementAXplusB, IUnknown, "{7634E79D-43F0-490F-A75F-0A5B517AF395}",                         \
      "IDorvexProcessedMeasurementAXplusB interface.", 54)                                                            \
    X(IDorvexTemperature, IUnknown, "{9C746F01-8CAE-4F5C-87B9-DE11005BF2FB}", "IDorvexTemperature interface.", 57)   \
    X(IDorvexTemperatureRTD, IUnknown, "{9CFDE0FD-33CD-4BEA-80D4-8B50C651A5F5}", "IDorvexTemperatureRTD interface.", 58)

// Primary and secondary configuration, the measurement state, and the way to the other driver interfaces. The range
// puts coerce up to the next value of their list (DorvexRanges.h).
#define DORVEX_MEMBERS_IDorvex(M, I)                                                                                   \
    M(I, Configure, ArgumentsChecked, Own,                                                                             \
      (.argumentCheck = "%{DorvexIviDmmFunctionEnum}s %0.15lg",                                                        \
       .help = "Configure the Primary measurement function and range.", .helpContext = 13),                            \
      (DorvexIviDmmFunctionEnum, Function, In, Int32), (DOUBLE, Range, In, Double))                                    \
    M(I, Continuity, Command, Own, (.command = "CONT", .help = "Enables the Continuity measurement function",          \
                                    .helpContext = 17))                                                                \
    M(I, Diode, Command, Own,                                                                                          \
      (.command = "DIODE", .help = "Enables the Diode measurement function", .helpContext = 18))                       \
    M(I, Null, Command, Sends, (.command = "%{VARIANT_BOOL}s", .helpContext = 24),                                     \
      (VARIANT_BOOL, Enable, In, Boolean))                                                                             \
    M(I, ReadingRate, Command, Sends,                                                                                  \
      (.command = "SPEED %{DorvexReadingRateEnum}s",                                                                   \
       .help = "Configure the reading rate for meter measurements (FAST or SLOW).", .helpContext = 25),               \
      (DorvexReadingRateEnum, Parameter, In, Int32))                                                                   \
    M(I, ConfigureSecondary, Command, Own,                                                                             \
      (.command = "%{DorvexSecondaryFunctionEnum}s %{DorvexSecondaryRangeEnum}s", .helpContext = 30),                  \
      (DorvexSecondaryFunctionEnum, Function, In, Int32), (DorvexSecondaryRangeEnum, Range, In, Int32))                \
    M(I, ConfigurePrimary, Command, Sends,                                                                             \
      (.command = "%{DorvexIviDmmFunctionEnum}s %{DorvexRangeEnum}s", .helpContext = 37),                              \
      (DorvexIviDmmFunctionEnum, Function, In, Int32), (DorvexRangeEnum, Range, In, Int32))                            \
    /* no blank between the two fields */                                                                              \
    M(I, Configure2, ArgumentsChecked, Own,                                                                            \
      (.argumentCheck = "%{DorvexSecondaryFunctionEnum}s%0.15lg",                                                      \
       .help = "Configure the Secondary measurement function and range.", .helpContext = 44),                          \
      (DorvexSecondaryFunctionEnum, Function, In, Int32), (DOUBLE, Range, In, Double))                                 \
    M(I, get_System, PlainNoInitCheck, SubInterface,                                                                   \
      (.help = "Pointer to the IDorvexSystem interface.", .helpContext = 6),                                           \
      (IDorvexSystem**, val, Out, Interface))                                                                          \
    M(I, get_PrimaryFunction, CacheAware, Own,                                                                         \
      (.help = "Specifies the primary measurement function.", .helpContext = 16),                                      \
      (DorvexIviDmmFunctionEnum*, val, Out, Int32))                                                                    \
    M(I, put_PrimaryFunction, CacheAware, Own, (), (DorvexIviDmmFunctionEnum, val, In, Int32))                         \
    M(I, get_Measurement, PlainNoInitCheck, SubInterface,                                                              \
      (.help = "Pointer to the IDorvexMeasurement interface.", .helpContext = 19),                                     \
      (IDorvexMeasurement**, val, Out, Interface))                                                                     \
    M(I, get_PrimaryRange, CacheAware, Own, (.helpContext = 23), (DorvexRangeEnum*, val, Out, Int32))                  \
    M(I, put_PrimaryRange, CacheAware, Own, (), (DorvexRangeEnum, val, In, Int32))                                     \
    M(I, get_SecondaryFunction, CacheAware, Own,                                                                       \
      (.help = "Specifies the secondary measurement function.", .helpContext = 29),                                    \
      (DorvexSecondaryFunctionEnum*, val, Out, Int32))                                                                 \
    M(I, put_SecondaryFunction, CacheAware, Own, (), (DorvexSecondaryFunctionEnum, val, In, Int32))                    \
    DORVEX_RANGE_PROPERTIES(DORVEX_RANGE_PROPERTY, M, I)                                                               \
    M(I, get_ProcessedMeasurement, PlainNoInitCheck, SubInterface,                                                     \
      (.help = "Pointer to the IDorvexProcessedMeasurement interface.", .helpContext = 22),                            \
      (IDorvexProcessedMeasurement**, val, Out, Interface))                                                            \
    M(I, get_Temperature, PlainNoInitCheck, SubInterface,                                                              \
      (.help = "Pointer to the IDorvexTemperature interface.", .helpContext = 57),                                     \
      (IDorvexTemperature**, val, Out, Interface))

// A range property (DORVEX_RANGE_PROPERTIES): a simulation-cached get that reads 0.0 while unset, and a range-coerced
// put whose coercion and check list is its family's list of the range table.
#define DORVEX_RANGE_PROPERTY(M, I, Name, family, helpContextValue, ...)                                               \
    M(I, get_##Name, SimulationCached, Own, (.helpContext = helpContextValue), (DOUBLE*, val, Out, Double))            \
    M(I, put_##Name, RangeCoerced, Own,                                                                                \
      (.coercion = dorvex_ranges::kPropertyValues<dorvex_ranges::RangeFamily::family>,                                 \
       .check = dorvex_ranges::kPropertyValues<dorvex_ranges::RangeFamily::family>),                                   \
      (DOUBLE, val, In, Double))

// Direct I/O beside the driver's own traffic. Byte arrays are one-dimensional SAFEARRAYs of VT_UI1. The time-out is
// read-only here; a program sets it through DirectIO's IO.
#define DORVEX_MEMBERS_IDorvexSystem(M, I)                                                                             \
    M(I, ReadBytes, Plain, Own, (.help = "Reads a complete response from the instrument.", .helpContext = 9),          \
      (SAFEARRAY**, val, Out, Array))                                                                                  \
    M(I, ReadString, Plain, Own,                                                                                       \
      (.help = "Reads a complete response from the instrument and returns it as a string.", .helpContext = 10),       \
      (BSTR*, val, Out, String))                                                                                       \
    M(I, WriteBytes, Plain, Own, (.help = "Write an array of bytes to the device.", .helpContext = 11),                \
      (SAFEARRAY**, Buffer, InRef, Array, "*Buffer"), (LONGLONG*, val, Out, Int64))                                    \
    M(I, WriteString, Plain, Own, (.help = "Write a string to the device.", .helpContext = 12),                        \
      (BSTR, Data, In, String))                                                                                        \
    /* Read-only, whatever its help string says: 5000 after Initialize and Reset; DirectIO.IO.Timeout sets it. */   \
    M(I, get_IOTimeout, Plain, Own, (.help = "Gets or sets the I/O timeout in milliseconds.", .helpContext = 7),       \
      (LONG*, val, Out, Int32))                                                                                        \
    M(I, get_DirectIO, Plain, Own, (.help = "Pointer to the IFormattedIO488 interface.", .helpContext = 8),            \
      (IFormattedIO488**, val, Out, Interface))                                                                        \
    M(I, get_SerialNumber, Plain, Own, (.helpContext = 34), (BSTR*, val, Out, String))

// Readings of the primary and secondary measurement and the over-range test. The queries' implementations send the
// row's command themselves and read its reply by the reading members' one rule, not by a format.
#define DORVEX_MEMBERS_IDorvexMeasurement(M, I)                                                                        \
    M(I, IsOverRange, Plain, Own, (.helpContext = 20), (DOUBLE, MeasurementValue, In, Double),                         \
      (VARIANT_BOOL*, val, Out, Boolean))                                                                              \
    M(I, Read, Plain, Own, (.command = "READ?", .helpContext = 21),                                                    \
      (DOUBLE, MaxTimeMilliseconds, In, Double), (DOUBLE*, val, Out, Double))                                          \
    M(I, ReadSecondary, Plain, Own, (.command = "READ2?", .helpContext = 27),                                          \
      (DOUBLE*, val, Out, Double))

// The way to the four processed measurements.
#define DORVEX_MEMBERS_IDorvexProcessedMeasurement(M, I)                                                               \
    M(I, get_Watts, PlainNoInitCheck, SubInterface,                                                                    \
      (.help = "Pointer to the IDorvexProcessedMeasurementWatts interface.", .helpContext = 35),                       \
      (IDorvexProcessedMeasurementWatts**, val, Out, Interface))                                                       \
    M(I, get_VA, PlainNoInitCheck, SubInterface,                                                                       \
      (.help = "Pointer to the IDorvexProcessedMeasurementVA interface.", .helpContext = 36),                          \
      (IDorvexProcessedMeasurementVA**, val, Out, Interface))                                                          \
    M(I, get_DB, PlainNoInitCheck, SubInterface,                                                                       \
      (.help = "Pointer to the IDorvexProcessedMeasurementDB interface.", .helpContext = 51),                          \
      (IDorvexProcessedMeasurementDB**, val, Out, Interface))                                                          \
    M(I, get_AXplusB, PlainNoInitCheck, SubInterface,                                                                  \
      (.help = "Pointer to the IDorvexProcessedMeasurementAXplusB interface.", .helpContext = 54),                     \
      (IDorvexProcessedMeasurementAXplusB**, val, Out, Interface))

// The Measure members send their own query, the row's command, and read its reply by the reading members' rule.
#define DORVEX_MEMBERS_IDorvexProcessedMeasurementWatts(M, I)                                                          \
    M(I, CancelWatts, Command, Sends, (.command = "CANCEL", .help = "Cancels the Watts measurement function.",         \
                                       .helpContext = 48))                                                             \
    M(I, ConfigureWatts, Command, Own,                                                                                 \
      (.command = "WATTS %0.15lg",                                                                                     \
       .help = "Sets the WATTS function. AC or DC Volts must be set as the primary measurement for meaningful "        \
               "measurements.",                                                                                        \
       .helpContext = 49),                                                                                             \
      (DOUBLE, ReferenceImpedance, In, Double))                                                                        \
    M(I, MeasureWatts, Plain, Own,                                                                                     \
      (.command = "WATTS?",                                                                                            \
       .help = "Returns the result of the WATTS calculation. If AC or DC Volts are not set as the primary "            \
               "measurement function then the returned value is zero.",                                                \
       .helpContext = 50),                                                                                             \
      (DOUBLE*, val, Out, Double))

// The VA calculation is switched on, queried and switched off here. ConfigureVA takes no argument,
// so its command is fixed text, whereas ConfigureWatts formats a reference impedance into its own.
// The result comes back through MeasureVA on this interface, unlike dB and Ax + B, whose rows have
// no query. CancelVA has the same command text, CANCEL, as CancelWatts and CancelAXplusB, so
// nothing in what it sends names VA. The rows fill the three slots after IUnknown's: CancelVA 3,
// ConfigureVA 4, MeasureVA 5, counting from 0. A row inserted before the last would shift the
// later slots and their dispatch identifiers.
#define DORVEX_MEMBERS_IDorvexProcessedMeasurementVA(M, I)                                                             \
    M(I, CancelVA, Command, Sends,                                                                                     \
      (.command = "CANCEL", .help = "Cancels the VA measurement function", .helpContext = 45))                         \
    M(I, ConfigureVA, Command, Own,                                                                                    \
      (.command = "VA",                                                                                                \
       .help = "Sets the VA function. AC or DC Volts must be set as the primary measurement for meaningful "           \
               "measurements.",                                                                                        \
       .helpContext = 46))                                                                                             \
    M(I, MeasureVA, Plain, Own,                                                                                        \
      (.command = "VA?",                                                                                               \
       .help = "Returns the result of the VA calculation. If AC or DC Volts are not set as the primary measurement "   \
               "function then the returned value is zero.",                                                            \
       .helpContext = 47),                                                                                             \
      (DOUBLE*, val, Out, Double))

// The dB result is read with IDorvexMeasurement::Read. The reference impedance is a 16-bit integer, traced as one.
#define DORVEX_MEMBERS_IDorvexProcessedMeasurementDB(M, I)                                                             \
    M(I, CancelDB, Command, Sends,                                                                                     \
      (.command = "DBOFF", .help = "Cancels the dB measurement function.", .helpContext = 52))                         \
    M(I, ConfigureDB, Command, Own,                                                                                    \
      (.command = "DB %hd",                                                                                            \
       .help = "Configures and enables the dB measurement function and sets the Reference Impedance parameter. Use "   \
               "the Read method to return the result of this processed measurement.",                                  \
       .helpContext = 53),                                                                                             \
      (SHORT, ReferenceImpedance, In, Int16))

// The Ax + B result is read with IDorvexMeasurement::Read.
#define DORVEX_MEMBERS_IDorvexProcessedMeasurementAXplusB(M, I)                                                        \
    M(I, CancelAXplusB, Command, Sends, (.command = "CANCEL", .help = "Cancels the Ax + B measurement function",       \
                                         .helpContext = 55))                                                           \
    M(I, ConfigureAXplusB, Command, Own,                                                                               \
      (.command = "AXB %0.15lg %0.15lg",                                                                               \
       .help = "Configures and enables the Ax + B scaling function and sets the A and B parameters. Use the Read "     \
               "method to return the result of this processed measurement.",                                           \
       .helpContext = 56),                                                                                             \
      (DOUBLE, AXplusB_A, In, Double), (DOUBLE, AXplusB_B, In, Double))

// The way to RTD temperature measurement.
#define DORVEX_MEMBERS_IDorvexTemperature(M, I)                                                                        \
    M(I, get_RTD, PlainNoInitCheck, SubInterface,                                                                      \
      (.help = "Pointer to the IDorvexTemperatureRTD interface.", .helpContext = 58),                                  \
      (IDorvexTemperatureRTD**, val, Out, Interface))

// The wire count is chosen by the method, not by an argument: the two rows take the same
// parameters and their commands differ only in the leading 2WTEMP or 4WTEMP. Each command has one
// field per parameter, in parameter order, so the sensor type comes first and the units second,
// with a blank between them; change the fields and the parameter list together. Neither row has a
// retval, so these members configure and return no temperature. Both rows have one signature, so
// swapping them would still compile, yet a client built against the old order would configure 4
// wire when it asked for 2 wire.
#define DORVEX_MEMBERS_IDorvexTemperatureRTD(M, I)                                                                     \
    M(I, ConfigureRTD_2W, Command, Sends,                                                                              \
      (.command = "2WTEMP %{DorvexRTDSensorTypeEnum}s %{DorvexTemperatureUnitsEnum}s",                                 \
       .help = "Configures the meter for 2 wire RTD temperature measurements.", .helpContext = 59),                    \
      (DorvexRTDSensorTypeEnum, RTDSensorType, In, Int32), (DorvexTemperatureUnitsEnum, Units, In, Int32))             \
    M(I, ConfigureRTD_4W, Command, Sends,                                                                              \
      (.command = "4WTEMP %{DorvexRTDSensorTypeEnum}s %{DorvexTemperatureUnitsEnum}s",                                 \
       .help = "Configures the meter for 4 wire RTD temperature measurements.", .helpContext = 60),                    \
      (DorvexRTDSensorTypeEnum, RTDSensorType, In, Int32), (DorvexTemperatureUnitsEnum, Units, In, Int32))
// clang-format on
