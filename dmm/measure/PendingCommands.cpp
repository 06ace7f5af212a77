// The members that send the command their wrapper formatted, unless simulating, and record nothing.

#include "com/driver/Dorvex.h"
#include "dmm/measure/PendingCommand.h"

using dorvex_measure::SendPendingCommandUnlessSimulating;

HRESULT Dorvex::IDorvex_ConfigurePrimary(DorvexIviDmmFunctionEnum, DorvexRangeEnum)
{
    return SendPendingCommandUnlessSimulating(*this);
}

HRESULT Dorvex::IDorvex_Null(VARIANT_BOOL)
{
    return SendPendingCommandUnlessSimulating(*this);
}

HRESULT Dorvex::IDorvex_ReadingRate(DorvexReadingRateEnum)
{
    return SendPendingCommandUnlessSimulating(*this);
}
