// IDorvexProcessedMeasurementAXplusB: Ax + B scales any primary measurement, so the recorded primary function is not
// consulted.

#include "com/driver/Dorvex.h"
#include "com/driver/PendingCommand.h"
#include "dmm/processed/FiniteArgument.h"

HRESULT Dorvex::IDorvexProcessedMeasurementAXplusB_ConfigureAXplusB(DOUBLE AXplusB_A, DOUBLE AXplusB_B)
{
    constexpr const MemberRow& row = dorvex_members::IDorvexProcessedMeasurementAXplusB_ConfigureAXplusB;
    HRESULT hr = CheckFinite<row, 0>(*this, AXplusB_A);
    if (SUCCEEDED(hr))
        hr = CheckFinite<row, 1>(*this, AXplusB_B);
    return FAILED(hr) ? hr : SendPendingCommand(*this);
}
