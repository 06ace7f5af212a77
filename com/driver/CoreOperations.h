/*
 * Lets the compiler ask, for one member row, whether the core implements that member. The primary
 * template answers with a nullptr_t, and the list of pairs then specialises it with a pointer into
 * CDriver. Dorvex::DefaultImplementation tests the variable's type under if constexpr and calls
 * through the pointer when there is one, so the choice is made without any run-time test.
 */
#pragma once
// The members whose implementation is the driver core's operation of the same name, and that operation:
// kCoreOperation<Row> is a pointer to the CDriver member, or null for every other member.

#include "com/interfaces/MemberTables.h"
#include "core/driver/Driver.h"

#include <cstddef>

// The type carries the answer, not just the value. A member left out of the list below still
// compiles: it falls through to the other branches of DefaultImplementation and, unless it is a
// sub-interface getter, answers E_NOTIMPL at run time.
template <const MemberRow& Row>
inline constexpr std::nullptr_t kCoreOperation = nullptr;

// X(interface, member)
// clang-format off
#define DORVEX_CORE_MEMBERS(X)                                                                                     \
    X(IIviDriver, Initialize) X(IIviDriver, get_Initialized) X(IIviDriver, Close)                                  \
    X(IIviDriverOperation, get_LogicalName) X(IIviDriverOperation, get_IoResourceDescriptor)                       \
    X(IIviDriverOperation, get_Cache) X(IIviDriverOperation, put_Cache)                                            \
    X(IIviDriverOperation, get_InterchangeCheck) X(IIviDriverOperation, put_InterchangeCheck)                      \
    X(IIviDriverOperation, get_QueryInstrumentStatus) X(IIviDriverOperation, put_QueryInstrumentStatus)            \
    X(IIviDriverOperation, get_RangeCheck) X(IIviDriverOperation, put_RangeCheck)                                  \
    X(IIviDriverOperation, get_RecordCoercions) X(IIviDriverOperation, put_RecordCoercions)                        \
    X(IIviDriverOperation, get_Simulate) X(IIviDriverOperation, put_Simulate)                                      \
    X(IIviDriverOperation, get_DriverSetup) X(IIviDriverOperation, InvalidateAllAttributes)                        \
    X(IIviDriverOperation, ClearInterchangeWarnings) X(IIviDriverOperation, GetNextInterchangeWarning)             \
    X(IIviDriverOperation, ResetInterchangeCheck) X(IIviDriverOperation, GetNextCoercionRecord)                    \
    X(IIviComponentIdentity, get_Description) X(IIviComponentIdentity, get_Revision)                               \
    X(IIviComponentIdentity, get_Vendor)                                                                           \
    X(IIviDriverIdentity, get_InstrumentManufacturer) X(IIviDriverIdentity, get_InstrumentModel)                   \
    X(IIviDriverIdentity, get_InstrumentFirmwareRevision) X(IIviDriverIdentity, get_Identifier)                    \
    X(IIviDriverIdentity, get_SupportedInstrumentModels) X(IIviDriverIdentity, get_SpecificationMajorVersion)      \
    X(IIviDriverIdentity, get_SpecificationMinorVersion) X(IIviDriverIdentity, get_GroupCapabilities)              \
    X(IIviDriverUtility, Reset) X(IIviDriverUtility, ResetWithDefaults) X(IIviDriverUtility, Disable)              \
    X(IIviDriverUtility, LockObject) X(IIviDriverUtility, UnlockObject)
// clang-format on

#define DORVEX_CORE_OPERATION(itf, member) \
    template <>                            \
    inline constexpr auto kCoreOperation<dorvex_members::itf##_##member> = &CDriver::member;
// X(IIviDriver, Close) becomes kCoreOperation<dorvex_members::IIviDriver_Close> = &CDriver::Close:
// the interface selects the row, the member name alone selects the core function. Since auto must
// deduce from a single function, an overloaded CDriver member cannot be listed, and a pair listed
// twice is a redefinition.
DORVEX_CORE_MEMBERS(DORVEX_CORE_OPERATION)
#undef DORVEX_CORE_OPERATION
