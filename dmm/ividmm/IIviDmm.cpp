// IIviDmm: the class function and range mapped onto the driver's own primary function and range. Every step that
// touches the driver's state is a call through the object's own IDorvex interface, so it is locked, checked and
// traced like a client's call. Resolution has no counterpart on the instrument (its row leaves it unimplemented).

#include "com/driver/Dorvex.h"
#include "dmm/ividmm/ClassFunctions.h"
#include "dmm/ividmm/RangeValues.h"

#include <string>

namespace {

constexpr const char* kNotInClass = " not supported by IVI class.";

} // namespace

HRESULT Dorvex::IIviDmm_Configure(IviDmmFunctionEnum Function, DOUBLE Range, DOUBLE Resolution)
{
    const HRESULT functionSet = static_cast<IIviDmm*>(this)->put_Function(Function);
    if (!IsSharedFunction(Function))
        return functionSet;
    // The driver's Configure records the function again and sends the command; its result is the one that counts.
    return static_cast<IDorvex*>(this)->Configure(static_cast<DorvexIviDmmFunctionEnum>(Function), Range);
}

HRESULT Dorvex::IIviDmm_put_Function(IviDmmFunctionEnum val)
{
    if (IsSharedFunction(val))
        return static_cast<IDorvex*>(this)->put_PrimaryFunction(static_cast<DorvexIviDmmFunctionEnum>(val));
    return GetErrorReporter()->ReportInvalidStringValueInCurrentMethod("val", ClassFunctionName(val), std::string());
}

HRESULT Dorvex::IIviDmm_get_Function(IviDmmFunctionEnum* val)
{
    DorvexIviDmmFunctionEnum function{};
    const HRESULT hr = static_cast<IDorvex*>(this)->get_PrimaryFunction(&function);
    if (FAILED(hr))
        return hr;
    if (!IsSharedFunction(function))
        return GetErrorReporter()->ReportInvalidStringValueInCurrentMethod(
            "val", DriverFunctionName(function) + kNotInClass, std::string());
    *val = static_cast<IviDmmFunctionEnum>(function);
    return hr;
}

HRESULT Dorvex::IIviDmm_get_Range(DOUBLE* val)
{
    DorvexRangeEnum range{};
    const HRESULT hr = static_cast<IDorvex*>(this)->get_PrimaryRange(&range);
    if (FAILED(hr))
        return hr;
    *val = RangeUpperEnd(range).value_or(0.0);
    return S_OK;
}

// The function read and the configuration run inside this call: a failed read names "put_Range".
HRESULT Dorvex::IIviDmm_put_Range(DOUBLE val)
{
    IviDmmFunctionEnum function{};
    const HRESULT hr = IIviDmm_get_Function(&function);
    if (FAILED(hr))
        return hr;
    return IIviDmm_Configure(function, val, 0.0);
}
