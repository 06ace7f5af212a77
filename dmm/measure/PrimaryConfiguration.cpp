// Configure: the primary function and range through the range property of the function.

#include "com/driver/DefaultImplementation.h"

HRESULT Dorvex::IDorvex_Configure(DorvexIviDmmFunctionEnum Function, DOUBLE Range)
{
    return DefaultImplementation<dorvex_members::IDorvex_Configure>(Function, Range);
}
