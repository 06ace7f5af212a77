// IIviDmmMeasurement: the driver reads one value per query, so Read and IsOverRange go to its own
// IDorvexMeasurement members and the initiate-and-fetch model and the software trigger are refused.

#include "com/driver/Dorvex.h"
#include "dmm/ividmm/ClassRefusals.h"

// Each refusal names the driver operation that refuses.
#define DORVEX_REFUSED_MEASUREMENT(member, ...)                                 \
    HRESULT Dorvex::IIviDmmMeasurement_##member(__VA_ARGS__)                    \
    {                                                                           \
        return RefuseClassMethod(*this, "Dorvex::IIviDmmMeasurement_" #member); \
    }

DORVEX_REFUSED_MEASUREMENT(Initiate)
DORVEX_REFUSED_MEASUREMENT(Abort)
DORVEX_REFUSED_MEASUREMENT(Fetch, LONG, DOUBLE*)
DORVEX_REFUSED_MEASUREMENT(FetchMultiPoint, LONG, SAFEARRAY**)
DORVEX_REFUSED_MEASUREMENT(ReadMultiPoint, LONG, SAFEARRAY**)
DORVEX_REFUSED_MEASUREMENT(SendSoftwareTrigger)

#undef DORVEX_REFUSED_MEASUREMENT

HRESULT Dorvex::IIviDmmMeasurement_Read(LONG MaxTimeMilliseconds, DOUBLE* val)
{
    return static_cast<IDorvexMeasurement*>(this)->Read(static_cast<double>(MaxTimeMilliseconds), val);
}

HRESULT Dorvex::IIviDmmMeasurement_IsOverRange(DOUBLE MeasurementValue, VARIANT_BOOL* val)
{
    return static_cast<IDorvexMeasurement*>(this)->IsOverRange(MeasurementValue, val);
}
