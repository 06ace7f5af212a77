// IIviDriver: Initialize, Initialized and Close are the core's; the three sub-interface getters hand out the
// object's own interfaces. IDorvex and IIviDmm reach the same six operations.

#include "com/driver/DefaultImplementation.h"

DORVEX_MEMBERS_IIviDriver(DORVEX_DEFINE_DEFAULT_IMPLEMENTATION, IIviDriver)
