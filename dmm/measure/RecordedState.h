#pragma once
// The measurement state the driver records in its attribute cache. The meter cannot be asked for its function or
// range, so these entries are the only source of them.

#include "com/interfaces/CallDescriptor.h"
#include "com/interfaces/MemberTables.h"
#include "core/driver/Node.h"

#include <string>

namespace dorvex_measure {

// The enumerated properties share their entries with their cache-aware wrappers: the key is the row's qualified name.
inline const std::string kPrimaryFunctionKey{kQualifiedName<dorvex_members::IDorvex_get_PrimaryFunction>.View()};
inline const std::string kPrimaryRangeKey{kQualifiedName<dorvex_members::IDorvex_get_PrimaryRange>.View()};
inline const std::string kSecondaryFunctionKey{kQualifiedName<dorvex_members::IDorvex_get_SecondaryFunction>.View()};

enum class Revalidate : bool {
    No,
    Yes
};

// A recorded enumerated property answers the value its entry holds, valid or not: after a reset the entry still
// holds what ResetState recorded, and answering 0 instead would hand the cache a value nobody recorded.
template <class T>
HRESULT GetRecorded(CNode& node, const std::string& key, T* val, Revalidate revalidate)
{
    auto* entry = node.GetCacheEntry<T>(key);
    if (entry == nullptr)
        return DISP_E_TYPEMISMATCH;
    *val = static_cast<T>(entry->value);
    if (revalidate == Revalidate::Yes)
        entry->Validate();
    return S_OK;
}

// Records any value: the meter is never asked, so there is nothing to check it against.
template <class T>
HRESULT PutRecorded(CNode& node, const std::string& key, T val)
{
    auto* entry = node.GetCacheEntry<T>(key);
    if (entry == nullptr)
        return DISP_E_TYPEMISMATCH;
    entry->Store(val);
    return S_OK;
}

} // namespace dorvex_measure
