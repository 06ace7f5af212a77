// IDorvexMeasurement: the primary and secondary readings and the over-range test of a reading. Each query sends its
// own text and reads the whole reply without a status poll, under the session's time-out; MaxTimeMilliseconds is
// traced and otherwise not used.

#include "com/driver/Dorvex.h"
#include "dmm/reading/ReadingReply.h"
#include "dmm/reading/ReadingValues.h"

#include <cmath>

HRESULT Dorvex::IDorvexMeasurement_Read(DOUBLE MaxTimeMilliseconds, DOUBLE* val)
{
    DorvexIviDmmFunctionEnum primary{};
    const HRESULT recorded = static_cast<IDorvex&>(*this).get_PrimaryFunction(&primary);
    if (GetSimulate()) {
        *val = kSimulatedReading;
        return recorded;
    }
    // The query's result replaces the read's.
    return QueryReading(*this, dorvex_members::IDorvexMeasurement_Read, val);
}

HRESULT Dorvex::IDorvexMeasurement_ReadSecondary(DOUBLE* val)
{
    DorvexSecondaryFunctionEnum secondary = DorvexSecondaryFunctionNone;
    static_cast<IDorvex&>(*this).get_SecondaryFunction(&secondary); // a failed read leaves None
    if (secondary == DorvexSecondaryFunctionNone) {
        *val = kOverRangeReading;
        return S_DORVEX_NO_SECONDARY_FUNCTION_SELECTED;
    }
    if (GetSimulate()) {
        *val = kSimulatedReading;
        return S_OK;
    }
    return QueryReading(*this, dorvex_members::IDorvexMeasurement_ReadSecondary, val);
}

// Any NaN stands for over range, as Read returns it. A simulated reading is never over range.
HRESULT Dorvex::IDorvexMeasurement_IsOverRange(DOUBLE MeasurementValue, VARIANT_BOOL* val)
{
    *val = !GetSimulate() && std::isnan(MeasurementValue) ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}
