// dB is measured on an AC voltage against one of the meter's reference impedances.

#include "com/driver/Dorvex.h"
#include "com/driver/PendingCommand.h"
#include "com/identity/DorvexErrorCodes.h"
#include "dmm/processed/RecordedPrimaryFunction.h"

#include <algorithm>

namespace {

// Ohms; only these exact values.
constexpr SHORT kReferenceImpedances[] = {50,  75,  93,  110, 124, 125,  135,  150, 250,
                                          300, 500, 600, 800, 900, 1000, 1200, 8000};

} // namespace

HRESULT Dorvex::IDorvexProcessedMeasurementDB_ConfigureDB(SHORT ReferenceImpedance)
{
    // The impedance is not examined while the meter cannot take dB at all.
    if (RecordedPrimaryFunction(*this) != DorvexIviDmmFunctionACVolts)
        return S_DORVEX_DB_MODE_REQUIRES_VOLTS_AC_AS_PRIMARY_MEASUREMENT;
    if (std::ranges::find(kReferenceImpedances, ReferenceImpedance) == std::ranges::end(kReferenceImpedances))
        return ReportInvalidValueShort("IDorvexProcessMeasurementDB_ConfigureDB", "ReferenceImpedance",
                                       ReferenceImpedance);
    return SendPendingCommand(*this);
}
