#pragma once
// What an implementation operation does when its member has no behaviour of its own: the core's operation of the
// same name for the inherent members, the object's own QueryInterface for a sub-interface getter, and E_NOTIMPL for
// every other member. Files that write an interface's operations use it for the members that keep this behaviour.

#include "com/driver/CoreOperations.h"
#include "com/driver/Dorvex.h"

#include <type_traits>

namespace dorvex_detail {

// A getter of another interface of the object, answered in every state.
constexpr bool IsSubInterfaceGetter(const MemberRow& row)
{
    return row.kind == MemberKind::PlainNoInitCheck && row.params.size() == 1 &&
           row.params[0].direction == ParamDirection::Out && row.params[0].trace == TraceType::Interface;
}

} // namespace dorvex_detail

template <const MemberRow& Row, class... A>
HRESULT Dorvex::DefaultImplementation(A... args)
{
    if constexpr (!std::is_null_pointer_v<decltype(kCoreOperation<Row>)>)
        return (this->*kCoreOperation<Row>)(args...);
    else if constexpr (dorvex_detail::IsSubInterfaceGetter(Row))
        return QuerySelf(args...);
    else
        return E_NOTIMPL;
}

// Defines one implementation operation with the default behaviour, for a member row of DORVEX_MEMBERS_<I>:
//     DORVEX_MEMBERS_IIviDriverOperation(DORVEX_DEFINE_DEFAULT_IMPLEMENTATION, IIviDriverOperation)
#define DORVEX_DEFINE_DEFAULT_IMPLEMENTATION(I, member, kind, data, ...)                             \
    HRESULT Dorvex::I##_##member(DORVEX_PARAM_DECLS(__VA_ARGS__))                                    \
    {                                                                                                \
        return DefaultImplementation<dorvex_members::I##_##member>(DORVEX_PARAM_NAMES(__VA_ARGS__)); \
    }
