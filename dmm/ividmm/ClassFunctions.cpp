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

std::string NameOf(const IEnumNameConverter* names, LONG value)
{
    std::string name;
    if (!names->ValueToName(value, name))
        name.clear();
    return name;
}

} // namespace

bool IsSharedFunction(LONG function)
{
    return std::ranges::find(kSharedFunctions, function) != kSharedFunctions.end();
}

std::string ClassFunctionName(LONG function)
{
    return NameOf(GetIviDmmFunctionNameConverter(), function);
}

std::string DriverFunctionName(LONG function)
{
    return NameOf(GetFunctionNameConverter(), function);
}
