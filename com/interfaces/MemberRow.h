// The row type of the member tables: one constexpr MemberRow per interface member, one InterfaceTable per interface.
// The tables (DorvexMembers.h, IviMembers.h, expanded in MemberTables.h) are the only place where a member is
// written; the own interfaces' declarations, the type library's functions, the method descriptors and the wrappers
// are produced from them.
//
// MemberRow, field by field:
//   owner        the interface whose wrapper serves the member and whose name and IID its descriptor carries; the
//                six IIviDriver members of IDorvex and IIviDmm and the three IIviComponentIdentity members of
//                IIviDriverIdentity are rows of the base interface only
//   name         the member as the wrapper and the messages name it, with "get_"/"put_"
//   kind         the body the wrapper runs (MemberKind)
//   params       in declaration order (MemberParam: name in messages and traces, direction, trace type, type-library
//                type with the GUID of the type it names); an Out parameter is the retval of the type library
//   command      Command: the format string of the formatted-I/O engine, pushed for the implementation to send;
//                Plain: the query its implementation sends itself, if any; no other kind has one
//   reply        Command: the reply format a query pushes on the response-format list, else null; Plain: the
//                format its implementation reads the reply of its query with, null for a reply it reads by another
//                rule (a reading); only beside a command
//   argumentCheck
//                ArgumentsChecked, and only there: a format string the wrapper formats with the arguments to refuse
//                what it cannot format (an enumeration value with no text); the text is thrown away
//   coercion     RangeCoerced: ascending coercion list
//   check        RangeCoerced: ascending check list, as long as the coercion list
//   unset        SimulationCached get: what it reads while its cache entry holds no value, converted to the type
//   help         own interfaces: the type library's help string (null: none); a put shares its get's
//   helpContext  own interfaces: the type library's help context; a put shares its get's
// The cache key of a simulation-cached, cache-aware or range-coerced member is its joined name, the descriptor's
// qualifiedName.
//
// Iterating an interface: dorvex_members::kIDorvexTable.rows[i] points at the i-th own row; the rows are constexpr
// objects, so `*kIDorvexTable.rows[i]` (or a row's own name, dorvex_members::IDorvex_Configure) is a template
// argument of a `template <const MemberRow& Row>` frame, and kCallDescriptor<Row> (CallDescriptor.h) is its
// constant-initialised descriptor. ForEachRow<Table> visits every own row at compile time; kCoclassTables lists the
// 26 tables in the coclass's order.
#pragma once

#include "contracts/ICallContextProvider.h"
#include "core/trace/TraceType.h"

#include <comrt/guid.h>
#include <comrt/types.h>

#include <cstddef>
#include <span>
#include <string_view>
#include <utility>

enum class MemberKind {
    Plain,
    PlainNoInitCheck, // skips the initialisation check
    SimulationCached, // while simulating, the value lives in the cache entry under the joined name
    CacheAware,       // the state-caching rule under the joined name
    RangeCoerced,     // a double put: coerce up, check, then as SimulationCached
    Command,          // formats the command (and pushes the reply format of a query)
    ArgumentsChecked, // formats the check-only template, refuses what does not format, pushes nothing
    SimulatedZero,    // a get that reads 0 while simulating, without a cache entry
};

enum class ParamDirection {
    In,
    Out,   // tested, cleared when it is the only output, traced as an output
    InOut, // tested, never cleared, traced as an output
    InRef, // an [in] pointer the wrapper tests after the outputs; traced as the value it points to
};

struct MemberParam {
    const char* name; // in messages and traces; "val" for every retval
    ParamDirection direction;
    TraceType trace;
    // The type library's type: vt, then what a VT_PTR or VT_SAFEARRAY leads to (a SAFEARRAY's element type is left
    // VT_EMPTY, for the library to give), and the enumeration or interface a VT_USERDEFINED names.
    VARTYPE vt;
    VARTYPE target[2] = {VT_EMPTY, VT_EMPTY};
    GUID userType = {};
    const char* traceName = nullptr; // when the trace names it otherwise ("*Buffer")
};

struct InterfaceId {
    const char* name;
    IID iid;
};

struct MemberRow {
    const InterfaceId* owner;
    const char* name;
    MemberKind kind;
    std::span<const MemberParam> params;
    const char* command = nullptr;
    const char* reply = nullptr;
    const char* argumentCheck = nullptr;
    std::span<const double> coercion = {};
    std::span<const double> check = {};
    double unset = 0;
    const char* help = nullptr;
    DWORD helpContext = 0;
};

struct InterfaceTable {
    const InterfaceId* id;
    const InterfaceTable* base;             // null for IUnknown
    std::size_t baseEntries;                // entries of the base's table after IUnknown's three
    int depth;                              // levels of inheritance below IUnknown
    std::span<const MemberRow* const> rows; // own members, in the order of the interface's table
    const char* help = nullptr;             // own interfaces: the type library's help string and context
    DWORD helpContext = 0;
};

// ----- row helpers -----

enum class Accessor {
    Method,
    Get,
    Put,
};

constexpr Accessor AccessorOf(std::string_view member)
{
    if (member.starts_with("get_"))
        return Accessor::Get;
    if (member.starts_with("put_"))
        return Accessor::Put;
    return Accessor::Method;
}

// Entries of the interface's table after IUnknown's three: the base's, then its own.
constexpr std::size_t EntryCount(const InterfaceTable& table)
{
    return table.baseEntries + table.rows.size();
}

// Calls f.template operator()<Row>() for every own row of Table, in table order.
template <const InterfaceTable& Table, class F>
constexpr void ForEachRow(F&& f)
{
    [&]<std::size_t... I>(std::index_sequence<I...>)
    {
        (f.template operator()<*Table.rows[I]>(), ...);
    }
    (std::make_index_sequence<Table.rows.size()>{});
}
