#pragma once
// The interface classes of the coclass, <interface>Wrappers<T>, one per interface. Every entry of an interface's table,
// the base's entries first, leads to the wrapper made from the member's row, which runs the frame around the driver
// class's implementation operation <interface>_<member>. An inherited entry reaches the base's row, so a member that
// several tables share keeps one wrapper body and one descriptor.

#include "com/interfaces/MemberTables.h"
#include "com/wrappers/MemberFrame.h"

// IUnknown's three entries are the object's own.
#define DORVEX_MEMBERS_IUnknown(M, I)

#define DORVEX_WRAPPER(I, member, kind, implementation, data, ...)                                   \
    HRESULT member(DORVEX_PARAM_DECLS(__VA_ARGS__)) override                                         \
    {                                                                                                \
        return RunMember<dorvex_members::I##_##member>(                                              \
            static_cast<T&>(*this), &T::I##_##member __VA_OPT__(, DORVEX_PARAM_NAMES(__VA_ARGS__))); \
    }

// Only the base's own entries are expanded: no interface of the coclass derives from more than one other.
#define DORVEX_INTERFACE_CLASS(I, Base, ...)                                              \
    static_assert(dorvex_members::k##Base##Table.depth <= 1);                             \
    template <class T>                                                                    \
    class I##Wrappers : public I {                                                        \
    public:                                                                               \
        DORVEX_MEMBERS_##Base(DORVEX_WRAPPER, Base) DORVEX_MEMBERS_##I(DORVEX_WRAPPER, I) \
    };

DORVEX_IVI_INTERFACES(DORVEX_INTERFACE_CLASS)
DORVEX_OWN_INTERFACES(DORVEX_INTERFACE_CLASS)

#undef DORVEX_INTERFACE_CLASS
#undef DORVEX_WRAPPER
