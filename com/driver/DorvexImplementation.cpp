// The implementation operations of the interfaces whose members have no behaviour of their own yet, made from the
// member tables with the default behaviour. An interface leaves this list when a file of its own defines all of its
// operations. Every interface has such files now, so the list is empty; an interface added later starts here.

#include "com/driver/DefaultImplementation.h"

// clang-format off
#define DORVEX_DEFAULT_OPERATION_INTERFACES(X)
// clang-format on

#define DORVEX_DEFINE_IMPLEMENTATIONS(I) DORVEX_MEMBERS_##I(DORVEX_DEFINE_DEFAULT_IMPLEMENTATION, I)
DORVEX_DEFAULT_OPERATION_INTERFACES(DORVEX_DEFINE_IMPLEMENTATIONS)
