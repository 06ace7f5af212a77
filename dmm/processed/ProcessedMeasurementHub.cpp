// IDorvexProcessedMeasurement: the way to the four processed measurements, answered in every state of the driver.

#include "com/driver/Dorvex.h"

HRESULT Dorvex::IDorvexProcessedMeasurement_get_Watts(IDorvexProcessedMeasurementWatts** val)
{
    return QuerySelf(val);
}

HRESULT Dorvex::IDorvexProcessedMeasurement_get_VA(IDorvexProcessedMeasurementVA** val)
{
    return QuerySelf(val);
}

HRESULT Dorvex::IDorvexProcessedMeasurement_get_DB(IDorvexProcessedMeasurementDB** val)
{
    return QuerySelf(val);
}

HRESULT Dorvex::IDorvexProcessedMeasurement_get_AXplusB(IDorvexProcessedMeasurementAXplusB** val)
{
    return QuerySelf(val);
}
