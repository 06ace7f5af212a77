// Taking the meter out of a processed measurement: "CANCEL" for watts, volt-amperes and Ax + B, "DBOFF" for dB, as
// the wrappers formatted them. The driver keeps no record of the mode, so there is nothing else to undo.

#include "com/driver/Dorvex.h"
#include "com/driver/PendingCommand.h"

HRESULT Dorvex::IDorvexProcessedMeasurementVA_CancelVA()
{
    return SendPendingCommand(*this);
}

HRESULT Dorvex::IDorvexProcessedMeasurementWatts_CancelWatts()
{
    return SendPendingCommand(*this);
}

HRESULT Dorvex::IDorvexProcessedMeasurementDB_CancelDB()
{
    return SendPendingCommand(*this);
}

HRESULT Dorvex::IDorvexProcessedMeasurementAXplusB_CancelAXplusB()
{
    return SendPendingCommand(*this);
}
