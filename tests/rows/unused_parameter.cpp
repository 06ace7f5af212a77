// A copy of a row whose command template leaves its DOUBLE parameter out, so the value would never be sent: must not
// compile.
#include "com/interfaces/DorvexMembers.h"

#undef DORVEX_MEMBERS_IDorvexProcessedMeasurementWatts
#define DORVEX_MEMBERS_IDorvexProcessedMeasurementWatts(M, I)                                          \
    M(I, CancelWatts, Command, Sends, (.command = "CANCEL"))                                           \
    M(I, ConfigureWatts, Command, Own, (.command = "WATTS"), (DOUBLE, ReferenceImpedance, In, Double)) \
    M(I, MeasureWatts, Plain, Own, (.command = "WATTS?"), (DOUBLE*, val, Out, Double))

#include "com/interfaces/MemberTables.h"
