#pragma once
// What the processed measurements know of the meter's primary function: the driver's record, read through the
// object's own IDorvex interface as a nested call (locked, traced, with its own call context). Its result is not
// passed on: a read that fails counts as 0, which no processed measurement accepts.

#include "com/driver/Dorvex.h"

inline DorvexIviDmmFunctionEnum RecordedPrimaryFunction(Dorvex& driver)
{
    DorvexIviDmmFunctionEnum function{};
    const HRESULT hr = static_cast<IDorvex&>(driver).get_PrimaryFunction(&function);
    return SUCCEEDED(hr) ? function : DorvexIviDmmFunctionEnum{};
}
