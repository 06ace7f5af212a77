// The power readings of watts and volt-amperes: one query each, its reply read by the reading members' one rule. A
// reply that holds no number is reported with the query and the reply.

#include "com/driver/Dorvex.h"
#include "com/driver/ReadingReply.h"
#include "com/driver/ReadingValues.h"

namespace {

HRESULT MeasurePower(Dorvex& driver, const MemberRow& row, DOUBLE* val)
{
    if (driver.GetSimulate()) {
        *val = kSimulatedReading;
        return S_OK;
    }
    return QueryReading(driver, row, kPowerRefusal, val);
}

} // namespace

HRESULT Dorvex::IDorvexProcessedMeasurementVA_MeasureVA(DOUBLE* val)
{
    return MeasurePower(*this, dorvex_members::IDorvexProcessedMeasurementVA_MeasureVA, val);
}

HRESULT Dorvex::IDorvexProcessedMeasurementWatts_MeasureWatts(DOUBLE* val)
{
    return MeasurePower(*this, dorvex_members::IDorvexProcessedMeasurementWatts_MeasureWatts, val);
}
