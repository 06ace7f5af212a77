#include "dmm/tables/CommandConverters.h"
#include "dmm/tables/MemberName.h"

#include "com/interfaces/DorvexRanges.h"
#include "core/cache/EnumCommandConverter.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace {

// The texts of the range table, entered in its order: a text shared by several ranges reads back as the last of
// them ("10V" as 10 V AC+DC).
IEnumCommandConverter* ConfigurePrimaryRangeVariant()
{
    static CEnumCommandConverter<DorvexRangeEnum> converter{[] {
        std::vector<CEnumCommandEntry<DorvexRangeEnum>> entries;
        for (const dorvex_ranges::RangeRow& row : dorvex_ranges::kRangeRows)
            entries.emplace_back(row.setting, std::initializer_list<std::string>{row.command});
        return new CEnumCommand<DorvexRangeEnum>("", entries);
    }()};
    return &converter;
}

} // namespace

IEnumCommandConverter* GetRangeCommandConverter(const std::string& member)
{
    return ConverterForMember(member,
                              {{kMemberName<dorvex_members::IDorvex_ConfigurePrimary>, &ConfigurePrimaryRangeVariant}});
}
