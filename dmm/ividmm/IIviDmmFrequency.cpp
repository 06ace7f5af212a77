// IIviDmmFrequency: outside simulation the voltage range reads as auto range (its put is refused by its row); the
// wrapper keeps it while simulating.

#include "com/driver/Dorvex.h"
#include "com/interfaces/DorvexRanges.h"

// The meter always chooses the voltage range of a frequency measurement itself.
HRESULT Dorvex::IIviDmmFrequency_get_VoltageRange(DOUBLE* val)
{
    *val = dorvex_ranges::kAutoRangeOn;
    return S_OK;
}
