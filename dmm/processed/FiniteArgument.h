#pragma once
// A NaN or an infinity would go to the meter as "nan" or "inf", which it cannot take: such a value is refused with
// MSG_INVALID_VALUE before anything is sent.

#include "com/interfaces/MemberRow.h"
#include "core/driver/Node.h"

#include <cmath>

template <const MemberRow& Row, std::size_t Index>
HRESULT CheckFinite(CNode& node, double value)
{
    return std::isfinite(value) ? S_OK : node.ReportInvalidValueDouble(Row.name, Row.params[Index].name, value);
}
