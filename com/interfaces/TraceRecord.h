// The trace record of one argument, made as its row's parameter says: the name (or the trace's own name), the
// direction, and the type, which alone tells a 16-bit integer from a VARIANT_BOOL. Outputs and in-out pointers are
// traced as outputs; an [in] pointer (InRef) as the value it points to. Pointers are tested before the trace starts.
#pragma once

#include "com/interfaces/MemberRow.h"
#include "core/trace/TraceParameter.h"

#include <type_traits>

template <class Arg>
CTraceParameter TraceRecordOf(const MemberParam& param, Arg arg)
{
    const char* name = param.traceName != nullptr ? param.traceName : param.name;
    if constexpr (std::is_same_v<Arg, SHORT>) {
        return CTraceParameter(name, param.trace, arg);
    } else if constexpr (std::is_same_v<Arg, SHORT*>) {
        return CTraceParameter(name, param.trace, arg, *arg);
    } else if constexpr (std::is_pointer_v<Arg> && !std::is_same_v<Arg, BSTR> && !std::is_same_v<Arg, SAFEARRAY*>) {
        if constexpr (std::is_constructible_v<CTraceParameter, const char*, std::remove_pointer_t<Arg>>) {
            if (param.direction == ParamDirection::InRef) // only a value is passed in by reference
                return CTraceParameter(name, *arg);
        }
        return CTraceParameter(name, arg, *arg);
    } else {
        return CTraceParameter(name, arg);
    }
}
