// Configure: the function and a range value. The value goes through the function's range property, whose wrapper
// coerces and checks it; the value read back selects the range setting that ConfigurePrimary sends.

#include "com/driver/Dorvex.h"
#include "dmm/measure/PrimaryRanges.h"

using dorvex_measure::FindPrimaryRangeRule;
using dorvex_measure::PrimaryRangeRule;

HRESULT Dorvex::IDorvex_Configure(DorvexIviDmmFunctionEnum Function, DOUBLE Range)
{
    IDorvex& dorvex = *this;
    DorvexRangeEnum range = DorvexRangeAutoRange; // the tests and Temperature, and every auto-range value
    const PrimaryRangeRule* rule = FindPrimaryRangeRule(Function);
    if (rule != nullptr && !dorvex_ranges::SelectsAutoRange(Range)) {
        HRESULT hr = (dorvex.*rule->put)(Range);
        if (FAILED(hr))
            return hr;
        double value = 0;
        hr = (dorvex.*rule->get)(&value);
        if (FAILED(hr))
            return hr;
        range = rule->RangeFor(value);
    }

    // A function the meter refused is not recorded as selected: its failure, the status poll's included, is the
    // result, and no later command polls the status away.
    HRESULT hr = dorvex.ConfigurePrimary(Function, range);
    if (FAILED(hr))
        return hr;

    // The function command has cleared any secondary measurement on the meter.
    DorvexSecondaryFunctionEnum secondary = DorvexSecondaryFunctionNone;
    if (SUCCEEDED(dorvex.get_SecondaryFunction(&secondary)))
        dorvex.put_SecondaryFunction(DorvexSecondaryFunctionNone);
    hr = dorvex.get_SecondaryFunction(&secondary);
    if (SUCCEEDED(hr))
        hr = dorvex.put_PrimaryFunction(Function);
    if (SUCCEEDED(hr))
        hr = dorvex.put_PrimaryRange(range);
    if (SUCCEEDED(hr))
        hr = dorvex.Null(VARIANT_FALSE);
    return hr;
}
