// The implementation operations, made from the member tables. Until a member's own behaviour is written, its
// operation is the default: the core's operation of the same name for the inherent members, the object's own
// QueryInterface for a sub-interface getter, and E_NOTIMPL for every other member.

#include "com/driver/CoreOperations.h"
#include "com/driver/Dorvex.h"

#include <type_traits>

namespace {

// A getter of another interface of the object, answered in every state.
constexpr bool IsSubInterfaceGetter(const MemberRow& row)
{
    return row.kind == MemberKind::PlainNoInitCheck && row.params.size() == 1 &&
           row.params[0].direction == ParamDirection::Out && row.params[0].trace == TraceType::Interface;
}

} // namespace

template <const MemberRow& Row, class... A>
HRESULT Dorvex::DefaultImplementation(A... args)
{
    if constexpr (!std::is_null_pointer_v<decltype(kCoreOperation<Row>)>)
        return (this->*kCoreOperation<Row>)(args...);
    else if constexpr (IsSubInterfaceGetter(Row))
        return QuerySelf(args...);
    else
        return E_NOTIMPL;
}

#define DORVEX_DEFINE_IMPLEMENTATION(I, member, kind, data, ...)                                     \
    HRESULT Dorvex::I##_##member(DORVEX_PARAM_DECLS(__VA_ARGS__))                                    \
    {                                                                                                \
        return DefaultImplementation<dorvex_members::I##_##member>(DORVEX_PARAM_NAMES(__VA_ARGS__)); \
    }
#define DORVEX_DEFINE_IMPLEMENTATIONS(I, ...) DORVEX_MEMBERS_##I(DORVEX_DEFINE_IMPLEMENTATION, I)
DORVEX_IVI_INTERFACES(DORVEX_DEFINE_IMPLEMENTATIONS)
DORVEX_OWN_INTERFACES(DORVEX_DEFINE_IMPLEMENTATIONS)
