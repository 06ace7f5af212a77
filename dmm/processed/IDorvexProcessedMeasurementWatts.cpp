// IDorvexProcessedMeasurementWatts: watts are computed from a voltage, so the meter takes them only on DC or AC volts.
// On any other recorded primary function ConfigureWatts answers with a bare warning and sends nothing.

#include "com/driver/Dorvex.h"
#include "com/driver/PendingCommand.h"
#include "com/identity/DorvexErrorCodes.h"
#include "dmm/processed/FiniteArgument.h"
#include "dmm/processed/PowerMeasurement.h"

HRESULT Dorvex::IDorvexProcessedMeasurementWatts_ConfigureWatts(DOUBLE ReferenceImpedance)
{
    if (!IsVoltsPrimary(*this))
        return S_DORVEX_DB_MODE_REQUIRES_VOLTS_AC_OR_VOLTS_DC_AS_PRIMARY_MEASUREMENT;
    const HRESULT finite =
        CheckFinite<dorvex_members::IDorvexProcessedMeasurementWatts_ConfigureWatts, 0>(*this, ReferenceImpedance);
    return FAILED(finite) ? finite : SendPendingCommand(*this);
}

HRESULT Dorvex::IDorvexProcessedMeasurementWatts_MeasureWatts(DOUBLE* val)
{
    return MeasurePower(*this, dorvex_members::IDorvexProcessedMeasurementWatts_MeasureWatts, val);
}
