// The IviDriver type library: the inherent interfaces in the order and shape of their declarations (driver.h).
// Members carry no identifiers of their own, so they are numbered as the type-library compiler numbers them.
#include <ivi/driver_typelib.h>

#include <comrt/stdole.h>

namespace {

// Marks the value a client sees as the result of the call, while the COM method itself still
// returns an HRESULT: PARAMFLAG_FOUT 0x2 plus PARAMFLAG_FRETVAL 0x8 gives 0xA.
constexpr USHORT kRetval = PARAMFLAG_FOUT | PARAMFLAG_FRETVAL;
// For pointers whose target is passed in and may be replaced by the callee. These stay ordinary
// arguments rather than the result, so one method can carry two of them.
constexpr USHORT kInOut = PARAMFLAG_FIN | PARAMFLAG_FOUT;

// The braces after the flags spell out what the outer VT_PTR points to, one level at a time:
// pointer, pointer, user-defined type gives IIviDriverOperation**. VT_USERDEFINED names no type by
// itself, so the IID has to follow to tell which interface is meant.
constexpr TypeLibParamDesc kGetIIviDriverOperation[] = {
    {"val", VT_PTR, kRetval, {VT_PTR, VT_USERDEFINED}, IIviDriverOperation::iid}};
constexpr TypeLibParamDesc kGetIIviDriverIdentity[] = {
    {"val", VT_PTR, kRetval, {VT_PTR, VT_USERDEFINED}, IIviDriverIdentity::iid}};
constexpr TypeLibParamDesc kGetIIviDriverUtility[] = {
    {"val", VT_PTR, kRetval, {VT_PTR, VT_USERDEFINED}, IIviDriverUtility::iid}};
// With no flags given, these four take the descriptor's default. VT_BOOL is the 16-bit
// VARIANT_BOOL, where true is -1, not the C++ bool.
constexpr TypeLibParamDesc kIviDriverInitializeParams[] = {
    {"ResourceName", VT_BSTR}, {"IdQuery", VT_BOOL}, {"Reset", VT_BOOL}, {"OptionString", VT_BSTR}};
// Shared by each Boolean getter in the tables below, so a change here alters the described
// signature of all of them at once.
constexpr TypeLibParamDesc kGetBool[] = {{"val", VT_PTR, kRetval, {VT_BOOL}}};
// Serves methods as well as getters: GetNextInterchangeWarning and GetNextCoercionRecord also hand
// back a single BSTR.
constexpr TypeLibParamDesc kGetString[] = {{"val", VT_PTR, kRetval, {VT_BSTR}}};
// The new value of a property put is passed by value and carries no name in a type library, hence
// the null.
constexpr TypeLibParamDesc kPutBool[] = {{nullptr, VT_BOOL}};
constexpr TypeLibParamDesc kGetLong[] = {{"val", VT_PTR, kRetval, {VT_I4}}};
// Neither pointer has the retval flag, since a method can have just one such parameter and this
// one reports two results.
constexpr TypeLibParamDesc kIviDriverUtilitySelfTestParams[] = {{"TestResult", VT_PTR, kInOut, {VT_I4}},
                                                                {"TestMessage", VT_PTR, kInOut, {VT_BSTR}}};
constexpr TypeLibParamDesc kIviDriverUtilityErrorQueryParams[] = {{"ErrorCode", VT_PTR, kInOut, {VT_I4}},
                                                                  {"ErrorMessage", VT_PTR, kInOut, {VT_BSTR}}};
// Entry order is vtable order, so it has to follow the C++ declaration. After IUnknown's three
// slots, DriverOperation is slot 3 and Close slot 8, counting from zero. The template argument is
// the number of entries and has to change with them. Initialize and Close omit .invkind because
// they are methods, not properties.
constexpr auto kIIviDriverFunctions = ComRtNumberFunctions<6>(
    1, {{{.name = "DriverOperation", .invkind = INVOKE_PROPERTYGET, .params = kGetIIviDriverOperation},
         {.name = "Identity", .invkind = INVOKE_PROPERTYGET, .params = kGetIIviDriverIdentity},
         {.name = "Utility", .invkind = INVOKE_PROPERTYGET, .params = kGetIIviDriverUtility},
         {.name = "Initialize", .params = kIviDriverInitializeParams},
         {.name = "Initialized", .invkind = INVOKE_PROPERTYGET, .params = kGetBool},
         {.name = "Close"}}});
// Six read/write Booleans take two entries each, getter before setter, because each accessor has a
// vtable slot of its own; with the eight other entries that makes 20. Dropping one half of a pair
// would shift the slots of all entries after it.
constexpr auto kIIviDriverOperationFunctions =
    ComRtNumberFunctions<20>(1, {{{.name = "LogicalName", .invkind = INVOKE_PROPERTYGET, .params = kGetString},
                                  {.name = "IoResourceDescriptor", .invkind = INVOKE_PROPERTYGET, .params = kGetString},
                                  {.name = "Cache", .invkind = INVOKE_PROPERTYGET, .params = kGetBool},
                                  {.name = "Cache", .invkind = INVOKE_PROPERTYPUT, .params = kPutBool},
                                  {.name = "InterchangeCheck", .invkind = INVOKE_PROPERTYGET, .params = kGetBool},
                                  {.name = "InterchangeCheck", .invkind = INVOKE_PROPERTYPUT, .params = kPutBool},
                                  {.name = "QueryInstrumentStatus", .invkind = INVOKE_PROPERTYGET, .params = kGetBool},
                                  {.name = "QueryInstrumentStatus", .invkind = INVOKE_PROPERTYPUT, .params = kPutBool},
                                  {.name = "RangeCheck", .invkind = INVOKE_PROPERTYGET, .params = kGetBool},
                                  {.name = "RangeCheck", .invkind = INVOKE_PROPERTYPUT, .params = kPutBool},
                                  {.name = "RecordCoercions", .invkind = INVOKE_PROPERTYGET, .params = kGetBool},
                                  {.name = "RecordCoercions", .invkind = INVOKE_PROPERTYPUT, .params = kPutBool},
                                  {.name = "Simulate", .invkind = INVOKE_PROPERTYGET, .params = kGetBool},
                                  {.name = "Simulate", .invkind = INVOKE_PROPERTYPUT, .params = kPutBool},
                                  {.name = "DriverSetup", .invkind = INVOKE_PROPERTYGET, .params = kGetString},
                                  {.name = "InvalidateAllAttributes"},
                                  {.name = "ClearInterchangeWarnings"},
                                  {.name = "GetNextInterchangeWarning", .params = kGetString},
                                  {.name = "ResetInterchangeCheck"},
                                  {.name = "GetNextCoercionRecord", .params = kGetString}}});
// IIviDriverIdentity inherits these three and does not list them again. An entry added here moves
// that interface's own slots, so its inheritedSlots has to grow as well.
constexpr auto kIIviComponentIdentityFunctions =
    ComRtNumberFunctions<3>(1, {{{.name = "Description", .invkind = INVOKE_PROPERTYGET, .params = kGetString},
                                 {.name = "Revision", .invkind = INVOKE_PROPERTYGET, .params = kGetString},
                                 {.name = "Vendor", .invkind = INVOKE_PROPERTYGET, .params = kGetString}}});
// The first argument is 2 where the other tables pass 1, because this interface is one step
// further from IUnknown, with IIviComponentIdentity in between. Numbering by level keeps its
// members apart from the inherited ones at the same positions.
constexpr auto kIIviDriverIdentityFunctions = ComRtNumberFunctions<8>(
    2, {{{.name = "InstrumentManufacturer", .invkind = INVOKE_PROPERTYGET, .params = kGetString},
         {.name = "InstrumentModel", .invkind = INVOKE_PROPERTYGET, .params = kGetString},
         {.name = "InstrumentFirmwareRevision", .invkind = INVOKE_PROPERTYGET, .params = kGetString},
         {.name = "Identifier", .invkind = INVOKE_PROPERTYGET, .params = kGetString},
         {.name = "SupportedInstrumentModels", .invkind = INVOKE_PROPERTYGET, .params = kGetString},
         {.name = "SpecificationMajorVersion", .invkind = INVOKE_PROPERTYGET, .params = kGetLong},
         {.name = "SpecificationMinorVersion", .invkind = INVOKE_PROPERTYGET, .params = kGetLong},
         {.name = "GroupCapabilities", .invkind = INVOKE_PROPERTYGET, .params = kGetString}}});
constexpr auto kIIviDriverUtilityFunctions =
    ComRtNumberFunctions<7>(1, {{{.name = "Reset"},
                                 {.name = "ResetWithDefaults"},
                                 {.name = "Disable"},
                                 {.name = "SelfTest", .params = kIviDriverUtilitySelfTestParams},
                                 {.name = "ErrorQuery", .params = kIviDriverUtilityErrorQueryParams},
                                 {.name = "LockObject"},
                                 {.name = "UnlockObject"}}});
// A base is named by its IID alone. IUnknown is not among kTypes, so it has to be found through
// the import below.
constexpr TypeLibImplDesc kBaseOfIUnknown[] = {{IUnknown::iid}};
// This base is itself an entry of kTypes and needs no import.
constexpr TypeLibImplDesc kBaseOfIIviComponentIdentity[] = {{IIviComponentIdentity::iid}};

// TYPEFLAG_FOLEAUTOMATION declares that the signatures use automation types only, which lets the
// standard type-library marshaler work from the description; BSTR, VARIANT_BOOL, LONG and
// interface pointers qualify. IIviDriverIdentity sets inheritedSlots to 3 + 3, IUnknown's slots
// plus those of IIviComponentIdentity, so InstrumentManufacturer is slot 6 and GroupCapabilities
// slot 13.
constexpr TypeLibTypeDesc kTypes[] = {
    {
        .kind = TKIND_INTERFACE,
        .guid = IIviDriver::iid,
        .name = "IIviDriver",
        .flags = TYPEFLAG_FOLEAUTOMATION,
        .functions = kIIviDriverFunctions,
        .implemented = kBaseOfIUnknown,
    },
    {
        .kind = TKIND_INTERFACE,
        .guid = IIviDriverOperation::iid,
        .name = "IIviDriverOperation",
        .flags = TYPEFLAG_FOLEAUTOMATION,
        .functions = kIIviDriverOperationFunctions,
        .implemented = kBaseOfIUnknown,
    },
    {
        .kind = TKIND_INTERFACE,
        .guid = IIviComponentIdentity::iid,
        .name = "IIviComponentIdentity",
        .flags = TYPEFLAG_FOLEAUTOMATION,
        .functions = kIIviComponentIdentityFunctions,
        .implemented = kBaseOfIUnknown,
    },
    {
        .kind = TKIND_INTERFACE,
        .guid = IIviDriverIdentity::iid,
        .name = "IIviDriverIdentity",
        .flags = TYPEFLAG_FOLEAUTOMATION,
        .functions = kIIviDriverIdentityFunctions,
        .implemented = kBaseOfIIviComponentIdentity,
        .inheritedSlots = 3 + 3,
    },
    {
        .kind = TKIND_INTERFACE,
        .guid = IIviDriverUtility::iid,
        .name = "IIviDriverUtility",
        .flags = TYPEFLAG_FOLEAUTOMATION,
        .functions = kIIviDriverUtilityFunctions,
        .implemented = kBaseOfIUnknown,
    },
};
// The standard OLE library defines IUnknown, the direct base of four of the five interfaces.
constexpr TypeLibImportDesc kImports[] = {kStdOleImport};

} // namespace

// The tables it refers to have static storage, so they stay valid for as long as the library is
// loaded.
const TypeLibDesc kIviDriverTypeLib = {.libid = LIBID_IviDriverLib,
                                       .name = "IviDriverLib",
                                       .majorVersion = kIviDriverLibMajorVersion,
                                       .minorVersion = kIviDriverLibMinorVersion,
                                       .types = kTypes,
                                       .imports = kImports};

COMRT_EXPORT_TYPE_LIBRARY(kIviDriverTypeLib)
