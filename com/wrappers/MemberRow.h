#pragma once
// What the wrapper frame needs to know of one interface member: its interface, its name, its kind with the kind's
// data, and its parameters. Rows are constant data; the frame takes a row as a template argument, so every member
// gets its own wrapper and its own method descriptor.

#include <comrt/com.h>

#include <cstddef>
#include <span>

enum class MemberKind {
    Plain,
    PlainNoInitCheck,
    SimulationCached,
    CacheAware,
    RangeCoerced,
    Command,
    SimulatedZero,
};

enum class ParamDirection {
    In,
    Out,
};

struct MemberParam {
    const char* name; // in messages and traces
    ParamDirection direction;
    bool traceAsInteger; // a 16-bit integer, which shares its C++ type with VARIANT_BOOL
};

struct InterfaceId {
    const char* name;
    IID iid;
};

// What a member table writes after the parameters.
struct SKindRow {
    MemberKind kind = MemberKind::Plain;
    const char* command = nullptr; // command template
    const char* reply = nullptr;   // a query's reply format
    std::span<const double> coercion;
    std::span<const double> check;
    double unset = 0.0; // a simulation-cached get before any put
};

struct MemberRow {
    const InterfaceId* owner; // the interface whose descriptor the wrapper pushes
    const char* name;         // with "get_"/"put_"
    MemberKind kind;
    std::span<const MemberParam> params;
    const char* command = nullptr;
    const char* reply = nullptr;
    std::span<const double> coercion = {};
    std::span<const double> check = {};
    double unset = 0;

    constexpr MemberRow(const InterfaceId* interface, const char* member, const SKindRow& data,
                        std::span<const MemberParam> parameters)
        : owner(interface),
          name(member),
          kind(data.kind),
          params(parameters),
          command(data.command),
          reply(data.reply),
          coercion(data.coercion),
          check(data.check),
          unset(data.unset)
    {}
};

constexpr bool ChecksInitialization(const MemberRow& row)
{
    return row.kind != MemberKind::PlainNoInitCheck;
}

constexpr int OutputCount(const MemberRow& row)
{
    int count = 0;
    for (const MemberParam& param : row.params)
        count += param.direction == ParamDirection::Out ? 1 : 0;
    return count;
}

// The kinds as the member tables write them.
namespace MemberKinds {

constexpr SKindRow Kind(MemberKind kind)
{
    SKindRow row;
    row.kind = kind;
    return row;
}
constexpr SKindRow Plain()
{
    return Kind(MemberKind::Plain);
}
constexpr SKindRow NoInitCheck()
{
    return Kind(MemberKind::PlainNoInitCheck);
}
constexpr SKindRow SimulationCached(double unset)
{
    SKindRow row = Kind(MemberKind::SimulationCached);
    row.unset = unset;
    return row;
}
constexpr SKindRow CacheAware()
{
    return Kind(MemberKind::CacheAware);
}
// One list serves as both the coercion list and the check list.
template <std::size_t N>
constexpr SKindRow RangeCoerced(const double (&list)[N])
{
    SKindRow row = Kind(MemberKind::RangeCoerced);
    row.coercion = row.check = std::span<const double>(list, N);
    return row;
}
constexpr SKindRow Command(const char* command)
{
    SKindRow row = Kind(MemberKind::Command);
    row.command = command;
    return row;
}
constexpr SKindRow Query(const char* command, const char* replyFormat)
{
    SKindRow row = Command(command);
    row.reply = replyFormat;
    return row;
}
constexpr SKindRow SimulatedZero()
{
    return Kind(MemberKind::SimulatedZero);
}

} // namespace MemberKinds
