#pragma once
// The pointer checks of the frame: every output and in-out pointer in parameter order, then every [in] pointer,
// must be usable (message 22 names the member and the parameter); a member whose one output is a plain output then
// clears it to its empty value.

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
    HRESULT result = CheckPointers<Row, ParamDirection::Out, ParamDirection::InOut>(node, indices, args...);
    if (SUCCEEDED(result))
        result = CheckPointers<Row, ParamDirection::InRef>(node, indices, args...);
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
    return S_OK;
}
