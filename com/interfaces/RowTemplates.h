#pragma once
// A member row's templates held against its parameters at compile time: the wrapper formats the command with every
// argument of the member, in order, through "...", and the reply format stores into the row's outputs. A conversion
// that takes another type than its argument passes (a %d for a DOUBLE) is undefined behaviour at run time, so the row
// fails to compile instead (MemberTables.h).

#include "com/interfaces/MemberRow.h"
#include "io/format/FormatSlots.h"

#include <array>
#include <cstddef>
#include <string_view>

// A parameter as the templates see it: what it passes, its declared type's name (an enumeration conversion names it)
// and whether the reply stores into it.
struct RowArg {
    FormatArg arg;
    std::string_view typeName;
    bool output;
};

template <class T>
consteval RowArg RowArgOf(std::string_view typeName, ParamDirection direction)
{
    const bool output = direction == ParamDirection::Out || direction == ParamDirection::InOut;
    while (output && (typeName.ends_with('*') || typeName.ends_with(' ')))
        typeName.remove_suffix(1); // the value's type
    return {FormatArgOf<T>(), typeName, output};
}

template <class... A>
consteval std::array<RowArg, sizeof...(A)> RowArgs(A... args)
{
    return {args...};
}

// 0 when the format's conversions take, in order, what the arguments pass (an enumeration conversion one of the
// enumeration it names), else the number of the first slot that does not fit, counted from 1 (a '*' takes a slot of
// its own). A format that does not cut into tokens, or takes more arguments than there are, fails too.
template <std::size_t N>
consteval std::size_t FirstMisfit(const char* format, bool reply, const std::array<RowArg, N>& args)
{
    if (format == nullptr)
        return 0;
    const FormatSlots slots = reply ? ReadFormatSlots(format) : WriteFormatSlots(format);
    if (!slots.valid)
        return 1;
    std::size_t next = 0;
    for (std::size_t i = 0; i < slots.count; ++i) {
        while (reply && next < N && !args[next].output)
            ++next;
        if (next == N)
            return i + 1;
        const RowArg& arg = args[next++];
        const FormatSlot& slot = slots.slots[i];
        if (!FormatArgFits(slot.arg, arg.arg))
            return i + 1;
        if (!slot.enumName.empty() && slot.enumName != arg.typeName &&
            !(IsVariantBoolName(slot.enumName) && arg.typeName == "VARIANT_BOOL"))
            return i + 1;
    }
    return 0;
}

// 0 when the format takes every input parameter (a sent command drops none), else the number of the first input
// parameter no conversion takes, counted from 1. The outputs are the reply's. A format that FirstMisfit refuses is
// left to it.
template <std::size_t N>
consteval std::size_t FirstUnused(const char* format, const std::array<RowArg, N>& args)
{
    if (format == nullptr)
        return 0;
    const FormatSlots slots = WriteFormatSlots(format);
    if (!slots.valid)
        return 0;
    for (std::size_t i = slots.count; i < N; ++i)
        if (!args[i].output)
            return i + 1;
    return 0;
}
