// IIviDmmFrequency: outside simulation the voltage range reads as auto range (its put is refused by its row); the
// wrapper keeps it while simulating.

#include "com/driver/Dorvex.h"

namespace {

constexpr double kAutoRange = -1.0;

} // namespace

// The meter always chooses the voltage range of a frequency measurement itself.
HRESULT Dorvex::IIviDmmFrequency_get_VoltageRange(DOUBLE* val)
{
    *val = kAutoRange;
    return S_OK;
}
