#pragma once
// The trace of one call, started over the call's records: one per argument, in parameter order, made as the row's
// parameter says and held by value in the frame until the trace has ended.

#include "com/interfaces/TraceRecord.h"
#include "core/trace/MethodTrace.h"

#include <array>
#include <utility>

template <const MemberRow& Row, class... A, std::size_t... I>
std::array<CTraceParameter, sizeof...(A)> MakeTraceRecords(std::index_sequence<I...>, A... args)
{
    static_assert(sizeof...(A) == Row.params.size(), "one parameter row per argument");
    return {TraceRecordOf(Row.params[I], args)...};
}
