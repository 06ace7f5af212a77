// The over-range test of a reading.

#include "com/driver/DefaultImplementation.h"

HRESULT Dorvex::IDorvexMeasurement_IsOverRange(DOUBLE MeasurementValue, VARIANT_BOOL* val)
{
    return DefaultImplementation<dorvex_members::IDorvexMeasurement_IsOverRange>(MeasurementValue, val);
}
