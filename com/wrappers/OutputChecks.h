#pragma once
// The pointer checks of the frame: every output and in-out pointer in parameter order must be usable (MSG_NULL_POINTER
// names the member and the parameter); a member whose one output is a plain output then clears it to its empty value,
// so that it is cleared even when an [in] pointer, tested last, is refused.

#include "com/errors/MessageTable.h"
#include "com/wrappers/RowQueries.h"
#include "core/driver/Node.h"

#include <cstddef>
#include <utility>

template <const MemberRow& Row, ParamDirection... Tested, class... A, std::size_t... I>
HRESULT CheckPointers(CNode& node, std::index_sequence<I...>, A... args)
{
    HRESULT result = S_OK;
    (
        [&] {
            constexpr ParamDirection direction = Row.params[I].direction;
            if constexpr (((direction == Tested) || ...)) {
                if (SUCCEEDED(result) && args == nullptr)
                    result = node.ReportError(MSG_NULL_POINTER, Row.name, Row.params[I].name);
            }
        }(),
        ...);
    return result;
}

template <const MemberRow& Row, class... A, std::size_t... I>
HRESULT CheckOutputs(CNode& node, std::index_sequence<I...> indices, A... args)
{
    const HRESULT result = CheckPointers<Row, ParamDirection::Out, ParamDirection::InOut>(node, indices, args...);
    if (FAILED(result))
        return result;
    if constexpr (OutputCount(Row) == 1) {
        (
            [&] {
                if constexpr (Row.params[I].direction == ParamDirection::Out)
                    *args = {};
            }(),
            ...);
    }
    return CheckPointers<Row, ParamDirection::InRef>(node, indices, args...);
}
