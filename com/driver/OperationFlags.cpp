// IIviDriverOperation: the six inherent flags with their put rules, the strings Initialize established, the cache
// and coercion-record functions and the unsupported interchange members, all the core's own operations.

#include "com/driver/DefaultImplementation.h"

DORVEX_MEMBERS_IIviDriverOperation(DORVEX_DEFINE_DEFAULT_IMPLEMENTATION, IIviDriverOperation)
