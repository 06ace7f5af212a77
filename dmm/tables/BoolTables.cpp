/*
 * Chooses the command words for a Boolean argument by the member in progress.
 * GetBoolCommandConverter picks one of two tables, each built inside its getter on the first call
 * and kept for the life of the process. The choice changes only the words: VARIANT_TRUE becomes
 * "NULL" or "1", VARIANT_FALSE "NULLOFF" or "0".
 */
#include "dmm/tables/CommandConverters.h"
#include "dmm/tables/MemberName.h"

#include "core/cache/EnumCommandConverter.h"

#include <comrt/com.h>

namespace {

using BoolConverter = CEnumCommandConverter<VARIANT_BOOL>;

// 1 comes before -1 in both tables: the shared text then reads back as VARIANT_TRUE.
IEnumCommandConverter* NullVariant()
{
    static BoolConverter converter{new CEnumCommand<VARIANT_BOOL>("", {
                                                                          {1, {"NULL"}},
                                                                          {-1, {"NULL"}},
                                                                          {0, {"NULLOFF"}},
                                                                      })};
    return &converter;
}

IEnumCommandConverter* DigitVariant()
{
    static BoolConverter converter{new CEnumCommand<VARIANT_BOOL>("", {
                                                                          {1, {"1"}},
                                                                          {-1, {"1"}},
                                                                          {0, {"0"}},
                                                                      })};
    return &converter;
}

} // namespace

IEnumCommandConverter* GetBoolCommandConverter(const std::string& member)
{
    if (member.empty() || EqualsIgnoringCase(member, kMemberName<dorvex_members::IDorvex_Null>))
        return NullVariant();
    // Unlike the enumeration getters, an unlisted member is not refused: any other non-empty name
    // gets the digits, so the result is never null.
    return DigitVariant();
}
