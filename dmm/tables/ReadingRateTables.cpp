/*
 * Gives the two reading rates their command words, "FAST" and "SLOW", through one converter built
 * on the first matching request.
 */
#include "dmm/tables/CommandConverters.h"
#include "dmm/tables/MemberName.h"

#include "com/interfaces/DorvexEnums.h"
#include "core/cache/EnumCommandConverter.h"

namespace {

IEnumCommandConverter* ReadingRateVariant()
{
    static CEnumCommandConverter<DorvexReadingRateEnum> converter{
        new CEnumCommand<DorvexReadingRateEnum>("", {
                                                        {DorvexReadingRateFast, {"FAST"}},
                                                        {DorvexReadingRateSlow, {"SLOW"}},
                                                    })};
    return &converter;
}

} // namespace

IEnumCommandConverter* GetReadingRateCommandConverter(const std::string& member)
{
    // The only entry is also the default, so an empty member gets it; "IDorvex.Configure", for
    // instance, gets null.
    return ConverterForMember(member, {{kMemberName<dorvex_members::IDorvex_ReadingRate>, &ReadingRateVariant}});
}
