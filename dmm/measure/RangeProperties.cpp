// The eight range properties outside simulation. The wrapper has coerced and checked a put's value already; while
// simulating it keeps the value itself. Either way the value lives in the cache entry under the row's qualified
// name, the one key scheme of the driver's entries.

#include "com/driver/Dorvex.h"
#include "com/interfaces/CallDescriptor.h"

#include <string>

namespace {

template <const MemberRow& Row>
auto* RangeEntry(CNode& node)
{
    return node.GetCacheEntry<double>(std::string(kQualifiedName<Row>.View()));
}

template <const MemberRow& Row>
HRESULT GetRange(CNode& node, DOUBLE* val)
{
    auto* entry = RangeEntry<Row>(node);
    if (entry == nullptr)
        return DISP_E_TYPEMISMATCH;
    entry->TryGetValue(val); // not yet put: the wrapper's 0.0 stays
    return S_OK;
}

template <const MemberRow& Row>
HRESULT PutRange(CNode& node, DOUBLE val)
{
    auto* entry = RangeEntry<Row>(node);
    if (entry == nullptr)
        return DISP_E_TYPEMISMATCH;
    entry->Store(val);
    return S_OK;
}

} // namespace

#define DORVEX_DEFINE_RANGE_PROPERTY(A, B, Name, ...)                    \
    HRESULT Dorvex::IDorvex_get_##Name(DOUBLE* val)                      \
    {                                                                    \
        return GetRange<dorvex_members::IDorvex_get_##Name>(*this, val); \
    }                                                                    \
    HRESULT Dorvex::IDorvex_put_##Name(DOUBLE val)                       \
    {                                                                    \
        return PutRange<dorvex_members::IDorvex_put_##Name>(*this, val); \
    }
DORVEX_RANGE_PROPERTIES(DORVEX_DEFINE_RANGE_PROPERTY, ~, ~)
