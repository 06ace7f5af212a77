// The driver's other own interfaces, handed out by IDorvex: the same object with one reference added, in every
// state of the driver.

#include "com/driver/Dorvex.h"

HRESULT Dorvex::IDorvex_get_System(IDorvexSystem** val)
{
    return QuerySelf(val);
}

HRESULT Dorvex::IDorvex_get_Measurement(IDorvexMeasurement** val)
{
    return QuerySelf(val);
}

HRESULT Dorvex::IDorvex_get_ProcessedMeasurement(IDorvexProcessedMeasurement** val)
{
    return QuerySelf(val);
}

HRESULT Dorvex::IDorvex_get_Temperature(IDorvexTemperature** val)
{
    return QuerySelf(val);
}
