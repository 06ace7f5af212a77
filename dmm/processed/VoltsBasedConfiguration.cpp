// Watts and volt-amperes are computed from a voltage: the meter takes them only on DC or AC volts. On any other
// recorded primary function the member answers with a bare warning and sends nothing.

#include "com/driver/Dorvex.h"
#include "com/driver/PendingCommand.h"
#include "com/identity/DorvexErrorCodes.h"
#include "dmm/processed/FiniteArgument.h"
#include "dmm/processed/RecordedPrimaryFunction.h"

namespace {

bool IsVoltsPrimary(Dorvex& driver)
{
    const DorvexIviDmmFunctionEnum function = RecordedPrimaryFunction(driver);
    return function == DorvexIviDmmFunctionDCVolts || function == DorvexIviDmmFunctionACVolts;
}

} // namespace

HRESULT Dorvex::IDorvexProcessedMeasurementVA_ConfigureVA()
{
    if (!IsVoltsPrimary(*this))
        return S_DORVEX_DB_MODE_REQUIRES_VOLTS_AC_OR_VOLTS_DC_AS_PRIMARY_MEASUREMENT;
    return SendPendingCommand(*this);
}

HRESULT Dorvex::IDorvexProcessedMeasurementWatts_ConfigureWatts(DOUBLE ReferenceImpedance)
{
    if (!IsVoltsPrimary(*this))
        return S_DORVEX_DB_MODE_REQUIRES_VOLTS_AC_OR_VOLTS_DC_AS_PRIMARY_MEASUREMENT;
    const HRESULT finite =
        CheckFinite<dorvex_members::IDorvexProcessedMeasurementWatts_ConfigureWatts, 0>(*this, ReferenceImpedance);
    return FAILED(finite) ? finite : SendPendingCommand(*this);
}
