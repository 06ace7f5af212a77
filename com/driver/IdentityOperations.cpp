// IIviComponentIdentity and IIviDriverIdentity: the core's identity getters, unchanged. The values fixed at
// construction answer before Initialize; the instrument's (manufacturer, model, firmware) and the group
// capabilities need an initialised driver, which their wrappers check.

#include "com/driver/DefaultImplementation.h"

DORVEX_MEMBERS_IIviComponentIdentity(DORVEX_DEFINE_DEFAULT_IMPLEMENTATION, IIviComponentIdentity)
    DORVEX_MEMBERS_IIviDriverIdentity(DORVEX_DEFINE_DEFAULT_IMPLEMENTATION, IIviDriverIdentity)
