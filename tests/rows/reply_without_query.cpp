// A copy of a Plain row with a reply format but no query for it to answer: must not compile.
#include "com/interfaces/DorvexMembers.h"

#undef DORVEX_MEMBERS_IDorvexProcessedMeasurementVA
#define DORVEX_MEMBERS_IDorvexProcessedMeasurementVA(M, I)                                                             \
    M(I, CancelVA, Command, Sends, (.command = "CANCEL"))                                                              \
    M(I, ConfigureVA, Command, Own, (.command = "VA"))                                                                 \
    M(I, MeasureVA, Plain, Own, (.reply = "%lg"), (DOUBLE*, val, Out, Double))

#include "com/interfaces/MemberTables.h"
