#pragma once

// Member and enumeration names are matched without regard to case. ASCII only, so the result does not
// depend on the locale. A member is named by its row: its qualified name is the one the call in progress
// carries, so a misspelt member does not compile.

#include "com/interfaces/CallDescriptor.h"
#include "com/interfaces/MemberTables.h"
#include "core/cache/IEnumCommandConverter.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>

inline char FoldAsciiCase(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

inline bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    return std::ranges::equal(a, b, [](char x, char y) { return FoldAsciiCase(x) == FoldAsciiCase(y); });
}

// The qualified name of a member row ("IDorvex.ConfigurePrimary").
template <const MemberRow& Row>
inline constexpr std::string_view kMemberName = kQualifiedName<Row>.View();

// One converter of an enumeration and the member that uses it.
struct MemberConverter {
    std::string_view member; // kMemberName<Row>
    IEnumCommandConverter* (*converter)();
};

// The converter of `member` among `uses`; the first one for the empty name; null for a member none serves.
inline IEnumCommandConverter* ConverterForMember(std::string_view member, std::initializer_list<MemberConverter> uses)
{
    if (member.empty())
        return uses.begin()->converter();
    for (const MemberConverter& use : uses)
        if (EqualsIgnoringCase(member, use.member))
            return use.converter();
    return nullptr;
}
