// The method descriptor of a member row: constant-initialised data, built at compile time. Its qualified name is
// the owner's name, a dot and the member name without an exact leading "get_" or "put_". The six members that
// IDorvex and IIviDmm inherit name IIviDriver, and the three of IIviDriverIdentity IIviComponentIdentity, because
// their rows are the base interface's.
#pragma once

#include "com/interfaces/MemberRow.h"
#include "contracts/ICallContextProvider.h"

template <const MemberRow& Row>
inline constexpr CQualifiedName<QualifiedNameSize(Row.owner->name, Row.name)> kQualifiedName{Row.owner->name, Row.name};

template <const MemberRow& Row>
inline constexpr CCallContext kCallDescriptor{Row.owner->iid, Row.owner->name, Row.name, kQualifiedName<Row>.View()};
