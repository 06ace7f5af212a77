// IIviDmmMeasurement: the driver reads one value per query, so Read and IsOverRange go to its own
// IDorvexMeasurement members (the rows refuse the initiate-and-fetch model and the software trigger).

#include "com/driver/Dorvex.h"

HRESULT Dorvex::IIviDmmMeasurement_Read(LONG MaxTimeMilliseconds, DOUBLE* val)
{
    return static_cast<IDorvexMeasurement*>(this)->Read(static_cast<double>(MaxTimeMilliseconds), val);
}

HRESULT Dorvex::IIviDmmMeasurement_IsOverRange(DOUBLE MeasurementValue, VARIANT_BOOL* val)
{
    return static_cast<IDorvexMeasurement*>(this)->IsOverRange(MeasurementValue, val);
}
