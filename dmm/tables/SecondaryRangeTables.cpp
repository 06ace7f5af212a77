/*
 * Translates the secondary current ranges to command words for the one member that sets them, and
 * to enumeration names for reports. The two converters are separate statics, each built on its own
 * first use.
 */
#include "dmm/tables/CommandConverters.h"
#include "dmm/tables/MemberName.h"
#include "dmm/tables/NameConverters.h"

#include "com/interfaces/DorvexEnums.h"
#include "core/cache/EnumCommandConverter.h"
#include "core/cache/EnumNameConverter.h"

namespace {

IEnumCommandConverter* ConfigureSecondaryRangeVariant()
{
    // AutoRange has ";" in place of a range word. The others spell milliamps in capitals, so
    // DorvexSecondaryRange10mA is sent as "10MA".
    static CEnumCommandConverter<DorvexSecondaryRangeEnum> converter{
        new CEnumCommand<DorvexSecondaryRangeEnum>("", {
                                                           {DorvexSecondaryRangeAutoRange, {";"}},
                                                           {DorvexSecondaryRange10mA, {"10MA"}},
                                                           {DorvexSecondaryRange100mA, {"100MA"}},
                                                           {DorvexSecondaryRange1000mA, {"1000MA"}},
                                                           {DorvexSecondaryRange10A, {"10A"}},
                                                       })};
    return &converter;
}

} // namespace

IEnumCommandConverter* GetSecondaryRangeCommandConverter(const std::string& member)
{
    // With a single entry, an empty member gets this table as well; any other unmatched member
    // gets null.
    return ConverterForMember(member,
                              {{kMemberName<dorvex_members::IDorvex_ConfigureSecondary>, &ConfigureSecondaryRangeVariant}});
}

const IEnumNameConverter* GetSecondaryRangeNameConverter()
{
    static const auto converter =
        DORVEX_LISTED_NAME_CONVERTER(DorvexSecondaryRangeEnum, DORVEX_ENUM_DorvexSecondaryRangeEnum);
    return &converter;
}
