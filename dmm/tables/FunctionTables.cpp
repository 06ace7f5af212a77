#include "dmm/tables/CommandConverters.h"
#include "dmm/tables/MemberName.h"
#include "dmm/tables/NameConverters.h"

#include "com/interfaces/DorvexEnums.h"
#include "core/cache/EnumCommandConverter.h"
#include "core/cache/EnumNameConverter.h"

namespace {

using FunctionConverter = CEnumCommandConverter<DorvexIviDmmFunctionEnum>;

CEnumCommand<DorvexIviDmmFunctionEnum>* NewFunctionTable()
{
    return new CEnumCommand<DorvexIviDmmFunctionEnum>("", {
                                                              {DorvexIviDmmFunctionDCVolts, {"VDC"}},
                                                              {DorvexIviDmmFunctionACVolts, {"VAC"}},
                                                              {DorvexIviDmmFunction2WireRes, {"2WOHMS"}},
                                                              {DorvexIviDmmFunction4WireRes, {"4WOHMS"}},
                                                              {DorvexIviDmmFunctionDCCurrent, {"IDC"}},
                                                              {DorvexIviDmmFunctionACCurrent, {"IAC"}},
                                                              {DorvexIviDmmFunctionACPlusDCVolts, {"VACDC"}},
                                                              {DorvexIviDmmFunctionACPlusDCCurrent, {"IACDC"}},
                                                              {DorvexIviDmmFunctionFreq, {"FREQ"}},
                                                              {DorvexIviDmmFunctionCapacitance, {"CAP"}},
                                                              {DorvexIviDmmFunctionContinuity, {"CONT"}},
                                                              {DorvexIviDmmFunctionDiode, {"DIODE"}},
                                                              {DorvexIviDmmFunctionTemperature, {"TEMP"}},
                                                          });
}

// The two members share the texts but each has a converter of its own.
IEnumCommandConverter* ConfigureVariant()
{
    static FunctionConverter converter{NewFunctionTable()};
    return &converter;
}

IEnumCommandConverter* ConfigurePrimaryVariant()
{
    static FunctionConverter converter{NewFunctionTable()};
    return &converter;
}

} // namespace

IEnumCommandConverter* GetFunctionCommandConverter(const std::string& member)
{
    return ConverterForMember(member,
                              {{kMemberName<dorvex_members::IDorvex_Configure>, &ConfigureVariant},
                               {kMemberName<dorvex_members::IDorvex_ConfigurePrimary>, &ConfigurePrimaryVariant}});
}

const IEnumNameConverter* GetFunctionNameConverter()
{
    static const CEnumNameConverter<DorvexIviDmmFunctionEnum> converter{
        {DorvexIviDmmFunctionDCVolts, "DorvexIviDmmFunctionDCVolts"},
        {DorvexIviDmmFunctionACVolts, "DorvexIviDmmFunctionACVolts"},
        {DorvexIviDmmFunction2WireRes, "DorvexIviDmmFunction2WireRes"},
        {DorvexIviDmmFunction4WireRes, "DorvexIviDmmFunction4WireRes"},
        {DorvexIviDmmFunctionDCCurrent, "DorvexIviDmmFunctionDCCurrent"},
        {DorvexIviDmmFunctionACCurrent, "DorvexIviDmmFunctionACCurrent"},
        {DorvexIviDmmFunctionACPlusDCVolts, "DorvexIviDmmFunctionACPlusDCVolts"},
        {DorvexIviDmmFunctionACPlusDCCurrent, "DorvexIviDmmFunctionACPlusDCCurrent"},
        {DorvexIviDmmFunctionFreq, "DorvexIviDmmFunctionFreq"},
        {DorvexIviDmmFunctionCapacitance, "DorvexIviDmmFunctionCapacitance"},
        {DorvexIviDmmFunctionContinuity, "DorvexIviDmmFunctionContinuity"},
        {DorvexIviDmmFunctionDiode, "DorvexIviDmmFunctionDiode"},
        {DorvexIviDmmFunctionTemperature, "DorvexIviDmmFunctionTemperature"},
    };
    return &converter;
}
