#include "dmm/ividmm/ClassFunctions.h"

#include "dmm/tables/NameConverters.h"

#include <ivi/dmm_enums.h>

#include <algorithm>
#include <array>

namespace {

constexpr std::array<LONG, 9> kSharedFunctions = {
    IviDmmFunctionDCVolts,   IviDmmFunctionACVolts,       IviDmmFunctionDCCurrent,
    IviDmmFunctionACCurrent, IviDmmFunction2WireRes,      IviDmmFunction4WireRes,
    IviDmmFunctionFreq,      IviDmmFunctionACPlusDCVolts, IviDmmFunctionACPlusDCCurrent,
};

} // namespace

bool IsSharedFunction(LONG function)
{
    return std::ranges::find(kSharedFunctions, function) != kSharedFunctions.end();
}

std::string ClassFunctionName(LONG function)
{
    return EnumValueText(*GetIviDmmFunctionNameConverter(), function);
}

std::string DriverFunctionName(LONG function)
{
    return EnumValueText(*GetFunctionNameConverter(), function);
}
