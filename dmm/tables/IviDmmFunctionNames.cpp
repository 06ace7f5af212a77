#include "dmm/tables/NameConverters.h"

#include "core/cache/EnumNameConverter.h"

#include <ivi/dmm_enums.h>

const IEnumNameConverter* GetIviDmmFunctionNameConverter()
{
    static const CEnumNameConverter<IviDmmFunctionEnum> converter{
        {IviDmmFunctionDCVolts, "IviDmmFunctionDCVolts"},
        {IviDmmFunctionACVolts, "IviDmmFunctionACVolts"},
        {IviDmmFunctionDCCurrent, "IviDmmFunctionDCCurrent"},
        {IviDmmFunctionACCurrent, "IviDmmFunctionACCurrent"},
        {IviDmmFunction2WireRes, "IviDmmFunction2WireRes"},
        {IviDmmFunction4WireRes, "IviDmmFunction4WireRes"},
        {IviDmmFunctionACPlusDCVolts, "IviDmmFunctionACPlusDCVolts"},
        {IviDmmFunctionACPlusDCCurrent, "IviDmmFunctionACPlusDCCurrent"},
        {IviDmmFunctionFreq, "IviDmmFunctionFreq"},
        {IviDmmFunctionPeriod, "IviDmmFunctionPeriod"},
        {IviDmmFunctionTemperature, "IviDmmFunctionTemperature"},
    };
    return &converter;
}
