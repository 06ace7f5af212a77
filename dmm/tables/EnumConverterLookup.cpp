#include "dmm/tables/CommandConverters.h"
#include "dmm/tables/MemberName.h"

#include <string_view>

namespace {

using ConverterGetter = IEnumCommandConverter* (*)(const std::string& member);

struct DriverEnumeration {
    std::string_view shortName;
    ConverterGetter getter;
};

// The function enumeration's short name is "IviDmmFunction", so the IviDmm class's own spellings
// "IviDmmFunction" and "IviDmmFunctionEnum" reach the driver's table. No other name has a converter,
// the class and VISA-COM enumerations included.
constexpr DriverEnumeration kEnumerations[] = {
    {"IviDmmFunction", &GetFunctionCommandConverter},
    {"Range", &GetRangeCommandConverter},
    {"ReadingRate", &GetReadingRateCommandConverter},
    {"SecondaryFunction", &GetSecondaryFunctionCommandConverter},
    {"SecondaryRange", &GetSecondaryRangeCommandConverter},
    {"RTDSensorType", &GetRTDSensorTypeCommandConverter},
    {"TemperatureUnits", &GetTemperatureUnitsCommandConverter},
};

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && EqualsIgnoringCase(text.substr(0, prefix.size()), prefix);
}

bool EndsWithIgnoringCase(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() && EqualsIgnoringCase(text.substr(text.size() - suffix.size()), suffix);
}

// "Range", "RangeEnum", "DorvexRange" or "DorvexRangeEnum", in any case.
bool IsSpellingOf(std::string_view name, std::string_view shortName)
{
    constexpr std::string_view prefix = "Dorvex";
    constexpr std::string_view suffix = "Enum";
    if (StartsWithIgnoringCase(name, prefix))
        name.remove_prefix(prefix.size());
    if (EndsWithIgnoringCase(name, suffix))
        name.remove_suffix(suffix.size());
    return EqualsIgnoringCase(name, shortName);
}

} // namespace

IEnumCommandConverter* DorvexGetEnumCommandConverter(const std::string& enumName, const std::string& member)
{
    if (EqualsIgnoringCase(enumName, "VARIANT_BOOL"))
        return GetBoolCommandConverter(member);
    for (const DriverEnumeration& enumeration : kEnumerations) {
        if (IsSpellingOf(enumName, enumeration.shortName))
            return enumeration.getter(member);
    }
    return nullptr;
}
