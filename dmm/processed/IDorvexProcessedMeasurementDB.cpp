// IDorvexProcessedMeasurementDB: dB is measured on an AC voltage against one of the meter's reference impedances.

#include "com/driver/Dorvex.h"
#include "com/driver/PendingCommand.h"
#include "com/identity/DorvexErrorCodes.h"
#include "dmm/processed/DbReferenceImpedances.h"
#include "dmm/processed/RecordedPrimaryFunction.h"

#include <algorithm>

HRESULT Dorvex::IDorvexProcessedMeasurementDB_ConfigureDB(SHORT ReferenceImpedance)
{
    // The impedance is not examined while the meter cannot take dB at all.
    if (RecordedPrimaryFunction(*this) != DorvexIviDmmFunctionACVolts)
        return S_DORVEX_DB_MODE_REQUIRES_VOLTS_AC_AS_PRIMARY_MEASUREMENT;
    if (std::ranges::find(kDbReferenceImpedances, ReferenceImpedance) == std::ranges::end(kDbReferenceImpedances))
        return ReportInvalidValueShort("IDorvexProcessMeasurementDB_ConfigureDB", "ReferenceImpedance",
                                       ReferenceImpedance);
    return SendPendingCommand(*this);
}
