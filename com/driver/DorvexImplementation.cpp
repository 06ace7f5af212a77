// The implementation operations, made from the member tables. Until a member's own behaviour is written, its
// operation is the default: the core's operation of the same name for the inherent members, the object's own
// QueryInterface for a sub-interface getter, and E_NOTIMPL for every other member.

#include "com/driver/CoreOperations.h"
#include "com/driver/Dorvex.h"

#include <type_traits>

namespace {

// A getter of another interface of the object, answered in every state.
template <class A>
constexpr bool IsInterfaceOutput = std::is_pointer_v<A>&& std::is_pointer_v<std::remove_pointer_t<A>>&&
    std::is_base_of_v<IUnknown, std::remove_pointer_t<std::remove_pointer_t<A>>>;

template <const MemberRow& Row, class... A>
constexpr bool IsSubInterfaceGetter()
{
    if constexpr (sizeof...(A) == 1 && Row.kind == MemberKind::PlainNoInitCheck)
        return (IsInterfaceOutput<A> && ...);
    else
        return false;
}

} // namespace

template <const MemberRow& Row, class... A>
HRESULT Dorvex::DefaultImplementation(A... args)
{
    if constexpr (!std::is_null_pointer_v<decltype(kCoreOperation<Row>)>)
        return (this->*kCoreOperation<Row>)(args...);
    else if constexpr (IsSubInterfaceGetter<Row, A...>())
        return QuerySelf(args...);
    else
        return E_NOTIMPL;
}

#define DORVEX_DEFINE_IMPLEMENTATION(itf, member, kind, n, params)                          \
    HRESULT Dorvex::itf##_##member(DORVEX_PARAM_DECLS_##n params)                           \
    {                                                                                       \
        return DefaultImplementation<kRow_##itf##_##member>(DORVEX_PARAM_NAMES_##n params); \
    }
#define DORVEX_DEFINE_IMPLEMENTATIONS(itf) DORVEX_MEMBERS_##itf(DORVEX_DEFINE_IMPLEMENTATION)
DORVEX_COCLASS_INTERFACES(DORVEX_DEFINE_IMPLEMENTATIONS)
