/*
 * Gates the power modes on the recorded primary function and reads power values; MeasurePower does
 * not call the gate itself, so a caller that needs volts asks IsVoltsPrimary first.
 */
#include "dmm/processed/PowerMeasurement.h"

#include "dmm/processed/RecordedPrimaryFunction.h"
#include "dmm/reading/ReadingReply.h"
#include "dmm/reading/ReadingValues.h"

bool IsVoltsPrimary(Dorvex& driver)
{
    const DorvexIviDmmFunctionEnum function = RecordedPrimaryFunction(driver);
    return function == DorvexIviDmmFunctionDCVolts || function == DorvexIviDmmFunctionACVolts;
}

HRESULT MeasurePower(Dorvex& driver, const MemberRow& row, DOUBLE* val)
{
    if (driver.GetSimulate()) {
        *val = kSimulatedReading;
        return S_OK;
    }
    return QueryReading(driver, row, val);
}
