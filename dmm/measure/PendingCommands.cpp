// The members that send the command their wrapper formatted, unless simulating, and record nothing.

#include "com/driver/Dorvex.h"
#include "com/driver/PendingCommand.h"

HRESULT Dorvex::IDorvex_ConfigurePrimary(DorvexIviDmmFunctionEnum, DorvexRangeEnum)
{
    return SendPendingCommand(*this);
}

HRESULT Dorvex::IDorvex_Null(VARIANT_BOOL)
{
    return SendPendingCommand(*this);
}

HRESULT Dorvex::IDorvex_ReadingRate(DorvexReadingRateEnum)
{
    return SendPendingCommand(*this);
}
