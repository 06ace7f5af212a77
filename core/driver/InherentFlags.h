#pragma once
// The six inherent flags of the driver and the one table that every
// operation handling them as a family walks: the option name Initialize
// accepts, the store session's getter and the driver's own put.

#include <comrt/com.h>
#include <iviconfig/interfaces.h>
#include <ivi/driver.h>

#include <iterator>
#include <string_view>

// One byte each, in this order. The member initializers are the values
// Initialize starts from before the store and the option string apply.
struct SInherentFlags {
    bool cache = true;
    bool interchangeCheck = false;
    bool queryInstrumentStatus = false;
    bool rangeCheck = true;
    bool recordCoercions = false;
    bool simulate = false;
};

struct SInherentFlagRow {
    std::string_view option; // lower case, as the option string names it
    bool SInherentFlags::*flag;
    HRESULT (IIviDriverSession::*storeGet)(VARIANT_BOOL*);
    HRESULT (IIviDriverOperation::*put)(VARIANT_BOOL);
};

inline constexpr SInherentFlagRow kInherentFlags[] = {
    {"cache", &SInherentFlags::cache, &IIviDriverSession::get_Cache, &IIviDriverOperation::put_Cache},
    {"interchangecheck", &SInherentFlags::interchangeCheck, &IIviDriverSession::get_InterchangeCheck,
     &IIviDriverOperation::put_InterchangeCheck},
    {"queryinstrstatus", &SInherentFlags::queryInstrumentStatus, &IIviDriverSession::get_QueryInstrStatus,
     &IIviDriverOperation::put_QueryInstrumentStatus},
    {"rangecheck", &SInherentFlags::rangeCheck, &IIviDriverSession::get_RangeCheck,
     &IIviDriverOperation::put_RangeCheck},
    {"recordcoercions", &SInherentFlags::recordCoercions, &IIviDriverSession::get_RecordCoercions,
     &IIviDriverOperation::put_RecordCoercions},
    {"simulate", &SInherentFlags::simulate, &IIviDriverSession::get_Simulate, &IIviDriverOperation::put_Simulate},
};

// A row per flag: each flag is one byte.
static_assert(sizeof(SInherentFlags) == std::size(kInherentFlags));

// Every flag off: the driver's state before its first Initialize.
constexpr SInherentFlags InherentFlagsOff()
{
    SInherentFlags flags;
    for (const auto& row : kInherentFlags)
        flags.*row.flag = false;
    return flags;
}
