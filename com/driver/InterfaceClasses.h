#pragma once
// The interface classes of the coclass, __I<interface><T>, one per interface in layout order. Every entry of an
// interface's table leads to the wrapper made from the member's row, which runs the frame around the driver
// class's implementation operation <interface>_<member>. A member that several tables share reaches the same
// wrapper from each of them.

#include "com/members/MemberRows.h"
#include "com/wrappers/MemberFrame.h"
#include "com/wrappers/ParamMacros.h"

#define DORVEX_WRAPPER(itf, member, kind, n, params)                                              \
    HRESULT member(DORVEX_PARAM_DECLS_##n params) override                                        \
    {                                                                                             \
        return RunMember<kRow_##itf##_##member>(static_cast<T&>(*this),                           \
                                                &T::itf##_##member DORVEX_PARAM_ARGS_##n params); \
    }

#define DORVEX_INTERFACE_CLASS(itf)          \
    template <class T>                       \
    class __##itf : public itf {             \
    public:                                  \
        DORVEX_ENTRIES_##itf(DORVEX_WRAPPER) \
    };

DORVEX_COCLASS_INTERFACES(DORVEX_INTERFACE_CLASS)

#undef DORVEX_INTERFACE_CLASS
#undef DORVEX_WRAPPER
