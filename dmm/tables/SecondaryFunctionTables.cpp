/*
 * Derives the command words of the secondary functions from one list, kTexts, which feeds both
 * command tables and the plain header lookup. The two tables differ only in whether None has a
 * text, and the member in progress decides which is used. Enumeration names for reports come from
 * a separate converter that does not read the list.
 */
#include "dmm/tables/CommandConverters.h"
#include "dmm/tables/MemberName.h"
#include "dmm/tables/NameConverters.h"

#include "com/interfaces/DorvexEnums.h"
#include "core/cache/EnumCommandConverter.h"
#include "core/cache/EnumNameConverter.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace {

using SecondaryFunctionConverter = CEnumCommandConverter<DorvexSecondaryFunctionEnum>;

struct SecondaryFunctionText {
    DorvexSecondaryFunctionEnum function;
    // Points at a string literal, so SecondaryFunctionHeader can hand it out without a copy or a
    // lifetime limit.
    const char* text;
};

// The secondary functions' headers; None ends the command after nothing.
constexpr SecondaryFunctionText kTexts[] = {
    {DorvexSecondaryFunctionNone, ";"},         {DorvexSecondaryFunctionDCVolts, "VDC2"},
    {DorvexSecondaryFunctionACVolts, "VAC2"},   {DorvexSecondaryFunctionDCCurrent, "IDC2"},
    {DorvexSecondaryFunctionACCurrent, "IAC2"}, {DorvexSecondaryFunctionFreq, "FREQ2"},
};

CEnumCommand<DorvexSecondaryFunctionEnum>* NewTable(bool withNone)
{
    std::vector<CEnumCommandEntry<DorvexSecondaryFunctionEnum>> entries;
    // Keeps the list's order. With withNone false the None row is skipped, leaving five of the six
    // entries.
    for (const SecondaryFunctionText& entry : kTexts)
        if (withNone || entry.function != DorvexSecondaryFunctionNone)
            entries.emplace_back(entry.function, std::initializer_list<std::string>{entry.text});
    return new CEnumCommand<DorvexSecondaryFunctionEnum>("", entries);
}

IEnumCommandConverter* ConfigureSecondaryVariant()
{
    static SecondaryFunctionConverter converter{NewTable(true)};
    return &converter;
}

// No text for None: Configure2 cannot switch the secondary measurement off.
IEnumCommandConverter* Configure2Variant()
{
    static SecondaryFunctionConverter converter{NewTable(false)};
    return &converter;
}

} // namespace

IEnumCommandConverter* GetSecondaryFunctionCommandConverter(const std::string& member)
{
    // The first entry serves the empty member too, so the default table is the one that accepts
    // None.
    return ConverterForMember(member,
                              {{kMemberName<dorvex_members::IDorvex_ConfigureSecondary>, &ConfigureSecondaryVariant},
                               {kMemberName<dorvex_members::IDorvex_Configure2>, &Configure2Variant}});
}

const char* SecondaryFunctionHeader(DorvexSecondaryFunctionEnum function)
{
    // None has a row but is excluded here: DCCurrent gives "IDC2", while None, like a value
    // without a row, falls through to null instead of giving ";".
    for (const SecondaryFunctionText& entry : kTexts)
        if (entry.function == function && function != DorvexSecondaryFunctionNone)
            return entry.text;
    return nullptr;
}

const IEnumNameConverter* GetSecondaryFunctionNameConverter()
{
    static const auto converter =
        DORVEX_LISTED_NAME_CONVERTER(DorvexSecondaryFunctionEnum, DORVEX_ENUM_DorvexSecondaryFunctionEnum);
    return &converter;
}
