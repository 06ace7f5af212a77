/*
 * Translates measurement functions in two independent ways: to the instrument's command words, and
 * to their enumeration names. A command lookup goes through ConverterForMember, which matches the
 * member and calls that variant's getter, so a variant's table is built only when first asked for.
 * The name lookup needs no member and shares no state with the command tables.
 */
#include "dmm/tables/CommandConverters.h"
#include "dmm/tables/MemberName.h"
#include "dmm/tables/NameConverters.h"

#include "com/interfaces/DorvexEnums.h"
#include "core/cache/EnumCommandConverter.h"
#include "core/cache/EnumNameConverter.h"

namespace {

using FunctionConverter = CEnumCommandConverter<DorvexIviDmmFunctionEnum>;

// Allocates a new table on each call, so the two variants never hold the same one. The words are
// all distinct, so a reply such as "VACDC" stands for one function only.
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
    // Initialised once: threads that arrive together wait for the first, so this variant calls
    // NewFunctionTable a single time.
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
    // Configure must stay first, because an empty member takes the first entry. Whole names are
    // compared: "idorvex.configureprimary" finds the second entry, while "IDorvex.Configure2"
    // finds neither and gives null.
    return ConverterForMember(member,
                              {{kMemberName<dorvex_members::IDorvex_Configure>, &ConfigureVariant},
                               {kMemberName<dorvex_members::IDorvex_ConfigurePrimary>, &ConfigurePrimaryVariant}});
}

const IEnumNameConverter* GetFunctionNameConverter()
{
    // Static, so the address returned stays valid after the call.
    static const auto converter =
        DORVEX_LISTED_NAME_CONVERTER(DorvexIviDmmFunctionEnum, DORVEX_ENUM_DorvexIviDmmFunctionEnum);
    return &converter;
}
