// IDorvexSystem.SerialNumber: what the identity query of the last real initialisation recorded, also while
// simulating (then nothing new is recorded).

#include "com/driver/Dorvex.h"

HRESULT Dorvex::IDorvexSystem_get_SerialNumber(BSTR* val)
{
    // Never a null string, even when no serial number was ever recorded.
    *val = SysAllocStringFromNarrow(GetSerialNumber());
    return *val != nullptr ? S_OK : E_OUTOFMEMORY;
}
