#pragma once
// The method descriptor of a member: built on the member's first call in the process and kept until unload. The
// one-time construction is the language's guarded static, so two threads arriving together build it once, and a
// construction that throws leaves it unbuilt for the next call.

#include "com/wrappers/MemberRow.h"
#include "contracts/ICallContextProvider.h"

template <const MemberRow& Row>
const CCallContext& MemberDescriptor()
{
    static const CCallContext descriptor(Row.owner->iid, Row.owner->name, Row.name);
    return descriptor;
}
