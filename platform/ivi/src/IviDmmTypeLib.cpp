// The IviDmm type library: the class interfaces in the order and shape of their declarations (dmm.h). The class
// enumerations are not part of it: parameters of those types are described as the 32-bit integers they are.
// Members carry no identifiers of their own, so they are numbered as the type-library compiler numbers them.
#include <ivi/dmm_typelib.h>

#include <comrt/stdole.h>
#include <ivi/driver_typelib.h>

namespace {

// Marks a parameter as the method's logical result: the callee writes through the pointer, and a
// client reading the library can present get_Range(DOUBLE*) as a function that returns a double.
// The C++ method itself still returns an HRESULT.
constexpr USHORT kRetval = PARAMFLAG_FOUT | PARAMFLAG_FRETVAL;

// The class enumeration is written as VT_I4, which fits because IviDmmFunctionEnum has LONG as its
// fixed underlying type. Parameter order must match Configure in dmm.h, since arguments are passed
// by position.
constexpr TypeLibParamDesc kIviDmmConfigureParams[] = {{"Function", VT_I4}, {"Range", VT_R8}, {"Resolution", VT_R8}};
// Shared by the property puts that take a 32-bit integer, plain LONG counts as well as
// enumerations. The value parameter of a put carries no name, hence the null; the gets call theirs
// "val".
constexpr TypeLibParamDesc kPutEnum[] = {{nullptr, VT_I4}};
// A pointer type is split in two: VT_PTR is the parameter itself and the braces hold what it
// points to, so this reads as a pointer to a 32-bit integer. It serves enumeration and LONG gets
// alike.
constexpr TypeLibParamDesc kGetEnum[] = {{"val", VT_PTR, kRetval, {VT_I4}}};
constexpr TypeLibParamDesc kPutDouble[] = {{nullptr, VT_R8}};
constexpr TypeLibParamDesc kGetDouble[] = {{"val", VT_PTR, kRetval, {VT_R8}}};
// The chain is read from the outside in: VT_PTR, then VT_PTR, then VT_USERDEFINED gives
// IIviDmmAC**, a pointer to an interface pointer. VT_USERDEFINED says only that the type is
// described elsewhere, so the IID at the end is needed to tell which interface it is. The other
// interface getters follow the same pattern and differ only in that IID.
constexpr TypeLibParamDesc kGetIIviDmmAC[] = {{"val", VT_PTR, kRetval, {VT_PTR, VT_USERDEFINED}, IIviDmmAC::iid}};
constexpr TypeLibParamDesc kGetIIviDmmAdvanced[] = {
    {"val", VT_PTR, kRetval, {VT_PTR, VT_USERDEFINED}, IIviDmmAdvanced::iid}};
constexpr TypeLibParamDesc kGetIIviDmmFrequency[] = {
    {"val", VT_PTR, kRetval, {VT_PTR, VT_USERDEFINED}, IIviDmmFrequency::iid}};
constexpr TypeLibParamDesc kGetIIviDmmMeasurement[] = {
    {"val", VT_PTR, kRetval, {VT_PTR, VT_USERDEFINED}, IIviDmmMeasurement::iid}};
constexpr TypeLibParamDesc kGetIIviDmmTemperature[] = {
    {"val", VT_PTR, kRetval, {VT_PTR, VT_USERDEFINED}, IIviDmmTemperature::iid}};
constexpr TypeLibParamDesc kGetIIviDmmTrigger[] = {
    {"val", VT_PTR, kRetval, {VT_PTR, VT_USERDEFINED}, IIviDmmTrigger::iid}};
constexpr TypeLibParamDesc kIviDmmACConfigureBandwidthParams[] = {{"MinFreq", VT_R8}, {"MaxFreq", VT_R8}};
constexpr TypeLibParamDesc kIviDmmMeasurementFetchParams[] = {{"MaxTimeMilliseconds", VT_I4},
                                                              {"val", VT_PTR, kRetval, {VT_R8}}};
// Describes SAFEARRAY** as a pointer to a VT_SAFEARRAY whose elements are VT_R8. The C++ signature
// does not show the element type, so this table is where a client learns that the array holds
// doubles. FetchMultiPoint and ReadMultiPoint share it.
constexpr TypeLibParamDesc kIviDmmMeasurementFetchMultiPointParams[] = {
    {"MaxTimeMilliseconds", VT_I4}, {"val", VT_PTR, kRetval, {VT_SAFEARRAY, VT_R8}}};
// The result is a VARIANT_BOOL, described by VT_BOOL: a 16-bit value, unlike the 32-bit integers
// used for the enumerations.
constexpr TypeLibParamDesc kIviDmmMeasurementIsOverRangeParams[] = {{"MeasurementValue", VT_R8},
                                                                    {"val", VT_PTR, kRetval, {VT_BOOL}}};
// This getter and the two after it lead from IIviDmmTemperature to the interfaces for its
// transducer kinds.
constexpr TypeLibParamDesc kGetIIviDmmRTD[] = {{"val", VT_PTR, kRetval, {VT_PTR, VT_USERDEFINED}, IIviDmmRTD::iid}};
constexpr TypeLibParamDesc kGetIIviDmmThermocouple[] = {
    {"val", VT_PTR, kRetval, {VT_PTR, VT_USERDEFINED}, IIviDmmThermocouple::iid}};
constexpr TypeLibParamDesc kGetIIviDmmThermistor[] = {
    {"val", VT_PTR, kRetval, {VT_PTR, VT_USERDEFINED}, IIviDmmThermistor::iid}};
constexpr TypeLibParamDesc kIviDmmRTDConfigureParams[] = {{"Alpha", VT_R8}, {"Resistance", VT_R8}};
// Both parameters are enumerations, so both appear as VT_I4 and only their names and order tell
// them apart.
constexpr TypeLibParamDesc kIviDmmThermocoupleConfigureParams[] = {{"Type", VT_I4}, {"RefJunctionType", VT_I4}};
constexpr TypeLibParamDesc kIviDmmTriggerConfigureParams[] = {{"TriggerSource", VT_I4}, {"TriggerDelay", VT_R8}};
constexpr TypeLibParamDesc kGetIIviDmmMultiPoint[] = {
    {"val", VT_PTR, kRetval, {VT_PTR, VT_USERDEFINED}, IIviDmmMultiPoint::iid}};
// The first three parameters share the type VT_I4, two counts and then an enumeration, so swapping
// them here would still compile while misdescribing the call.
constexpr TypeLibParamDesc kIviDmmMultiPointConfigureParams[] = {
    {"TriggerCount", VT_I4}, {"SampleCount", VT_I4}, {"SampleTrigger", VT_I4}, {"SampleInterval", VT_R8}};
// The order of entries gives the order of vtable slots. IUnknown and IIviDriver fill slots 0 to 8,
// so Configure is slot 9, the put of Function 10, its get 11, and the get of Trigger 21. A
// property takes two entries with one name, told apart by invkind. The template argument is the
// number of entries, here 13, and must change with the list. The leading 2 matches the two
// interfaces above this one, IIviDriver and IUnknown; the tables below pass 1 because they sit
// directly on IUnknown.
constexpr auto kIIviDmmFunctions = ComRtNumberFunctions<13>(
    2, {{{.name = "Configure", .params = kIviDmmConfigureParams},
         {.name = "Function", .invkind = INVOKE_PROPERTYPUT, .params = kPutEnum},
         {.name = "Function", .invkind = INVOKE_PROPERTYGET, .params = kGetEnum},
         {.name = "Range", .invkind = INVOKE_PROPERTYPUT, .params = kPutDouble},
         {.name = "Range", .invkind = INVOKE_PROPERTYGET, .params = kGetDouble},
         {.name = "Resolution", .invkind = INVOKE_PROPERTYPUT, .params = kPutDouble},
         {.name = "Resolution", .invkind = INVOKE_PROPERTYGET, .params = kGetDouble},
         {.name = "AC", .invkind = INVOKE_PROPERTYGET, .params = kGetIIviDmmAC},
         {.name = "Advanced", .invkind = INVOKE_PROPERTYGET, .params = kGetIIviDmmAdvanced},
         {.name = "Frequency", .invkind = INVOKE_PROPERTYGET, .params = kGetIIviDmmFrequency},
         {.name = "Measurement", .invkind = INVOKE_PROPERTYGET, .params = kGetIIviDmmMeasurement},
         {.name = "Temperature", .invkind = INVOKE_PROPERTYGET, .params = kGetIIviDmmTemperature},
         {.name = "Trigger", .invkind = INVOKE_PROPERTYGET, .params = kGetIIviDmmTrigger}}});
// With only the three IUnknown slots ahead of it, ConfigureBandwidth is slot 3 and the get of
// FrequencyMin is slot 7.
constexpr auto kIIviDmmACFunctions =
    ComRtNumberFunctions<5>(1, {{{.name = "ConfigureBandwidth", .params = kIviDmmACConfigureBandwidthParams},
                                 {.name = "FrequencyMax", .invkind = INVOKE_PROPERTYPUT, .params = kPutDouble},
                                 {.name = "FrequencyMax", .invkind = INVOKE_PROPERTYGET, .params = kGetDouble},
                                 {.name = "FrequencyMin", .invkind = INVOKE_PROPERTYPUT, .params = kPutDouble},
                                 {.name = "FrequencyMin", .invkind = INVOKE_PROPERTYGET, .params = kGetDouble}}});
// ActualRange, ApertureTime and ApertureTimeUnits have a get and no put, so clients can read but
// not set them. That makes seven entries for five properties.
constexpr auto kIIviDmmAdvancedFunctions =
    ComRtNumberFunctions<7>(1, {{{.name = "ActualRange", .invkind = INVOKE_PROPERTYGET, .params = kGetDouble},
                                 {.name = "ApertureTime", .invkind = INVOKE_PROPERTYGET, .params = kGetDouble},
                                 {.name = "ApertureTimeUnits", .invkind = INVOKE_PROPERTYGET, .params = kGetEnum},
                                 {.name = "AutoZero", .invkind = INVOKE_PROPERTYPUT, .params = kPutEnum},
                                 {.name = "AutoZero", .invkind = INVOKE_PROPERTYGET, .params = kGetEnum},
                                 {.name = "PowerlineFrequency", .invkind = INVOKE_PROPERTYPUT, .params = kPutDouble},
                                 {.name = "PowerlineFrequency", .invkind = INVOKE_PROPERTYGET, .params = kGetDouble}}});
constexpr auto kIIviDmmFrequencyFunctions =
    ComRtNumberFunctions<2>(1, {{{.name = "VoltageRange", .invkind = INVOKE_PROPERTYPUT, .params = kPutDouble},
                                 {.name = "VoltageRange", .invkind = INVOKE_PROPERTYGET, .params = kGetDouble}}});
// Entries without params describe methods that take no arguments. IsOverRange is a method rather
// than a property get, because it needs the reading to be judged as an input.
constexpr auto kIIviDmmMeasurementFunctions =
    ComRtNumberFunctions<8>(1, {{{.name = "Initiate"},
                                 {.name = "Abort"},
                                 {.name = "Fetch", .params = kIviDmmMeasurementFetchParams},
                                 {.name = "FetchMultiPoint", .params = kIviDmmMeasurementFetchMultiPointParams},
                                 {.name = "Read", .params = kIviDmmMeasurementFetchParams},
                                 {.name = "ReadMultiPoint", .params = kIviDmmMeasurementFetchMultiPointParams},
                                 {.name = "SendSoftwareTrigger"},
                                 {.name = "IsOverRange", .params = kIviDmmMeasurementIsOverRangeParams}}});
// Only TransducerType can be set here; the other three entries hand out interfaces.
constexpr auto kIIviDmmTemperatureFunctions = ComRtNumberFunctions<5>(
    1, {{{.name = "TransducerType", .invkind = INVOKE_PROPERTYPUT, .params = kPutEnum},
         {.name = "TransducerType", .invkind = INVOKE_PROPERTYGET, .params = kGetEnum},
         {.name = "RTD", .invkind = INVOKE_PROPERTYGET, .params = kGetIIviDmmRTD},
         {.name = "Thermocouple", .invkind = INVOKE_PROPERTYGET, .params = kGetIIviDmmThermocouple},
         {.name = "Thermistor", .invkind = INVOKE_PROPERTYGET, .params = kGetIIviDmmThermistor}}});
constexpr auto kIIviDmmRTDFunctions =
    ComRtNumberFunctions<5>(1, {{{.name = "Configure", .params = kIviDmmRTDConfigureParams},
                                 {.name = "Alpha", .invkind = INVOKE_PROPERTYPUT, .params = kPutDouble},
                                 {.name = "Alpha", .invkind = INVOKE_PROPERTYGET, .params = kGetDouble},
                                 {.name = "Resistance", .invkind = INVOKE_PROPERTYPUT, .params = kPutDouble},
                                 {.name = "Resistance", .invkind = INVOKE_PROPERTYGET, .params = kGetDouble}}});
// Configure takes Type first, yet the properties run FixedRefJunction, RefJunctionType, Type. Each
// order follows its own declaration in dmm.h, so neither should be rearranged to match the other.
constexpr auto kIIviDmmThermocoupleFunctions =
    ComRtNumberFunctions<7>(1, {{{.name = "Configure", .params = kIviDmmThermocoupleConfigureParams},
                                 {.name = "FixedRefJunction", .invkind = INVOKE_PROPERTYPUT, .params = kPutDouble},
                                 {.name = "FixedRefJunction", .invkind = INVOKE_PROPERTYGET, .params = kGetDouble},
                                 {.name = "RefJunctionType", .invkind = INVOKE_PROPERTYPUT, .params = kPutEnum},
                                 {.name = "RefJunctionType", .invkind = INVOKE_PROPERTYGET, .params = kGetEnum},
                                 {.name = "Type", .invkind = INVOKE_PROPERTYPUT, .params = kPutEnum},
                                 {.name = "Type", .invkind = INVOKE_PROPERTYGET, .params = kGetEnum}}});
constexpr auto kIIviDmmThermistorFunctions =
    ComRtNumberFunctions<2>(1, {{{.name = "Resistance", .invkind = INVOKE_PROPERTYPUT, .params = kPutDouble},
                                 {.name = "Resistance", .invkind = INVOKE_PROPERTYGET, .params = kGetDouble}}});
// Configure covers source and delay only; Slope is reachable solely through its own property. The
// last entry leads on to IIviDmmMultiPoint.
constexpr auto kIIviDmmTriggerFunctions = ComRtNumberFunctions<8>(
    1, {{{.name = "Configure", .params = kIviDmmTriggerConfigureParams},
         {.name = "Slope", .invkind = INVOKE_PROPERTYPUT, .params = kPutEnum},
         {.name = "Slope", .invkind = INVOKE_PROPERTYGET, .params = kGetEnum},
         {.name = "Delay", .invkind = INVOKE_PROPERTYPUT, .params = kPutDouble},
         {.name = "Delay", .invkind = INVOKE_PROPERTYGET, .params = kGetDouble},
         {.name = "Source", .invkind = INVOKE_PROPERTYPUT, .params = kPutEnum},
         {.name = "Source", .invkind = INVOKE_PROPERTYGET, .params = kGetEnum},
         {.name = "MultiPoint", .invkind = INVOKE_PROPERTYGET, .params = kGetIIviDmmMultiPoint}}});
// Count and SampleCount are LONG values, not enumerations; they use the enumeration tables because
// both are VT_I4. Configure calls its first argument TriggerCount, while the property is named
// plain Count. One method and five put/get pairs make the 11 entries.
constexpr auto kIIviDmmMultiPointFunctions =
    ComRtNumberFunctions<11>(1, {{{.name = "Configure", .params = kIviDmmMultiPointConfigureParams},
                                  {.name = "MeasurementComplete", .invkind = INVOKE_PROPERTYPUT, .params = kPutEnum},
                                  {.name = "MeasurementComplete", .invkind = INVOKE_PROPERTYGET, .params = kGetEnum},
                                  {.name = "Count", .invkind = INVOKE_PROPERTYPUT, .params = kPutEnum},
                                  {.name = "Count", .invkind = INVOKE_PROPERTYGET, .params = kGetEnum},
                                  {.name = "SampleCount", .invkind = INVOKE_PROPERTYPUT, .params = kPutEnum},
                                  {.name = "SampleCount", .invkind = INVOKE_PROPERTYGET, .params = kGetEnum},
                                  {.name = "SampleInterval", .invkind = INVOKE_PROPERTYPUT, .params = kPutDouble},
                                  {.name = "SampleInterval", .invkind = INVOKE_PROPERTYGET, .params = kGetDouble},
                                  {.name = "SampleTrigger", .invkind = INVOKE_PROPERTYPUT, .params = kPutEnum},
                                  {.name = "SampleTrigger", .invkind = INVOKE_PROPERTYGET, .params = kGetEnum}}});
// Bases are named by IID. IUnknown is not described in kTypes, so a reader has to find it through
// the imports.
constexpr TypeLibImplDesc kBaseOfIUnknown[] = {{IUnknown::iid}};
constexpr TypeLibImplDesc kBaseOfIIviDriver[] = {{IIviDriver::iid}};

// One entry for each interface in dmm.h, in the same order. The IIDs come from the C++
// declarations, so library and header cannot disagree on them; the names and function tables are
// separate copies and must be kept in step by hand. IIviDmm alone sets inheritedSlots, because its
// base adds six methods of IIviDriver to the three of IUnknown: 3 + 6 = 9. A method added to
// IIviDriver would have to be counted here too. TYPEFLAG_FOLEAUTOMATION declares that an interface
// uses only Automation-compatible types, which limits what new parameters may be.
constexpr TypeLibTypeDesc kTypes[] = {
    {
        .kind = TKIND_INTERFACE,
        .guid = IIviDmm::iid,
        .name = "IIviDmm",
        .flags = TYPEFLAG_FOLEAUTOMATION,
        .functions = kIIviDmmFunctions,
        .implemented = kBaseOfIIviDriver,
        .inheritedSlots = 3 + 6,
    },
    {
        .kind = TKIND_INTERFACE,
        .guid = IIviDmmAC::iid,
        .name = "IIviDmmAC",
        .flags = TYPEFLAG_FOLEAUTOMATION,
        .functions = kIIviDmmACFunctions,
        .implemented = kBaseOfIUnknown,
    },
    {
        .kind = TKIND_INTERFACE,
        .guid = IIviDmmAdvanced::iid,
        .name = "IIviDmmAdvanced",
        .flags = TYPEFLAG_FOLEAUTOMATION,
        .functions = kIIviDmmAdvancedFunctions,
        .implemented = kBaseOfIUnknown,
    },
    {
        .kind = TKIND_INTERFACE,
        .guid = IIviDmmFrequency::iid,
        .name = "IIviDmmFrequency",
        .flags = TYPEFLAG_FOLEAUTOMATION,
        .functions = kIIviDmmFrequencyFunctions,
        .implemented = kBaseOfIUnknown,
    },
    {
        .kind = TKIND_INTERFACE,
        .guid = IIviDmmMeasurement::iid,
        .name = "IIviDmmMeasurement",
        .flags = TYPEFLAG_FOLEAUTOMATION,
        .functions = kIIviDmmMeasurementFunctions,
        .implemented = kBaseOfIUnknown,
    },
    {
        .kind = TKIND_INTERFACE,
        .guid = IIviDmmTemperature::iid,
        .name = "IIviDmmTemperature",
        .flags = TYPEFLAG_FOLEAUTOMATION,
        .functions = kIIviDmmTemperatureFunctions,
        .implemented = kBaseOfIUnknown,
    },
    {
        .kind = TKIND_INTERFACE,
        .guid = IIviDmmRTD::iid,
        .name = "IIviDmmRTD",
        .flags = TYPEFLAG_FOLEAUTOMATION,
        .functions = kIIviDmmRTDFunctions,
        .implemented = kBaseOfIUnknown,
    },
    {
        .kind = TKIND_INTERFACE,
        .guid = IIviDmmThermocouple::iid,
        .name = "IIviDmmThermocouple",
        .flags = TYPEFLAG_FOLEAUTOMATION,
        .functions = kIIviDmmThermocoupleFunctions,
        .implemented = kBaseOfIUnknown,
    },
    {
        .kind = TKIND_INTERFACE,
        .guid = IIviDmmThermistor::iid,
        .name = "IIviDmmThermistor",
        .flags = TYPEFLAG_FOLEAUTOMATION,
        .functions = kIIviDmmThermistorFunctions,
        .implemented = kBaseOfIUnknown,
    },
    {
        .kind = TKIND_INTERFACE,
        .guid = IIviDmmTrigger::iid,
        .name = "IIviDmmTrigger",
        .flags = TYPEFLAG_FOLEAUTOMATION,
        .functions = kIIviDmmTriggerFunctions,
        .implemented = kBaseOfIUnknown,
    },
    {
        .kind = TKIND_INTERFACE,
        .guid = IIviDmmMultiPoint::iid,
        .name = "IIviDmmMultiPoint",
        .flags = TYPEFLAG_FOLEAUTOMATION,
        .functions = kIIviDmmMultiPointFunctions,
        .implemented = kBaseOfIUnknown,
    },
};
// Supplies the bases used above that this library does not define itself: IUnknown from the
// standard OLE library and IIviDriver from the IviDriver library.
constexpr TypeLibImportDesc kImports[] = {kStdOleImport, kIviDriverImport};

} // namespace

// Defined outside the unnamed namespace because kIviDmmImport in dmm_typelib.h holds its address.
// A namespace-scope const is local to its source file by default; the extern declaration in that
// header gives this one external linkage. The LIBID and version constants are the same ones
// kIviDmmImport uses, so an importer asks for exactly the version declared here, 3.0.
const TypeLibDesc kIviDmmTypeLib = {.libid = LIBID_IviDmmLib,
                                    .name = "IviDmmLib",
                                    .majorVersion = kIviDmmLibMajorVersion,
                                    .minorVersion = kIviDmmLibMinorVersion,
                                    .types = kTypes,
                                    .imports = kImports};

COMRT_EXPORT_TYPE_LIBRARY(kIviDmmTypeLib)
