// The secondary measurement.

#include "com/driver/DefaultImplementation.h"

// Takes the range as an enumerated setting, where Configure2 takes a number.
HRESULT Dorvex::IDorvex_ConfigureSecondary(DorvexSecondaryFunctionEnum Function, DorvexSecondaryRangeEnum Range)
{
    return DefaultImplementation<dorvex_members::IDorvex_ConfigureSecondary>(Function, Range);
}

HRESULT Dorvex::IDorvex_Configure2(DorvexSecondaryFunctionEnum Function, DOUBLE Range)
{
    // The template argument must name this member's own row, not ConfigureSecondary's.
    return DefaultImplementation<dorvex_members::IDorvex_Configure2>(Function, Range);
}
