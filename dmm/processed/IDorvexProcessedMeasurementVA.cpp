// IDorvexProcessedMeasurementVA: volt-amperes are computed from a voltage, so the meter takes them only on DC or AC
// volts. On any other recorded primary function ConfigureVA answers with a bare warning and sends nothing.

#include "com/driver/Dorvex.h"
#include "com/driver/PendingCommand.h"
#include "com/identity/DorvexErrorCodes.h"
#include "dmm/processed/PowerMeasurement.h"

HRESULT Dorvex::IDorvexProcessedMeasurementVA_ConfigureVA()
{
    if (!IsVoltsPrimary(*this))
        return S_DORVEX_DB_MODE_REQUIRES_VOLTS_AC_OR_VOLTS_DC_AS_PRIMARY_MEASUREMENT;
    return SendPendingCommand(*this);
}

HRESULT Dorvex::IDorvexProcessedMeasurementVA_MeasureVA(DOUBLE* val)
{
    return MeasurePower(*this, dorvex_members::IDorvexProcessedMeasurementVA_MeasureVA, val);
}
