// The implementation operations, made from the member tables: a core member hands the call to the core's
// operation of the same name, a sub-interface getter asks the object's own QueryInterface, and every other member
// returns E_NOTIMPL until its behaviour is written.

#include "com/driver/Dorvex.h"

namespace {

template <class... A>
HRESULT NotImplemented(const A&...)
{
    return E_NOTIMPL;
}

} // namespace

#define DORVEX_BODY_None(member, n, params) return NotImplemented(DORVEX_PARAM_NAMES_##n params);
#define DORVEX_BODY_Core(member, n, params) return CDriver::member(DORVEX_PARAM_NAMES_##n params);
#define DORVEX_BODY_Self(member, n, params) return QuerySelf(DORVEX_PARAM_NAMES_##n params);

#define DORVEX_DEFINE_IMPLEMENTATION(itf, member, impl, kind, n, params) \
    HRESULT Dorvex::itf##_##member(DORVEX_PARAM_DECLS_##n params)        \
    {                                                                    \
        DORVEX_BODY_##impl(member, n, params)                            \
    }
#define DORVEX_DEFINE_IMPLEMENTATIONS(itf) DORVEX_MEMBERS_##itf(DORVEX_DEFINE_IMPLEMENTATION)
DORVEX_COCLASS_INTERFACES(DORVEX_DEFINE_IMPLEMENTATIONS)
