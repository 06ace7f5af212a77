#pragma once
// One trace record per argument, in parameter order, from the member's parameter rows.

#include "com/wrappers/MemberRow.h"
#include "core/trace/MethodTrace.h"
#include "core/trace/TraceParameter.h"

#include <array>
#include <memory>
#include <type_traits>
#include <utility>

namespace wrapper_detail {

template <class A>
std::unique_ptr<CTraceParameter> MakeInputRecord(const MemberParam& param, A value)
{
    if constexpr (std::is_same_v<A, SAFEARRAY**>) // an array passed in by reference
        return std::make_unique<CTraceParameter>(param.name, value != nullptr ? *value : nullptr);
    else if constexpr (std::is_same_v<A, VARIANT_BOOL>)
        return param.traceAsInteger ? std::make_unique<CTraceParameter>(param.name, static_cast<LONG>(value))
                                    : std::make_unique<CTraceParameter>(param.name, value);
    else
        return std::make_unique<CTraceParameter>(param.name, value);
}

// Outputs were checked for null before the trace starts; the record follows the caller's variable.
template <class A>
std::unique_ptr<CTraceParameter> MakeOutputRecord(const MemberParam& param, A out)
{
    static_assert(std::is_pointer_v<A>, "an output parameter is a pointer");
    return std::make_unique<CTraceParameter>(param.name, out, *out);
}

} // namespace wrapper_detail

// The records, each held until the trace takes them all at once, so a failed allocation leaks nothing.
template <const MemberRow& Row, class... A, std::size_t... I>
std::array<std::unique_ptr<CTraceParameter>, sizeof...(A)> MakeTraceRecords(std::index_sequence<I...>, A... args)
{
    static_assert(sizeof...(A) == Row.params.size(), "one parameter row per argument");
    std::array<std::unique_ptr<CTraceParameter>, sizeof...(A)> records;
    (
        [&] {
            if constexpr (Row.params[I].direction == ParamDirection::Out)
                records[I] = wrapper_detail::MakeOutputRecord(Row.params[I], args);
            else
                records[I] = wrapper_detail::MakeInputRecord(Row.params[I], args);
        }(),
        ...);
    return records;
}

// The method trace of one call; it takes every record.
template <const MemberRow& Row, std::size_t N, std::size_t... I>
CMethodTrace StartMethodTrace(CTraceLog* log, HRESULT* result, std::array<std::unique_ptr<CTraceParameter>, N>& records,
                              std::index_sequence<I...>)
{
    return CMethodTrace(log, Row.owner->name, Row.name, result, {records[I].release()..., nullptr});
}
