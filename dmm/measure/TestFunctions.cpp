// The continuity and diode tests.

#include "com/driver/DefaultImplementation.h"

HRESULT Dorvex::IDorvex_Continuity()
{
    return DefaultImplementation<dorvex_members::IDorvex_Continuity>();
}

HRESULT Dorvex::IDorvex_Diode()
{
    return DefaultImplementation<dorvex_members::IDorvex_Diode>();
}
