#pragma once
// The instrument models the driver serves, the default first. Both take the same commands, so they form one family.

#include <array>

inline constexpr std::array<const char*, 2> kDorvexModels = {"7452P", "7452"};
inline constexpr const char* kDorvexModelFamily = "DefaultFamily";
