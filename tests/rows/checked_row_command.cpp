// A copy of a row that only checks its arguments and also carries a command, which nothing would send: must not
// compile.
#include "com/interfaces/DorvexMembers.h"

#undef DORVEX_MEMBERS_IDorvexProcessedMeasurementAXplusB
#define DORVEX_MEMBERS_IDorvexProcessedMeasurementAXplusB(M, I)                                                        \
    M(I, CancelAXplusB, Command, Sends, (.command = "CANCEL"))                                                         \
    M(I, ConfigureAXplusB, ArgumentsChecked, Own,                                                                      \
      (.command = "AXB %0.15lg %0.15lg", .argumentCheck = "AXB %0.15lg %0.15lg"), (DOUBLE, AXplusB_A, In, Double),    \
      (DOUBLE, AXplusB_B, In, Double))

#include "com/interfaces/MemberTables.h"
