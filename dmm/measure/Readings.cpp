// The primary and secondary readings.

#include "com/driver/DefaultImplementation.h"

HRESULT Dorvex::IDorvexMeasurement_Read(DOUBLE MaxTimeMilliseconds, DOUBLE* val)
{
    return DefaultImplementation<dorvex_members::IDorvexMeasurement_Read>(MaxTimeMilliseconds, val);
}

HRESULT Dorvex::IDorvexMeasurement_ReadSecondary(DOUBLE* val)
{
    return DefaultImplementation<dorvex_members::IDorvexMeasurement_ReadSecondary>(val);
}
