// The eight range properties outside simulation. The wrapper has coerced and checked a put's value already; while
// simulating it keeps the value under the joined name and never comes here, so the bare names below never mix
// with those entries.

#include "com/driver/Dorvex.h"

#include <string>

namespace {

HRESULT GetRange(CNode& node, const char* key, DOUBLE* val)
{
    auto* entry = node.GetCacheEntry<double>(key);
    if (entry == nullptr)
        return DISP_E_TYPEMISMATCH;
    entry->TryGetValue(val); // not yet put: the wrapper's 0.0 stays
    return S_OK;
}

HRESULT PutRange(CNode& node, const char* key, DOUBLE val)
{
    auto* entry = node.GetCacheEntry<double>(key);
    if (entry == nullptr)
        return DISP_E_TYPEMISMATCH;
    entry->Store(val);
    return S_OK;
}

} // namespace

#define DORVEX_DEFINE_RANGE_PROPERTY(A, B, Name, ...) \
    HRESULT Dorvex::IDorvex_get_##Name(DOUBLE* val)    \
    {                                                  \
        return GetRange(*this, #Name, val);            \
    }                                                  \
    HRESULT Dorvex::IDorvex_put_##Name(DOUBLE val)     \
    {                                                  \
        return PutRange(*this, #Name, val);            \
    }
DORVEX_RANGE_PROPERTIES(DORVEX_DEFINE_RANGE_PROPERTY, ~, ~)
