// The recorded primary function, primary range and secondary function: no I/O, no checks.

#include "com/driver/Dorvex.h"
#include "dmm/measure/RecordedState.h"

using namespace dorvex_measure;

HRESULT Dorvex::IDorvex_get_PrimaryFunction(DorvexIviDmmFunctionEnum* val)
{
    // The value is returned even if the entry is invalid, and the entry is then validated.
    return GetRecorded(*this, kPrimaryFunctionKey, val, Revalidate::Yes);
}

// Changes only the record, so the caller must also send the meter its command, as the continuity
// and diode tests do.
HRESULT Dorvex::IDorvex_put_PrimaryFunction(DorvexIviDmmFunctionEnum val)
{
    return PutRecorded(*this, kPrimaryFunctionKey, val);
}

HRESULT Dorvex::IDorvex_get_PrimaryRange(DorvexRangeEnum* val)
{
    // Unlike the two function getters, this read leaves the entry's validity as it was.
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
