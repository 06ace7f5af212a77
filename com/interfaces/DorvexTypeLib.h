// The type library "DorvexLib" as data: the eight enumerations, the ten driver interfaces and the coclass, in the
// library's index order, and the four libraries it imports. The module exports it once with COMRT_EXPORT_TYPE_LIBRARY(kDorvexTypeLib); the class
// information of the driver object is read from it.
//
// The interfaces' functions are produced from the member tables (MemberTables.h). Dispatch identifiers are not
// written by hand: each interface's list is numbered by NumberedFunctions, which gives entry i the identifier
// 0x60000000 + depth * 0x10000 + i and lets a put share its get's identifier, help string and help context. A put
// that does not follow its get does not compile. Parameter types name the enumerations and interfaces they use, so
// that a client follows them through ITypeInfo into this library or an imported one.
#pragma once

#include <comrt/com.h>
#include <comrt/stdole.h>
#include <ivi/dmm_typelib.h>
#include <ivi/driver_typelib.h>
#include <ivi/ivi.h>
#include <visacom/GlobMgrTypeLib.h>

#include "com/interfaces/DorvexEnums.h"
#include "com/interfaces/DorvexInterfaces.h"
#include "com/interfaces/DorvexLibrary.h"
#include "com/interfaces/MemberTables.h"

#include <array>
#include <cstddef>
#include <string_view>
#include <utility>

namespace dorvex_typelib {

inline constexpr MEMBERID kConstantIdBase = 0x40000000;
inline constexpr USHORT kOut = PARAMFLAG_FOUT | PARAMFLAG_FRETVAL;

// Numbered by the type-library compiler's rule; a put must follow its get, whose identifier, help string and help
// context it shares.
template <std::size_t N>
constexpr std::array<TypeLibMemberDesc, N> NumberedFunctions(int depth, std::array<TypeLibMemberDesc, N> table)
{
    table = ComRtNumberFunctions(depth, table);
    for (std::size_t i = 0; i < N; ++i) {
        if (table[i].invkind != INVOKE_PROPERTYPUT)
            continue;
        const TypeLibMemberDesc* get = i > 0 ? &table[i - 1] : nullptr;
        if (get == nullptr || get->invkind != INVOKE_PROPERTYGET || get->memid != table[i].memid)
            throw "a put must follow its get";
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

// ----- functions, from the member rows -----

// A retval is "Val"; a put's input has no stored name; the rest keep the row's names. The own interfaces pass
// arrays of bytes only.
template <const MemberRow& Row>
inline constexpr auto kParams = [] {
    std::array<TypeLibParamDesc, Row.params.size()> params{};
    for (std::size_t i = 0; i < params.size(); ++i) {
        const MemberParam& p = Row.params[i];
        params[i] = {.name = p.name,
                     .vt = p.vt,
                     .flags = PARAMFLAG_FIN,
                     .target = {p.target[0], p.target[1]},
                     .userType = p.userType};
        const VARTYPE chain[] = {p.vt, p.target[0], p.target[1]};
        for (std::size_t level = 0; level + 1 < std::size(chain); ++level)
            if (chain[level] == VT_SAFEARRAY)
                params[i].target[level] = VT_UI1;
        if (p.direction == ParamDirection::Out) {
            params[i].name = "Val";
            params[i].flags = kOut;
        } else if (p.direction == ParamDirection::InOut) {
            params[i].flags = PARAMFLAG_FIN | PARAMFLAG_FOUT;
        } else if (AccessorOf(Row.name) == Accessor::Put) {
            params[i].name = nullptr;
        }
    }
    return params;
}();

constexpr INVOKEKIND InvokeKindOf(const MemberRow& row)
{
    switch (AccessorOf(row.name)) {
    case Accessor::Get:
        return INVOKE_PROPERTYGET;
    case Accessor::Put:
        return INVOKE_PROPERTYPUT;
    case Accessor::Method:
        break;
    }
    return INVOKE_FUNC;
}

template <const InterfaceTable& Table>
constexpr auto Functions()
{
    return [&]<std::size_t... I>(std::index_sequence<I...>)
    {
        const std::array<TypeLibMemberDesc, sizeof...(I)> functions{
            TypeLibMemberDesc{.name = Table.rows[I]->name + (InvokeKindOf(*Table.rows[I]) == INVOKE_FUNC ? 0 : 4),
                              .invkind = InvokeKindOf(*Table.rows[I]),
                              .params = kParams<*Table.rows[I]>,
                              .docString = Table.rows[I]->help,
                              .helpContext = Table.rows[I]->helpContext}...};
        return NumberedFunctions(Table.depth, functions);
    }
    (std::make_index_sequence<Table.rows.size()>{});
}

// ----- enumerations -----

// clang-format off
#define DORVEX_TYPELIB_ENUMERATOR(member, value) DORVEX_TYPELIB_CONSTANT(member),
#define DORVEX_TYPELIB_ENUM(E) NumberedConstants({DORVEX_ENUM_##E(DORVEX_TYPELIB_ENUMERATOR)})
inline constexpr auto kFunctionConstants = DORVEX_TYPELIB_ENUM(DorvexIviDmmFunctionEnum);
inline constexpr auto kRangeConstants = DORVEX_TYPELIB_ENUM(DorvexRangeEnum);
inline constexpr auto kReadingRateConstants = DORVEX_TYPELIB_ENUM(DorvexReadingRateEnum);
inline constexpr auto kSecondaryFunctionConstants = DORVEX_TYPELIB_ENUM(DorvexSecondaryFunctionEnum);
inline constexpr auto kSecondaryRangeConstants = DORVEX_TYPELIB_ENUM(DorvexSecondaryRangeEnum);
inline constexpr auto kRtdSensorTypeConstants = DORVEX_TYPELIB_ENUM(DorvexRTDSensorTypeEnum);
inline constexpr auto kTemperatureUnitsConstants = DORVEX_TYPELIB_ENUM(DorvexTemperatureUnitsEnum);
#undef DORVEX_TYPELIB_ENUM
#undef DORVEX_TYPELIB_ENUMERATOR
// clang-format on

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

// clang-format off
#define DORVEX_TYPELIB_FUNCTIONS(I, ...)                                                                               \
    inline constexpr auto k##I##Functions = Functions<dorvex_members::k##I##Table>();
DORVEX_OWN_INTERFACES(DORVEX_TYPELIB_FUNCTIONS)
#undef DORVEX_TYPELIB_FUNCTIONS
// clang-format on

template <const InterfaceTable& Table>
inline constexpr TypeLibImplDesc kBase[] = {{Table.base->id->iid}};

// The coclass lists the interfaces in the order of the driver class's bases; IDorvex is the default.
inline constexpr auto kCoclassInterfaces = [] {
    std::array<TypeLibImplDesc, std::size(dorvex_members::kCoclassTables)> interfaces{};
    for (std::size_t i = 0; i < interfaces.size(); ++i)
        interfaces[i] = {dorvex_members::kCoclassTables[i]->id->iid};
    interfaces[0].flags = IMPLTYPEFLAG_FDEFAULT;
    return interfaces;
}();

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
// The base's table slots, IUnknown's three included, precede the interface's own.
template <const InterfaceTable& Table>
constexpr TypeLibTypeDesc Interface(std::span<const TypeLibMemberDesc> functions)
{
    return {.kind = TKIND_INTERFACE,
            .guid = Table.id->iid,
            .name = Table.id->name,
            .docString = Table.help,
            .helpContext = Table.helpContext,
            .flags = TYPEFLAG_FOLEAUTOMATION,
            .functions = functions,
            .implemented = kBase<Table>,
            .inheritedSlots = static_cast<WORD>(3 + EntryCount(*Table.base))};
}

// clang-format off
#define DORVEX_TYPELIB_INTERFACE(I, ...) Interface<dorvex_members::k##I##Table>(k##I##Functions),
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
    DORVEX_OWN_INTERFACES(DORVEX_TYPELIB_INTERFACE)
    {.kind = TKIND_COCLASS,
     .guid = CLSID_Dorvex,
     .name = "Dorvex",
     .helpContext = 4,
     .flags = TYPEFLAG_FCANCREATE,
     .implemented = kCoclassInterfaces},
};
#undef DORVEX_TYPELIB_INTERFACE
// clang-format on

// The libraries whose types the driver's types reference: IIviDriver (IDorvex's base) and the inherent interfaces,
// IUnknown (the other bases), IFormattedIO488 (IDorvexSystem.DirectIO) and the IviDmm class interfaces.
inline constexpr TypeLibImportDesc kImports[] = {kIviDriverImport, kStdOleImport, kVisaComGlobMgrImport, kIviDmmImport};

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
    .imports = dorvex_typelib::kImports,
};
