#pragma once
// The output checks of the frame: every [out] pointer in parameter order must be usable (message 22 names the
// member and the parameter); a member with exactly one output then clears it to its empty value.

#include "com/wrappers/MemberRow.h"
#include "core/driver/Node.h"
#include "com/errors/MessageTable.h"

#include <cstddef>
#include <utility>

template <const MemberRow& Row, class... A, std::size_t... I>
HRESULT CheckOutputs(CNode& node, std::index_sequence<I...>, A... args)
{
    HRESULT result = S_OK;
    (
        [&] {
            if constexpr (Row.params[I].direction == ParamDirection::Out) {
                if (SUCCEEDED(result) && args == nullptr)
                    result = node.ReportError(MSG_NULL_POINTER, Row.name, Row.params[I].name);
            }
        }(),
        ...);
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
