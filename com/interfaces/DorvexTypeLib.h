// The type library "DorvexLib" as data: the eight enumerations, the ten driver interfaces and the coclass, in the
// library's index order. The module exports it once with COMRT_EXPORT_TYPE_LIBRARY(kDorvexTypeLib); the class
// information of the driver object is read from it.
//
// Dispatch identifiers are not written by hand: each interface's list is numbered by NumberedFunctions, which gives
// entry i the identifier 0x60000000 + depth * 0x10000 + i and lets a put share its get's identifier, help string
// and help context. A put that does not follow its get does not compile.
#pragma once

#include <comrt/com.h>
#include <ivi/ivi.h>

#include "com/interfaces/DorvexEnums.h"
#include "com/interfaces/DorvexInterfaces.h"
#include "com/interfaces/DorvexLibrary.h"

#include <array>
#include <cstddef>
#include <string_view>

namespace dorvex_typelib {

inline constexpr MEMBERID kDispIdBase = 0x60000000;
inline constexpr MEMBERID kConstantIdBase = 0x40000000;
inline constexpr USHORT kOut = PARAMFLAG_FOUT | PARAMFLAG_FRETVAL;

constexpr TypeLibMemberDesc Method(const char* name, DWORD helpContext, const char* doc = nullptr,
                                   std::span<const TypeLibParamDesc> params = {})
{
    return {.name = name, .invkind = INVOKE_FUNC, .params = params, .docString = doc, .helpContext = helpContext};
}
constexpr TypeLibMemberDesc Get(const char* name, std::span<const TypeLibParamDesc> val, DWORD helpContext,
                                const char* doc = nullptr)
{
    return {.name = name, .invkind = INVOKE_PROPERTYGET, .params = val, .docString = doc, .helpContext = helpContext};
}
// Help string and help context come from the get it follows.
constexpr TypeLibMemberDesc Put(const char* name, std::span<const TypeLibParamDesc> val)
{
    return {.name = name, .invkind = INVOKE_PROPERTYPUT, .params = val};
}

template <std::size_t N>
constexpr std::array<TypeLibMemberDesc, N> NumberedFunctions(int depth, const TypeLibMemberDesc (&members)[N])
{
    std::array<TypeLibMemberDesc, N> table{};
    for (std::size_t i = 0; i < N; ++i) {
        table[i] = members[i];
        table[i].memid = kDispIdBase + depth * 0x10000 + static_cast<MEMBERID>(i);
        if (table[i].invkind != INVOKE_PROPERTYPUT)
            continue;
        const TypeLibMemberDesc* get = i > 0 ? &table[i - 1] : nullptr;
        if (get == nullptr || get->invkind != INVOKE_PROPERTYGET ||
            std::string_view(get->name) != std::string_view(table[i].name))
            throw "a put must follow its get";
        table[i].memid = get->memid;
        table[i].docString = get->docString;
        table[i].helpContext = get->helpContext;
    }
    return table;
}

struct Constant {
    const char* name;
    LONG value;
};
template <std::size_t N>
constexpr std::array<TypeLibMemberDesc, N> NumberedConstants(const Constant (&constants)[N])
{
    std::array<TypeLibMemberDesc, N> table{};
    for (std::size_t i = 0; i < N; ++i)
        table[i] = {.name = constants[i].name,
                    .memid = kConstantIdBase + static_cast<MEMBERID>(i),
                    .value = constants[i].value};
    return table;
}
// clang-format off
#define DORVEX_TYPELIB_CONSTANT(m) Constant{#m, static_cast<LONG>(m)}
// clang-format on

// ----- parameter lists -----

inline constexpr TypeLibParamDesc kVal[] = {{"Val", VT_PTR, kOut}};
inline constexpr TypeLibParamDesc kPutDouble[] = {{nullptr, VT_R8}};
inline constexpr TypeLibParamDesc kPutEnum[] = {{nullptr, VT_USERDEFINED}};
inline constexpr TypeLibParamDesc kFunctionAndDoubleRange[] = {{"Function", VT_USERDEFINED}, {"Range", VT_R8}};
inline constexpr TypeLibParamDesc kFunctionAndRangeSetting[] = {{"Function", VT_USERDEFINED},
                                                                {"Range", VT_USERDEFINED}};
inline constexpr TypeLibParamDesc kEnable[] = {{"Enable", VT_BOOL}};
inline constexpr TypeLibParamDesc kParameter[] = {{"Parameter", VT_USERDEFINED}};
inline constexpr TypeLibParamDesc kWriteBytes[] = {{"Buffer", VT_PTR}, {"Val", VT_PTR, kOut}};
inline constexpr TypeLibParamDesc kData[] = {{"Data", VT_BSTR}};
inline constexpr TypeLibParamDesc kIsOverRange[] = {{"MeasurementValue", VT_R8}, {"Val", VT_PTR, kOut}};
inline constexpr TypeLibParamDesc kRead[] = {{"MaxTimeMilliseconds", VT_R8}, {"Val", VT_PTR, kOut}};
inline constexpr TypeLibParamDesc kImpedanceDouble[] = {{"ReferenceImpedance", VT_R8}};
inline constexpr TypeLibParamDesc kImpedanceShort[] = {{"ReferenceImpedance", VT_I2}};
inline constexpr TypeLibParamDesc kAXplusB[] = {{"AXplusB_A", VT_R8}, {"AXplusB_B", VT_R8}};
inline constexpr TypeLibParamDesc kRtd[] = {{"RTDSensorType", VT_USERDEFINED}, {"Units", VT_USERDEFINED}};

// ----- enumerations -----

inline constexpr auto kFunctionConstants = NumberedConstants({
    DORVEX_TYPELIB_CONSTANT(DorvexIviDmmFunctionDCVolts),
    DORVEX_TYPELIB_CONSTANT(DorvexIviDmmFunctionACVolts),
    DORVEX_TYPELIB_CONSTANT(DorvexIviDmmFunction2WireRes),
    DORVEX_TYPELIB_CONSTANT(DorvexIviDmmFunction4WireRes),
    DORVEX_TYPELIB_CONSTANT(DorvexIviDmmFunctionDCCurrent),
    DORVEX_TYPELIB_CONSTANT(DorvexIviDmmFunctionACCurrent),
    DORVEX_TYPELIB_CONSTANT(DorvexIviDmmFunctionACPlusDCVolts),
    DORVEX_TYPELIB_CONSTANT(DorvexIviDmmFunctionACPlusDCCurrent),
    DORVEX_TYPELIB_CONSTANT(DorvexIviDmmFunctionFreq),
    DORVEX_TYPELIB_CONSTANT(DorvexIviDmmFunctionCapacitance),
    DORVEX_TYPELIB_CONSTANT(DorvexIviDmmFunctionContinuity),
    DORVEX_TYPELIB_CONSTANT(DorvexIviDmmFunctionDiode),
    DORVEX_TYPELIB_CONSTANT(DorvexIviDmmFunctionTemperature),
});

inline constexpr auto kRangeConstants = NumberedConstants({
    DORVEX_TYPELIB_CONSTANT(DorvexRange100mVDC),    DORVEX_TYPELIB_CONSTANT(DorvexRange1000mVDC),
    DORVEX_TYPELIB_CONSTANT(DorvexRange10VDC),      DORVEX_TYPELIB_CONSTANT(DorvexRange100VDC),
    DORVEX_TYPELIB_CONSTANT(DorvexRange1000VDC),    DORVEX_TYPELIB_CONSTANT(DorvexRangeAutoRange),
    DORVEX_TYPELIB_CONSTANT(DorvexRange100mVAC),    DORVEX_TYPELIB_CONSTANT(DorvexRange1000mVAC),
    DORVEX_TYPELIB_CONSTANT(DorvexRange10VAC),      DORVEX_TYPELIB_CONSTANT(DorvexRange100VAC),
    DORVEX_TYPELIB_CONSTANT(DorvexRange750VAC),     DORVEX_TYPELIB_CONSTANT(DorvexRange100mVACDC),
    DORVEX_TYPELIB_CONSTANT(DorvexRange1000mVACDC), DORVEX_TYPELIB_CONSTANT(DorvexRange10VACDC),
    DORVEX_TYPELIB_CONSTANT(DorvexRange100VACDC),   DORVEX_TYPELIB_CONSTANT(DorvexRange750VACDC),
    DORVEX_TYPELIB_CONSTANT(DorvexRange10mADC),     DORVEX_TYPELIB_CONSTANT(DorvexRange100mADC),
    DORVEX_TYPELIB_CONSTANT(DorvexRange10ADC),      DORVEX_TYPELIB_CONSTANT(DorvexRange10mAAC),
    DORVEX_TYPELIB_CONSTANT(DorvexRange100mAAC),    DORVEX_TYPELIB_CONSTANT(DorvexRange10AAC),
    DORVEX_TYPELIB_CONSTANT(DorvexRange10mAACDC),   DORVEX_TYPELIB_CONSTANT(DorvexRange100mAACDC),
    DORVEX_TYPELIB_CONSTANT(DorvexRange10AACDC),    DORVEX_TYPELIB_CONSTANT(DorvexRange100OHMS),
    DORVEX_TYPELIB_CONSTANT(DorvexRange1000OHMS),   DORVEX_TYPELIB_CONSTANT(DorvexRange10KOHMS),
    DORVEX_TYPELIB_CONSTANT(DorvexRange100KOHMS),   DORVEX_TYPELIB_CONSTANT(DorvexRange1000KOHMS),
    DORVEX_TYPELIB_CONSTANT(DorvexRange10MOHMS),    DORVEX_TYPELIB_CONSTANT(DorvexRange10nF),
    DORVEX_TYPELIB_CONSTANT(DorvexRange100nF),      DORVEX_TYPELIB_CONSTANT(DorvexRange1uF),
    DORVEX_TYPELIB_CONSTANT(DorvexRange10uF),       DORVEX_TYPELIB_CONSTANT(DorvexRange100uF),
    DORVEX_TYPELIB_CONSTANT(DorvexRange100Hz),      DORVEX_TYPELIB_CONSTANT(DorvexRange1000Hz),
    DORVEX_TYPELIB_CONSTANT(DorvexRange10KHz),      DORVEX_TYPELIB_CONSTANT(DorvexRange100KHz),
    DORVEX_TYPELIB_CONSTANT(DorvexRange1000mADC),   DORVEX_TYPELIB_CONSTANT(DorvexRange1000mAAC),
});

inline constexpr auto kReadingRateConstants = NumberedConstants({
    DORVEX_TYPELIB_CONSTANT(DorvexReadingRateFast),
    DORVEX_TYPELIB_CONSTANT(DorvexReadingRateSlow),
});

inline constexpr auto kSecondaryFunctionConstants = NumberedConstants({
    DORVEX_TYPELIB_CONSTANT(DorvexSecondaryFunctionNone),
    DORVEX_TYPELIB_CONSTANT(DorvexSecondaryFunctionDCVolts),
    DORVEX_TYPELIB_CONSTANT(DorvexSecondaryFunctionACVolts),
    DORVEX_TYPELIB_CONSTANT(DorvexSecondaryFunctionDCCurrent),
    DORVEX_TYPELIB_CONSTANT(DorvexSecondaryFunctionACCurrent),
    DORVEX_TYPELIB_CONSTANT(DorvexSecondaryFunctionFreq),
});

inline constexpr auto kSecondaryRangeConstants = NumberedConstants({
    DORVEX_TYPELIB_CONSTANT(DorvexSecondaryRangeAutoRange),
    DORVEX_TYPELIB_CONSTANT(DorvexSecondaryRange10mA),
    DORVEX_TYPELIB_CONSTANT(DorvexSecondaryRange100mA),
    DORVEX_TYPELIB_CONSTANT(DorvexSecondaryRange1000mA),
    DORVEX_TYPELIB_CONSTANT(DorvexSecondaryRange10A),
});

inline constexpr auto kRtdSensorTypeConstants = NumberedConstants({
    DORVEX_TYPELIB_CONSTANT(DorvexRTDSensorTypeD100),
    DORVEX_TYPELIB_CONSTANT(DorvexRTDSensorTypeF100),
    DORVEX_TYPELIB_CONSTANT(DorvexRTDSensorTypePT100),
    DORVEX_TYPELIB_CONSTANT(DorvexRTDSensorTypePT385),
    DORVEX_TYPELIB_CONSTANT(DorvexRTDSensorTypePT3196),
});

inline constexpr auto kTemperatureUnitsConstants = NumberedConstants({
    DORVEX_TYPELIB_CONSTANT(DorvexTemperatureUnitsCelcius),
    DORVEX_TYPELIB_CONSTANT(DorvexTemperatureUnitsFahrenheit),
});

inline constexpr auto kErrorCodeConstants = NumberedConstants({
    DORVEX_TYPELIB_CONSTANT(E_DORVEX_IO_GENERAL),
    DORVEX_TYPELIB_CONSTANT(E_DORVEX_IO_TIMEOUT),
    DORVEX_TYPELIB_CONSTANT(E_DORVEX_MODEL_NOT_SUPPORTED),
    DORVEX_TYPELIB_CONSTANT(S_DORVEX_NO_SECONDARY_FUNCTION_SELECTED),
    DORVEX_TYPELIB_CONSTANT(S_DORVEX_DB_MODE_REQUIRES_VOLTS_AC_AS_PRIMARY_MEASUREMENT),
    DORVEX_TYPELIB_CONSTANT(S_DORVEX_DB_MODE_REQUIRES_VOLTS_AC_OR_VOLTS_DC_AS_PRIMARY_MEASUREMENT),
});

#undef DORVEX_TYPELIB_CONSTANT

// ----- interfaces (own members only; IDorvex's six IIviDriver members belong to the IviDriver library) -----

inline constexpr auto kIDorvexFunctions = NumberedFunctions(
    2, {
           Method("Configure", 13, "Configure the Primary measurement function and range.", kFunctionAndDoubleRange),
           Method("Continuity", 17, "Enables the Continuity measurement function"),
           Method("Diode", 18, "Enables the Diode measurement function"),
           Method("Null", 24, nullptr, kEnable),
           Method("ReadingRate", 25, "Configure the reading rate for meter measurements (FAST or SLOW).", kParameter),
           Method("ConfigureSecondary", 30, nullptr, kFunctionAndRangeSetting),
           Method("ConfigurePrimary", 37, nullptr, kFunctionAndRangeSetting),
           Method("Configure2", 44, "Configure the Secondary measurement function and range.", kFunctionAndDoubleRange),
           Get("System", kVal, 6, "Pointer to the IDorvexSystem interface."),
           Get("PrimaryFunction", kVal, 16, "Specifies the primary measurement function."),
           Put("PrimaryFunction", kPutEnum),
           Get("Measurement", kVal, 19, "Pointer to the IDorvexMeasurement interface."),
           Get("PrimaryRange", kVal, 23),
           Put("PrimaryRange", kPutEnum),
           Get("SecondaryFunction", kVal, 29, "Specifies the secondary measurement function."),
           Put("SecondaryFunction", kPutEnum),
           Get("RangeDCVolts", kVal, 32),
           Put("RangeDCVolts", kPutDouble),
           Get("RangeACVolts", kVal, 33),
           Put("RangeACVolts", kPutDouble),
           Get("RangeDCCurrent", kVal, 38),
           Put("RangeDCCurrent", kPutDouble),
           Get("RangeACCurrent", kVal, 39),
           Put("RangeACCurrent", kPutDouble),
           Get("Range2WResistance", kVal, 40),
           Put("Range2WResistance", kPutDouble),
           Get("Range4WResistance", kVal, 41),
           Put("Range4WResistance", kPutDouble),
           Get("RangeFrequency", kVal, 42),
           Put("RangeFrequency", kPutDouble),
           Get("RangeCapacitance", kVal, 43),
           Put("RangeCapacitance", kPutDouble),
           Get("ProcessedMeasurement", kVal, 22, "Pointer to the IDorvexProcessedMeasurement interface."),
           Get("Temperature", kVal, 57, "Pointer to the IDorvexTemperature interface."),
       });

// The time-out has no put, although its help string speaks of setting it.
inline constexpr auto kIDorvexSystemFunctions = NumberedFunctions(
    1, {
           Method("ReadBytes", 9, "Reads a complete response from the instrument.", kVal),
           Method("ReadString", 10, "Reads a complete response from the instrument and returns it as a string.", kVal),
           Method("WriteBytes", 11, "Write an array of bytes to the device.", kWriteBytes),
           Method("WriteString", 12, "Write a string to the device.", kData),
           Get("IOTimeout", kVal, 7, "Gets or sets the I/O timeout in milliseconds."),
           Get("DirectIO", kVal, 8, "Pointer to the IFormattedIO488 interface."),
           Get("SerialNumber", kVal, 34),
       });

inline constexpr auto kIDorvexMeasurementFunctions =
    NumberedFunctions(1, {
                             Method("IsOverRange", 20, nullptr, kIsOverRange),
                             Method("Read", 21, nullptr, kRead),
                             Method("ReadSecondary", 27, nullptr, kVal),
                         });

inline constexpr auto kIDorvexProcessedMeasurementFunctions =
    NumberedFunctions(1, {
                             Get("Watts", kVal, 35, "Pointer to the IDorvexProcessedMeasurementWatts interface."),
                             Get("VA", kVal, 36, "Pointer to the IDorvexProcessedMeasurementVA interface."),
                             Get("DB", kVal, 51, "Pointer to the IDorvexProcessedMeasurementDB interface."),
                             Get("AXplusB", kVal, 54, "Pointer to the IDorvexProcessedMeasurementAXplusB interface."),
                         });

inline constexpr auto kIDorvexProcessedMeasurementWattsFunctions = NumberedFunctions(
    1,
    {
        Method("CancelWatts", 48, "Cancels the Watts measurement function."),
        Method("ConfigureWatts", 49,
               "Sets the WATTS function. AC or DC Volts must be set as the primary measurement for meaningful "
               "measurements.",
               kImpedanceDouble),
        Method("MeasureWatts", 50,
               "Returns the result of the WATTS calculation. If AC or DC Volts are not set as the primary measurement "
               "function then the returned value is zero.",
               kVal),
    });

inline constexpr auto kIDorvexProcessedMeasurementVAFunctions = NumberedFunctions(
    1, {
           Method("CancelVA", 45, "Cancels the VA measurement function"),
           Method("ConfigureVA", 46,
                  "Sets the VA function. AC or DC Volts must be set as the primary measurement for meaningful "
                  "measurements."),
           Method("MeasureVA", 47,
                  "Returns the result of the VA calculation. If AC or DC Volts are not set as the primary measurement "
                  "function then the returned value is zero.",
                  kVal),
       });

inline constexpr auto kIDorvexProcessedMeasurementDBFunctions = NumberedFunctions(
    1,
    {
        Method("CancelDB", 52, "Cancels the dB measurement function."),
        Method("ConfigureDB", 53,
               "Configures and enables the dB measurement function and sets the Reference Impedance parameter. Use the "
               "Read method to return the result of this processed measurement.",
               kImpedanceShort),
    });

inline constexpr auto kIDorvexProcessedMeasurementAXplusBFunctions = NumberedFunctions(
    1,
    {
        Method("CancelAXplusB", 55, "Cancels the Ax + B measurement function"),
        Method(
            "ConfigureAXplusB", 56,
            "Configures and enables the Ax + B scaling function and sets the A and B parameters. Use the Read method "
            "to return the result of this processed measurement.",
            kAXplusB),
    });

inline constexpr auto kIDorvexTemperatureFunctions =
    NumberedFunctions(1, {
                             Get("RTD", kVal, 58, "Pointer to the IDorvexTemperatureRTD interface."),
                         });

inline constexpr auto kIDorvexTemperatureRTDFunctions = NumberedFunctions(
    1, {
           Method("ConfigureRTD_2W", 59, "Configures the meter for 2 wire RTD temperature measurements.", kRtd),
           Method("ConfigureRTD_4W", 60, "Configures the meter for 4 wire RTD temperature measurements.", kRtd),
       });

inline constexpr TypeLibImplDesc kDerivesFromIviDriver[] = {{IID_IIviDriver}};
inline constexpr TypeLibImplDesc kDerivesFromUnknown[] = {{IID_IUnknown}};

// The coclass lists the interfaces in the order of the driver class's bases; IDorvex is the default.
inline constexpr TypeLibImplDesc kCoclassInterfaces[] = {
    {IID_IDorvex, IMPLTYPEFLAG_FDEFAULT},
    {IID_IIviDriver},
    {IID_IIviDriverOperation},
    {IID_IIviDriverIdentity},
    {IID_IIviComponentIdentity},
    {IID_IIviDriverUtility},
    {IID_IIviDmm},
    {IID_IIviDmmAC},
    {IID_IIviDmmAdvanced},
    {IID_IIviDmmFrequency},
    {IID_IIviDmmMeasurement},
    {IID_IIviDmmTemperature},
    {IID_IIviDmmRTD},
    {IID_IIviDmmThermocouple},
    {IID_IIviDmmThermistor},
    {IID_IIviDmmTrigger},
    {IID_IIviDmmMultiPoint},
    {IID_IDorvexSystem},
    {IID_IDorvexMeasurement},
    {IID_IDorvexProcessedMeasurement},
    {IID_IDorvexProcessedMeasurementWatts},
    {IID_IDorvexProcessedMeasurementVA},
    {IID_IDorvexProcessedMeasurementDB},
    {IID_IDorvexProcessedMeasurementAXplusB},
    {IID_IDorvexTemperature},
    {IID_IDorvexTemperatureRTD},
};

constexpr TypeLibTypeDesc Enumeration(const GUID& guid, const char* name, DWORD helpContext,
                                      std::span<const TypeLibMemberDesc> constants, const char* doc = nullptr)
{
    return {.kind = TKIND_ENUM,
            .guid = guid,
            .name = name,
            .docString = doc,
            .helpContext = helpContext,
            .constants = constants};
}
constexpr TypeLibTypeDesc Interface(const GUID& iid, const char* name, const char* doc, DWORD helpContext,
                                    std::span<const TypeLibMemberDesc> functions,
                                    std::span<const TypeLibImplDesc> base = kDerivesFromUnknown,
                                    WORD inheritedSlots = 3)
{
    return {.kind = TKIND_INTERFACE,
            .guid = iid,
            .name = name,
            .docString = doc,
            .helpContext = helpContext,
            .flags = TYPEFLAG_FOLEAUTOMATION,
            .functions = functions,
            .implemented = base,
            .inheritedSlots = inheritedSlots};
}

// IUnknown's three slots and IIviDriver's six members precede IDorvex's own.
inline constexpr WORD kIviDriverSlots = 3 + 6;

inline constexpr TypeLibTypeDesc kTypes[] = {
    Enumeration(GUID_DorvexIviDmmFunctionEnum, "DorvexIviDmmFunctionEnum", 14, kFunctionConstants),
    Enumeration(GUID_DorvexRangeEnum, "DorvexRangeEnum", 15, kRangeConstants),
    Enumeration(GUID_DorvexReadingRateEnum, "DorvexReadingRateEnum", 26, kReadingRateConstants),
    Enumeration(GUID_DorvexSecondaryFunctionEnum, "DorvexSecondaryFunctionEnum", 28, kSecondaryFunctionConstants),
    Enumeration(GUID_DorvexSecondaryRangeEnum, "DorvexSecondaryRangeEnum", 31, kSecondaryRangeConstants),
    Enumeration(GUID_DorvexRTDSensorTypeEnum, "DorvexRTDSensorTypeEnum", 61, kRtdSensorTypeConstants,
                "Selects the RTD sensor type for temperature measurements."),
    Enumeration(GUID_DorvexTemperatureUnitsEnum, "DorvexTemperatureUnitsEnum", 62, kTemperatureUnitsConstants,
                "Selects the units (C or F) for temperature measurements."),
    Enumeration(GUID_DorvexErrorCodesEnum, "DorvexErrorCodesEnum", 3, kErrorCodeConstants),
    Interface(IID_IDorvex, "IDorvex", "IDorvex interface.", 2, kIDorvexFunctions, kDerivesFromIviDriver,
              kIviDriverSlots),
    Interface(IID_IDorvexSystem, "IDorvexSystem", "IDorvexSystem interface.", 5, kIDorvexSystemFunctions),
    Interface(IID_IDorvexMeasurement, "IDorvexMeasurement", "IDorvexMeasurement interface.", 19,
              kIDorvexMeasurementFunctions),
    Interface(IID_IDorvexProcessedMeasurement, "IDorvexProcessedMeasurement", "IDorvexProcessedMeasurement interface.",
              22, kIDorvexProcessedMeasurementFunctions),
    Interface(IID_IDorvexProcessedMeasurementWatts, "IDorvexProcessedMeasurementWatts",
              "IDorvexProcessedMeasurementWatts interface.", 35, kIDorvexProcessedMeasurementWattsFunctions),
    Interface(IID_IDorvexProcessedMeasurementVA, "IDorvexProcessedMeasurementVA",
              "IDorvexProcessedMeasurementVA interface.", 36, kIDorvexProcessedMeasurementVAFunctions),
    Interface(IID_IDorvexProcessedMeasurementDB, "IDorvexProcessedMeasurementDB",
              "IDorvexProcessedMeasurementDB interface.", 51, kIDorvexProcessedMeasurementDBFunctions),
    Interface(IID_IDorvexProcessedMeasurementAXplusB, "IDorvexProcessedMeasurementAXplusB",
              "IDorvexProcessedMeasurementAXplusB interface.", 54, kIDorvexProcessedMeasurementAXplusBFunctions),
    Interface(IID_IDorvexTemperature, "IDorvexTemperature", "IDorvexTemperature interface.", 57,
              kIDorvexTemperatureFunctions),
    Interface(IID_IDorvexTemperatureRTD, "IDorvexTemperatureRTD", "IDorvexTemperatureRTD interface.", 58,
              kIDorvexTemperatureRTDFunctions),
    {.kind = TKIND_COCLASS,
     .guid = CLSID_Dorvex,
     .name = "Dorvex",
     .helpContext = 4,
     .flags = TYPEFLAG_FCANCREATE,
     .implemented = kCoclassInterfaces},
};

} // namespace dorvex_typelib

inline constexpr TypeLibDesc kDorvexTypeLib = {
    .libid = LIBID_DorvexLib,
    .name = kDorvexLibName,
    .majorVersion = kDorvexLibMajorVersion,
    .minorVersion = kDorvexLibMinorVersion,
    .lcid = 0,
    .docString = kDorvexLibHelpString,
    .helpFile = kDorvexHelpFile,
    .helpContext = 1,
    .flags = 0,
    .types = dorvex_typelib::kTypes,
};
