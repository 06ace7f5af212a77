// The member tables of the coclass's 26 interfaces as constexpr data (row type in MemberRow.h): one MemberRow per
// member, dorvex_members::<Interface>_<Member>, and one InterfaceTable per interface,
// dorvex_members::k<Interface>Table.
// Every row's parameter types are held against the interface's declaration, so a row cannot drift from the IVI
// headers of the platform, and its command and reply templates against its parameter types (RowTemplates.h).
#pragma once

#include "com/interfaces/DorvexInterfaces.h"
#include "com/interfaces/IviMembers.h"
#include "com/interfaces/MemberRow.h"
#include "com/interfaces/RowTemplates.h"

#include <ivi/ivi.h>
#include <visacom/VisaComIds.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <type_traits>

namespace dorvex_members {

// Whether a value of C++ type T can be traced as `trace`.
template <class T>
constexpr bool TraceFits(TraceType trace)
{
    switch (trace) {
    case TraceType::Boolean:
    case TraceType::Int16:
        return std::is_same_v<T, int16_t>;
    case TraceType::Int32:
        return std::is_same_v<T, LONG> || (std::is_enum_v<T> && sizeof(T) == sizeof(LONG));
    case TraceType::Int64:
        return std::is_same_v<T, LONGLONG>;
    case TraceType::Double:
        return std::is_same_v<T, DOUBLE>;
    case TraceType::String:
        return std::is_same_v<T, BSTR>;
    case TraceType::Array:
        return std::is_same_v<T, SAFEARRAY*>;
    case TraceType::Interface:
        return std::is_pointer_v<T> && std::is_class_v<std::remove_pointer_t<T>>;
    }
    return false;
}

// The GUID a parameter's type names in the type library: an interface's IID, a driver enumeration's own GUID. The
// IviDmm class enumerations name none; the type library of the IviDmm class describes them as 32-bit integers.
template <class T>
inline constexpr std::optional<GUID> kTypeGuid = std::nullopt;
template <>
inline constexpr std::optional<GUID> kTypeGuid<IFormattedIO488> = IID_IFormattedIO488;
// clang-format off
#define DORVEX_ENUM_GUID(E) template <> inline constexpr std::optional<GUID> kTypeGuid<E> = GUID_##E;
DORVEX_ENUMERATIONS(DORVEX_ENUM_GUID)
#undef DORVEX_ENUM_GUID
// clang-format on
template <class T>
constexpr std::optional<GUID> TypeGuidOf()
{
    if constexpr (requires { T::iid; })
        return T::iid;
    else
        return kTypeGuid<T>;
}

// Levels of indirection of T down to its value type; a BSTR is a value.
template <class T>
constexpr int Indirections()
{
    if constexpr (std::is_pointer_v<T> && !std::is_same_v<T, BSTR>)
        return 1 + Indirections<std::remove_pointer_t<T>>();
    else
        return 0;
}
template <class T>
using ValueType = std::remove_pointer_t<std::remove_pointer_t<std::remove_pointer_t<T>>>;

// A parameter of declared type T: an output is a pointer to its value's type, an interface a pointer to the
// interface, SAFEARRAY* the library's SAFEARRAY.
template <class T>
consteval MemberParam ParamOf(const char* name, ParamDirection direction, TraceType trace,
                              const char* traceName = nullptr)
{
    const bool fits = direction == ParamDirection::In
                          ? TraceFits<T>(trace)
                          : std::is_pointer_v<T> && TraceFits<std::remove_pointer_t<T>>(trace);
    if (!fits)
        throw "the trace type does not fit the parameter's type";
    using Value = std::conditional_t<std::is_same_v<std::remove_pointer_t<T>, BSTR>, BSTR, ValueType<T>>;
    int pointers = Indirections<T>();
    VARTYPE leaf = TraceVarType(trace);
    GUID userType{};
    if constexpr (std::is_same_v<Value, SAFEARRAY>) {
        leaf = VT_SAFEARRAY;
        --pointers;
    } else if constexpr (std::is_class_v<Value> || std::is_enum_v<Value>) {
        if (const std::optional<GUID> guid = TypeGuidOf<Value>()) {
            leaf = VT_USERDEFINED;
            userType = *guid;
        }
    }
    VARTYPE chain[3] = {VT_EMPTY, VT_EMPTY, VT_EMPTY};
    if (pointers < 0 || pointers > 2)
        throw "a parameter's type is at most a pointer to a pointer";
    for (int i = 0; i < pointers; ++i)
        chain[i] = VT_PTR;
    chain[pointers] = leaf;
    return {.name = name,
            .direction = direction,
            .trace = trace,
            .vt = chain[0],
            .target = {chain[1], chain[2]},
            .userType = userType,
            .traceName = traceName};
}

template <class... P>
consteval std::array<MemberParam, sizeof...(P)> Params(P... params)
{
    return {params...};
}

inline constexpr InterfaceId kIUnknownId{"IUnknown", IUnknown::iid};
inline constexpr InterfaceTable kIUnknownTable{&kIUnknownId, nullptr, 0, 0, {}};

// clang-format off
#define DORVEX_PARAM_ROW(T, n, direction, trace, ...)                                                                  \
    ParamOf<T>(#n, ParamDirection::direction, TraceType::trace DORVEX_PP_TAIL(__VA_ARGS__))
#define DORVEX_ROW_ARG(T, n, direction, ...) RowArgOf<T>(#T, ParamDirection::direction)
#define DORVEX_MEMBER_ROW(I, member, memberKind, implementation, data, ...)                                            \
    DORVEX_ROW_PARAMS_FIT(I, member, __VA_ARGS__)                                                                      \
    static_assert(std::is_same_v<decltype(&I::member), HRESULT (I::*)(DORVEX_PARAM_TYPES(__VA_ARGS__))>,               \
                  #I "::" #member " is declared otherwise than its row");                                              \
    inline constexpr auto I##_##member##_params = Params(DORVEX_PP_FOR_EACH(DORVEX_PARAM_ROW, __VA_ARGS__));          \
    inline constexpr MemberRow I##_##member{.owner = &k##I##Id, .name = #member, .kind = MemberKind::memberKind,       \
                                            .params = I##_##member##_params DORVEX_PP_TAIL data};                      \
    DORVEX_TEMPLATE_FITS(I, member, command, false, "command template takes another type than the row's parameters "  \
                         "pass", I##_##member.kind == MemberKind::Command, __VA_ARGS__)                                \
    DORVEX_TEMPLATE_FITS(I, member, reply, true, "reply template stores another type than the row's outputs take",    \
                         false, __VA_ARGS__)                                                                           \
    DORVEX_TEMPLATE_FITS(I, member, argumentCheck, false, "check-only template takes another type than the row's "     \
                         "parameters pass", false, __VA_ARGS__)                                                        \
    DORVEX_ROW_FIELDS_FIT(I, member, implementation)
// A row's template in `field` held against its parameters (the reply's against its outputs). A template that is sent
// (`sent`: a Command row's command) also takes every input, or the value of the one it leaves would be dropped without
// a word. A parameter the meter is not sent but that must be checked belongs to an ArgumentsChecked row: its
// check-only template and its implementation see every argument, so nothing is lost when the template leaves one
// out. tests/rows builds a row of each kind of fault and expects the message.
#define DORVEX_TEMPLATE_FITS(I, member, field, reply, problem, sent, ...)                                              \
    static_assert(FirstMisfit(I##_##member.field, reply, RowArgs(DORVEX_PP_FOR_EACH(DORVEX_ROW_ARG, __VA_ARGS__))) ==  \
                      0,                                                                                               \
                  #I "::" #member ": the " problem " (the note: the first conversion that does not fit, from 1)");   \
    static_assert(!(sent) || FirstUnused(I##_##member.field, RowArgs(DORVEX_PP_FOR_EACH(DORVEX_ROW_ARG, __VA_ARGS__))) \
                                 == 0,                                                                                 \
                  #I "::" #member ": the " #field " template leaves a parameter unused, so its value would be "       \
                  "dropped (the note: the parameter, from 1); a parameter only checked belongs to an "                 \
                  "ArgumentsChecked row");
// What a row's kind and implementation say it does, held against the templates it carries.
#define DORVEX_ROW_FIELDS_FIT(I, member, implementation)                                                               \
    static_assert(I##_##member.kind != MemberKind::ArgumentsChecked || I##_##member.argumentCheck != nullptr,          \
                  #I "::" #member ": an ArgumentsChecked row checks its arguments with its .argumentCheck "            \
                  "template");                                                                                         \
    static_assert(I##_##member.kind == MemberKind::ArgumentsChecked || I##_##member.argumentCheck == nullptr,          \
                  #I "::" #member ": only an ArgumentsChecked row carries a check-only template "                      \
                  "(.argumentCheck)");                                                                                 \
    static_assert(I##_##member.kind != MemberKind::ArgumentsChecked || I##_##member.command == nullptr,                \
                  #I "::" #member ": an ArgumentsChecked row pushes no command: its implementation sends its own, "    \
                  "so the row carries no .command");                                                                   \
    static_assert(I##_##member.kind != MemberKind::Command || I##_##member.command != nullptr,                         \
                  #I "::" #member ": a Command row formats its .command for the implementation: give it one");         \
    static_assert(I##_##member.command == nullptr || I##_##member.kind == MemberKind::Command ||                       \
                      I##_##member.kind == MemberKind::Plain,                                                          \
                  #I "::" #member ": only a Command row (formatted) or a Plain row (sent by its implementation) "      \
                  "carries a .command");                                                                               \
    static_assert(I##_##member.reply == nullptr || I##_##member.command != nullptr,                                    \
                  #I "::" #member ": a .reply reads the reply to the row's .command: a row with a .reply needs "       \
                  "the query it answers");                                                                             \
    static_assert(std::string_view(#implementation) != "Sends" || I##_##member.kind == MemberKind::Command,            \
                  #I "::" #member ": a Sends row sends what its wrapper formatted: it is a Command row");
#define DORVEX_ROW_ADDRESS(I, member, ...) &I##_##member,
#define DORVEX_INTERFACE_ROWS(I, ...)                                                                                  \
    inline constexpr InterfaceId k##I##Id{#I, I::iid};                                                                 \
    DORVEX_MEMBERS_##I(DORVEX_MEMBER_ROW, I)                                                                           \
    inline constexpr const MemberRow* k##I##Rows[] = {DORVEX_MEMBERS_##I(DORVEX_ROW_ADDRESS, I)};
#define DORVEX_TABLE_HEAD(I, Base)                                                                                     \
    &k##I##Id, &k##Base##Table, EntryCount(k##Base##Table), k##Base##Table.depth + 1, k##I##Rows
#define DORVEX_IVI_TABLE(I, Base) inline constexpr InterfaceTable k##I##Table{DORVEX_TABLE_HEAD(I, Base)};
#define DORVEX_OWN_TABLE(I, Base, guid, helpString, helpContextValue)                                                  \
    inline constexpr InterfaceTable k##I##Table{DORVEX_TABLE_HEAD(I, Base), helpString, helpContextValue};

DORVEX_IVI_INTERFACES(DORVEX_INTERFACE_ROWS)
DORVEX_OWN_INTERFACES(DORVEX_INTERFACE_ROWS)
DORVEX_IVI_INTERFACES(DORVEX_IVI_TABLE)
DORVEX_OWN_INTERFACES(DORVEX_OWN_TABLE)

#undef DORVEX_PARAM_ROW
#undef DORVEX_ROW_ARG
#undef DORVEX_MEMBER_ROW
#undef DORVEX_ROW_FIELDS_FIT
#undef DORVEX_TEMPLATE_FITS
#undef DORVEX_ROW_ADDRESS
#undef DORVEX_INTERFACE_ROWS
#undef DORVEX_TABLE_HEAD
#undef DORVEX_IVI_TABLE
#undef DORVEX_OWN_TABLE
// clang-format on

// The coclass's interfaces in the order of the driver class's bases and of the type library's coclass entries,
// IDorvex first (it answers IUnknown): X(Interface) for one answered by its own table, X(Interface, Through) for one
// inherited twice, which the table of Through, derived from it, answers for.
// clang-format off
#define DORVEX_COCLASS_INTERFACES(X)                                                                                   \
    X(IDorvex)                                                                                                         \
    X(IIviDriver, IDorvex)                                                                                             \
    X(IIviDriverOperation)                                                                                             \
    X(IIviDriverIdentity)                                                                                              \
    X(IIviComponentIdentity, IIviDriverIdentity)                                                                       \
    X(IIviDriverUtility)                                                                                               \
    X(IIviDmm)                                                                                                         \
    X(IIviDmmAC)                                                                                                       \
    X(IIviDmmAdvanced)                                                                                                 \
    X(IIviDmmFrequency)                                                                                                \
    X(IIviDmmMeasurement)                                                                                              \
    X(IIviDmmTemperature)                                                                                              \
    X(IIviDmmRTD)                                                                                                      \
    X(IIviDmmThermocouple)                                                                                             \
    X(IIviDmmThermistor)                                                                                               \
    X(IIviDmmTrigger)                                                                                                  \
    X(IIviDmmMultiPoint)                                                                                               \
    X(IDorvexSystem)                                                                                                   \
    X(IDorvexMeasurement)                                                                                              \
    X(IDorvexProcessedMeasurement)                                                                                     \
    X(IDorvexProcessedMeasurementWatts)                                                                                \
    X(IDorvexProcessedMeasurementVA)                                                                                   \
    X(IDorvexProcessedMeasurementDB)                                                                                   \
    X(IDorvexProcessedMeasurementAXplusB)                                                                              \
    X(IDorvexTemperature)                                                                                              \
    X(IDorvexTemperatureRTD)
// clang-format on

#define DORVEX_TABLE_ADDRESS(I, ...) &k##I##Table,
inline constexpr const InterfaceTable* kCoclassTables[] = {DORVEX_COCLASS_INTERFACES(DORVEX_TABLE_ADDRESS)};
#undef DORVEX_TABLE_ADDRESS

// How often the coclass lists the interface `iid` (by IID: the addresses of two inline variables do not compare in a
// constant expression everywhere).
constexpr std::size_t CoclassListings(const IID& iid)
{
    std::size_t count = 0;
    for (const InterfaceTable* listed : kCoclassTables)
        count += listed->id->iid == iid ? 1 : 0;
    return count;
}
// clang-format off
#define DORVEX_LISTED_ONCE(I, ...)                                                                                     \
    static_assert(CoclassListings(I::iid) == 1,                                                                        \
                  #I " has a member table but is not listed exactly once in DORVEX_COCLASS_INTERFACES");
DORVEX_IVI_INTERFACES(DORVEX_LISTED_ONCE)
DORVEX_OWN_INTERFACES(DORVEX_LISTED_ONCE)
#undef DORVEX_LISTED_ONCE
// clang-format on

// Interface-table entries of the coclass, and the wrappers they reach: inherited entries share their base's.
constexpr std::size_t CoclassEntryCount()
{
    std::size_t count = 0;
    for (const InterfaceTable* table : kCoclassTables)
        count += EntryCount(*table);
    return count;
}
constexpr std::size_t CoclassRowCount(bool (*select)(const MemberRow&))
{
    std::size_t count = 0;
    for (const InterfaceTable* table : kCoclassTables)
        for (const MemberRow* row : table->rows)
            count += select(*row) ? 1 : 0;
    return count;
}

// The counts a new row or interface must change with it: each names what it counts, and the compiler's note shows the
// count it found.
static_assert(std::size(kCoclassTables) == 26,
              "the coclass serves 26 interfaces (DORVEX_COCLASS_INTERFACES): with an interface added or removed, "
              "update this count and the others here");
static_assert(CoclassEntryCount() == 193,
              "the coclass's interface tables hold 193 entries after IUnknown's (a base's entries count in each "
              "interface derived from it): with a row added or removed, update this count");
static_assert(CoclassRowCount([](const MemberRow&) { return true; }) == 178,
              "the coclass's member tables hold 178 rows: with a row added or removed, update this count");
static_assert(CoclassRowCount([](const MemberRow& row) { return row.kind == MemberKind::PlainNoInitCheck; }) == 31,
              "31 rows skip the initialisation check (PlainNoInitCheck): with such a row added or removed, update "
              "this count");

} // namespace dorvex_members
