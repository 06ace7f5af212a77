#pragma once
// What the wrapper frame needs to know of one interface member: its interface, its name, its kind with the kind's
// data, and its parameters. Rows are constant data; the frame takes a row as a template argument, so every member
// gets its own wrapper and its own method descriptor.

#include <comrt/com.h>

#include <cstddef>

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

struct SParamRow {
    const char* name;
    ParamDirection direction;
    bool traceAsInteger; // a 16-bit integer, which shares its C++ type with VARIANT_BOOL
};

struct SValueList {
    const double* values = nullptr;
    int count = 0;
};

struct SKindRow {
    MemberKind kind = MemberKind::Plain;
    const char* command = nullptr;     // command template
    const char* replyFormat = nullptr; // a query's reply format
    SValueList coercion;
    SValueList check;
    double unset = 0.0; // a simulation-cached get before any put
};

struct SMemberRow {
    const IID* iid;
    const char* interfaceName;
    const char* memberName;
    SKindRow kind;
    const SParamRow* params;
    int paramCount;

    constexpr bool ChecksInitialization() const { return kind.kind != MemberKind::PlainNoInitCheck; }
    constexpr int OutputCount() const
    {
        int count = 0;
        for (int i = 0; i < paramCount; ++i)
            count += params[i].direction == ParamDirection::Out ? 1 : 0;
        return count;
    }
};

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
    row.coercion = row.check = SValueList{list, static_cast<int>(N)};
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
    row.replyFormat = replyFormat;
    return row;
}
constexpr SKindRow SimulatedZero()
{
    return Kind(MemberKind::SimulatedZero);
}

} // namespace MemberKinds
