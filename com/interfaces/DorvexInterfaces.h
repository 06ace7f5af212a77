// The driver's own interfaces: IDorvex (the coclass's default interface) and the nine it leads to, declared from
// their member tables (DorvexMembers.h). IDorvex derives from IIviDriver; the other nine derive from IUnknown.
// Clients compile against the public header of the same name, which PublishHeaders.cpp writes from the same tables
// with the members spelled out (test public_headers_abi holds the two to one binary shape).
#pragma once

#include <comrt/com.h>
#include <ivi/dmm.h>
#include <ivi/driver.h>

#include "com/interfaces/DorvexEnums.h"
#include "com/interfaces/DorvexMembers.h"

struct IFormattedIO488; // VISA-COM formatted I/O, handed out by IDorvexSystem::get_DirectIO

// clang-format off
#define DORVEX_FORWARD_INTERFACE(I, ...) struct I;
DORVEX_OWN_INTERFACES(DORVEX_FORWARD_INTERFACE)
#undef DORVEX_FORWARD_INTERFACE

// Objects die through Release, never through an interface pointer.
#define DORVEX_DECLARE_INTERFACE(I, Base, guid, ...)                                                                   \
    struct I : Base {                                                                                                  \
        static constexpr IID iid = MakeGuid(guid);                                                                     \
        DORVEX_MEMBERS_##I(DORVEX_DECLARE_MEMBER, I)                                                                   \
    protected:                                                                                                         \
        ~I() = default;                                                                                                \
    };                                                                                                                 \
    inline constexpr const IID& IID_##I = I::iid;
DORVEX_OWN_INTERFACES(DORVEX_DECLARE_INTERFACE)
#undef DORVEX_DECLARE_INTERFACE
// clang-format on
