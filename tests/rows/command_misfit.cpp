// A copy of a row whose command template writes its DOUBLE parameter with an integer conversion: must not compile.
#include "com/interfaces/DorvexMembers.h"

#undef DORVEX_MEMBERS_IDorvexProcessedMeasurementDB
#define DORVEX_MEMBERS_IDorvexProcessedMeasurementDB(M, I)                                                             \
    M(I, CancelDB, Command, Sends, (.command = "DBOFF"))                                                               \
    M(I, ConfigureDB, Command, Own, (.command = "WATTS %d"), (DOUBLE, ReferenceImpedance, In, Double))

#include "com/interfaces/MemberTables.h"
