// The members that send the command their wrapper formatted, unless simulating.

#include "com/driver/DefaultImplementation.h"

HRESULT Dorvex::IDorvex_ConfigurePrimary(DorvexIviDmmFunctionEnum Function, DorvexRangeEnum Range)
{
    return DefaultImplementation<dorvex_members::IDorvex_ConfigurePrimary>(Function, Range);
}

HRESULT Dorvex::IDorvex_Null(VARIANT_BOOL Enable)
{
    return DefaultImplementation<dorvex_members::IDorvex_Null>(Enable);
}

HRESULT Dorvex::IDorvex_ReadingRate(DorvexReadingRateEnum Parameter)
{
    return DefaultImplementation<dorvex_members::IDorvex_ReadingRate>(Parameter);
}
