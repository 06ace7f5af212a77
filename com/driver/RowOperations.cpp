// The implementation operations that their rows define: every member whose implementation token is not Own
// (MemberMacros.h). One expansion of all 26 tables, so a row is the only place such a member is written.

#include "com/driver/Dorvex.h"
#include "com/driver/PendingCommand.h"

#include "contracts/IErrorReporter.h"

#include <string>

namespace {

// A refused member's error: MSG_METHOD_NOT_SUPPORTED with the text for a method; MSG_PROPERTY_NOT_SUPPORTED naming
// the property (the row's name without "get_"/"put_") with the text as its explanation for a get or a put.
template <const MemberRow& Row>
HRESULT Refuse(Dorvex& driver, const char* text)
{
    // Used without a null check: FinalConstruct fails with E_OUTOFMEMORY when no reporter could be
    // created, and the pointer is cleared only in FinalRelease.
    IErrorReporter* reporter = driver.GetErrorReporter();
    // For a method the text itself goes in as the method insert and the extra text stays empty.
    // For a property, + 4 steps over the prefix, so "get_Cache" is reported as "Cache".
    if constexpr (AccessorOf(Row.name) == Accessor::Method)
        return reporter->ReportMethodNotSupported(text, std::string());
    else
        return reporter->ReportPropertyNotSupported(Row.name + 4, text);
}

// A property pair with an explanation for each accessor.
template <const MemberRow& Row>
HRESULT Refuse(Dorvex& driver, const char* getText, const char* putText)
{
    // Stops a row that gives a method two texts at compile time; otherwise the choice below would
    // silently use putText for it.
    static_assert(AccessorOf(Row.name) != Accessor::Method, "two refusal texts are for a get and a put");
    return Refuse<Row>(driver, AccessorOf(Row.name) == Accessor::Get ? getText : putText);
}

} // namespace

// clang-format off
// Implementation token -> (what to define, its arguments).
#define DORVEX_IMPL_Own (OWN)
// The parentheses keep a token and its arguments together as one macro argument, commas included,
// until DORVEX_PP_HEAD or DORVEX_PP_REST is placed in front and opens them. A token without an
// entry here does not compile.
#define DORVEX_IMPL_Core (CORE)
#define DORVEX_IMPL_SubInterface (SUB_INTERFACE)
#define DORVEX_IMPL_Sends (SENDS)
#define DORVEX_IMPL_Refused(...) (REFUSED, __VA_ARGS__)
#define DORVEX_IMPL_RefusedByOperation (REFUSED_BY_OPERATION)
#define DORVEX_IMPL_NotImplemented (NOT_IMPLEMENTED)

#define DORVEX_PP_HEAD(a, ...) a
#define DORVEX_PP_REST(a, ...) __VA_ARGS__
#define DORVEX_OPERATION_HEAD(I, member, ...) HRESULT Dorvex::I##_##member(DORVEX_PARAM_DECLS(__VA_ARGS__))

// Expands to nothing, so an Own member that no other file defines is left declared but without a
// body.
#define DORVEX_DEFINE_OWN(how, I, member, ...)
// The qualified name is needed because the wrapper bases have members of the same name. Calling
// through a pointer to member keeps virtual dispatch, which a plain CDriver::member(...) call
// would switch off.
#define DORVEX_DEFINE_CORE(how, I, member, ...)                                                                        \
    DORVEX_OPERATION_HEAD(I, member, __VA_ARGS__)                                                                      \
    {                                                                                                                  \
        return (this->*&CDriver::member)(DORVEX_PARAM_NAMES(__VA_ARGS__));                                             \
    }
// QuerySelf deduces the interface to ask for from the parameter's type, so such a row must have
// exactly one parameter, a pointer to an interface pointer.
#define DORVEX_DEFINE_SUB_INTERFACE(how, I, member, ...)                                                               \
    DORVEX_OPERATION_HEAD(I, member, __VA_ARGS__)                                                                      \
    {                                                                                                                  \
        return QuerySelf(DORVEX_PARAM_NAMES(__VA_ARGS__));                                                             \
    }
// The parameters go unused here: the command list already holds the command that the wrapper
// formatted from them.
#define DORVEX_DEFINE_SENDS(how, I, member, ...)                                                                       \
    DORVEX_OPERATION_HEAD(I, member, __VA_ARGS__)                                                                      \
    {                                                                                                                  \
        return SendPendingCommand(*this);                                                                              \
    }
// DORVEX_PP_REST drops REFUSED and leaves the texts. One text selects the first Refuse overload,
// two select the one for a get and a put.
#define DORVEX_DEFINE_REFUSED(how, I, member, ...)                                                                     \
    DORVEX_OPERATION_HEAD(I, member, __VA_ARGS__)                                                                      \
    {                                                                                                                  \
        return Refuse<dorvex_members::I##_##member>(*this, DORVEX_PP_REST how);                                        \
    }
// The adjacent literals join into one text, "Dorvex::<interface>_<member>", which is the method
// insert for a method and the explanation for a property.
#define DORVEX_DEFINE_REFUSED_BY_OPERATION(how, I, member, ...)                                                        \
    DORVEX_OPERATION_HEAD(I, member, __VA_ARGS__)                                                                      \
    {                                                                                                                  \
        return Refuse<dorvex_members::I##_##member>(*this, "Dorvex::" #I "_" #member);                                 \
    }
// Unlike the refusals, this returns the bare code without going through the reporter, so no error
// information is set.
#define DORVEX_DEFINE_NOT_IMPLEMENTED(how, I, member, ...)                                                             \
    DORVEX_OPERATION_HEAD(I, member, __VA_ARGS__)                                                                      \
    {                                                                                                                  \
        return E_NOTIMPL;                                                                                              \
    }

// Pasting with ## uses its operand unexpanded, so the name must be complete by the time it gets
// here. DORVEX_DEFINE_AS exists to expand DORVEX_PP_HEAD first; without that step the paste would
// join DORVEX_DEFINE_ to the text DORVEX_PP_HEAD.
#define DORVEX_DEFINE_AS_(what, ...) DORVEX_DEFINE_##what(__VA_ARGS__)
#define DORVEX_DEFINE_AS(what, ...) DORVEX_DEFINE_AS_(what, __VA_ARGS__)
#define DORVEX_DEFINE_WITH(how, I, member, ...) DORVEX_DEFINE_AS(DORVEX_PP_HEAD how, how, I, member, __VA_ARGS__)
// A row with Refused("text") pastes to DORVEX_IMPL_Refused("text"), which becomes (REFUSED,
// "text"). DORVEX_PP_HEAD takes REFUSED from it, and DORVEX_DEFINE_REFUSED writes the body with
// the whole pair still at hand as how.
#define DORVEX_DEFINE_FROM_ROW(I, member, kind, implementation, data, ...)                                             \
    DORVEX_DEFINE_WITH(DORVEX_IMPL_##implementation, I, member, __VA_ARGS__)
#define DORVEX_DEFINE_INTERFACE(I, ...) DORVEX_MEMBERS_##I(DORVEX_DEFINE_FROM_ROW, I)

// The class declares its operations from these same two lists, so an interface added to either
// gets its declarations and its definitions together.
DORVEX_IVI_INTERFACES(DORVEX_DEFINE_INTERFACE)
DORVEX_OWN_INTERFACES(DORVEX_DEFINE_INTERFACE)
// clang-format on
