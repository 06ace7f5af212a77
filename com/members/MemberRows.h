/*
 * Expands the member lists over the coclass's interfaces at compile time, first into identities,
 * because each row points to its interface's one, then into rows, then into counts. The asserts
 * stop the build when a table gains or loses a member, or when a member changes sides on the
 * initialisation check.
 */
#pragma once
// One constant row per member of the member tables (kRow_<interface>_<member>), with its parameter rows, and the
// identity of each interface (kInterface_<interface>).

#include "com/interfaces/DorvexInterfaces.h"
#include "com/members/ProvisionalMembers.h"
#include "com/wrappers/MemberRow.h"
#include "com/wrappers/ParamMacros.h"

#include <ivi/dmm.h>
#include <ivi/driver.h>

#include <array>

// IDorvex becomes kInterface_IDorvex{"IDorvex", IID_IDorvex}, so each listed interface needs an
// IID constant of that name.
#define DORVEX_DEFINE_INTERFACE(itf) inline constexpr InterfaceId kInterface_##itf{#itf, IID_##itf};
DORVEX_COCLASS_INTERFACES(DORVEX_DEFINE_INTERFACE)
#undef DORVEX_DEFINE_INTERFACE

#define DORVEX_DEFINE_ROW(itf, member, kind, n, params)                                                   \
    inline constexpr std::array<MemberParam, n> kParams_##itf##_##member{{DORVEX_PARAM_ROWS_##n params}}; \
    inline constexpr MemberRow kRow_##itf##_##member{&kInterface_##itf, #member, MemberKinds::kind,       \
                                                     kParams_##itf##_##member};
#define DORVEX_DEFINE_ROWS(itf) DORVEX_MEMBERS_##itf(DORVEX_DEFINE_ROW)
DORVEX_COCLASS_INTERFACES(DORVEX_DEFINE_ROWS)
#undef DORVEX_DEFINE_ROWS
#undef DORVEX_DEFINE_ROW

// Counts the member tables must keep.
#define DORVEX_COUNT_ONE(...) +1
#define DORVEX_COUNT_OWN(itf) DORVEX_MEMBERS_##itf(DORVEX_COUNT_ONE)
#define DORVEX_COUNT_ENTRIES(itf) DORVEX_ENTRIES_##itf(DORVEX_COUNT_ONE)
inline constexpr int kDorvexWrapperCount = 0 DORVEX_COCLASS_INTERFACES(DORVEX_COUNT_OWN);
inline constexpr int kDorvexEntryCount = 0 DORVEX_COCLASS_INTERFACES(DORVEX_COUNT_ENTRIES);
#undef DORVEX_COUNT_ENTRIES
#undef DORVEX_COUNT_OWN
#undef DORVEX_COUNT_ONE
static_assert(kDorvexWrapperCount == 178, "178 wrappers");
// The 15 above the wrappers are inherited entries: IIviDriver's six under both IDorvex and
// IIviDmm, and IIviComponentIdentity's three under IIviDriverIdentity.
static_assert(kDorvexEntryCount == 193, "193 interface entries");

// Reads the finished rows, so it must stay below their definitions.
#define DORVEX_COUNT_UNCHECKED(itf, member, ...) +(ChecksInitialization(kRow_##itf##_##member) ? 0 : 1)
#define DORVEX_COUNT_OWN_UNCHECKED(itf) DORVEX_MEMBERS_##itf(DORVEX_COUNT_UNCHECKED)
inline constexpr int kDorvexUncheckedCount = 0 DORVEX_COCLASS_INTERFACES(DORVEX_COUNT_OWN_UNCHECKED);
#undef DORVEX_COUNT_OWN_UNCHECKED
#undef DORVEX_COUNT_UNCHECKED
static_assert(kDorvexUncheckedCount == 31, "31 members skip the initialisation check");
