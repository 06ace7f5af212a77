// IDorvexTemperature: the way to the RTD interface, answered in every state of the driver.

#include "com/driver/Dorvex.h"

HRESULT Dorvex::IDorvexTemperature_get_RTD(IDorvexTemperatureRTD** val)
{
    return QuerySelf(val);
}
