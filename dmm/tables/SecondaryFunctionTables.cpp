#include "dmm/tables/CommandConverters.h"
#include "dmm/tables/MemberName.h"
#include "dmm/tables/NameConverters.h"

#include "com/interfaces/DorvexEnums.h"
#include "core/cache/EnumCommandConverter.h"
#include "core/cache/EnumNameConverter.h"

namespace {

using SecondaryFunctionConverter = CEnumCommandConverter<DorvexSecondaryFunctionEnum>;

IEnumCommandConverter* ConfigureSecondaryVariant()
{
    static SecondaryFunctionConverter converter{
        new CEnumCommand<DorvexSecondaryFunctionEnum>("", {
                                                              {DorvexSecondaryFunctionNone, {";"}},
                                                              {DorvexSecondaryFunctionDCVolts, {"VDC2"}},
                                                              {DorvexSecondaryFunctionACVolts, {"VAC2"}},
                                                              {DorvexSecondaryFunctionDCCurrent, {"IDC2"}},
                                                              {DorvexSecondaryFunctionACCurrent, {"IAC2"}},
                                                              {DorvexSecondaryFunctionFreq, {"FREQ2"}},
                                                          })};
    return &converter;
}

// No text for None: Configure2 cannot switch the secondary measurement off.
IEnumCommandConverter* Configure2Variant()
{
    static SecondaryFunctionConverter converter{
        new CEnumCommand<DorvexSecondaryFunctionEnum>("", {
                                                              {DorvexSecondaryFunctionDCVolts, {"VDC2"}},
                                                              {DorvexSecondaryFunctionACVolts, {"VAC2"}},
                                                              {DorvexSecondaryFunctionDCCurrent, {"IDC2"}},
                                                              {DorvexSecondaryFunctionACCurrent, {"IAC2"}},
                                                              {DorvexSecondaryFunctionFreq, {"FREQ2"}},
                                                          })};
    return &converter;
}

} // namespace

IEnumCommandConverter* GetSecondaryFunctionCommandConverter(const std::string& member)
{
    if (member.empty() || EqualsIgnoringCase(member, "IDorvex.ConfigureSecondary"))
        return ConfigureSecondaryVariant();
    if (EqualsIgnoringCase(member, "IDorvex.Configure2"))
        return Configure2Variant();
    return nullptr;
}

const IEnumNameConverter* GetSecondaryFunctionNameConverter()
{
    static const CEnumNameConverter<DorvexSecondaryFunctionEnum> converter{
        {DorvexSecondaryFunctionNone, "DorvexSecondaryFunctionNone"},
        {DorvexSecondaryFunctionDCVolts, "DorvexSecondaryFunctionDCVolts"},
        {DorvexSecondaryFunctionACVolts, "DorvexSecondaryFunctionACVolts"},
        {DorvexSecondaryFunctionDCCurrent, "DorvexSecondaryFunctionDCCurrent"},
        {DorvexSecondaryFunctionACCurrent, "DorvexSecondaryFunctionACCurrent"},
        {DorvexSecondaryFunctionFreq, "DorvexSecondaryFunctionFreq"},
    };
    return &converter;
}
