// The over-range test of a reading: any NaN stands for over range, as Read returns it. A simulated reading is never
// over range.

#include "com/driver/Dorvex.h"

#include <cmath>

HRESULT Dorvex::IDorvexMeasurement_IsOverRange(DOUBLE MeasurementValue, VARIANT_BOOL* val)
{
    *val = !GetSimulate() && std::isnan(MeasurementValue) ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}
