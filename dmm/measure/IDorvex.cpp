// IDorvex's properties, values the driver keeps without I/O: the recorded primary function, primary range and
// secondary function (no checks), and the eight range properties outside simulation. A range put's value has been
// coerced and checked by the wrapper already; while simulating the wrapper keeps it itself. Either way a range value
// lives in the cache entry under the row's qualified name, the one key scheme of the driver's entries.

#include "com/driver/Dorvex.h"
#include "com/interfaces/CallDescriptor.h"
#include "dmm/measure/RecordedState.h"

#include <string>

using namespace dorvex_measure;

HRESULT Dorvex::IDorvex_get_PrimaryFunction(DorvexIviDmmFunctionEnum* val)
{
    return GetRecorded(*this, kPrimaryFunctionKey, val, Revalidate::Yes);
}

HRESULT Dorvex::IDorvex_put_PrimaryFunction(DorvexIviDmmFunctionEnum val)
{
    return PutRecorded(*this, kPrimaryFunctionKey, val);
}

HRESULT Dorvex::IDorvex_get_PrimaryRange(DorvexRangeEnum* val)
{
    return GetRecorded(*this, kPrimaryRangeKey, val, Revalidate::No);
}

HRESULT Dorvex::IDorvex_put_PrimaryRange(DorvexRangeEnum val)
{
    return PutRecorded(*this, kPrimaryRangeKey, val);
}

HRESULT Dorvex::IDorvex_get_SecondaryFunction(DorvexSecondaryFunctionEnum* val)
{
    return GetRecorded(*this, kSecondaryFunctionKey, val, Revalidate::Yes);
}

HRESULT Dorvex::IDorvex_put_SecondaryFunction(DorvexSecondaryFunctionEnum val)
{
    return PutRecorded(*this, kSecondaryFunctionKey, val);
}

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
