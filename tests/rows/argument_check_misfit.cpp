// A copy of a row whose check-only template writes its DOUBLE parameter with an integer conversion: must not compile.
#include "com/interfaces/DorvexMembers.h"

#undef DORVEX_MEMBERS_IDorvexProcessedMeasurementAXplusB
#define DORVEX_MEMBERS_IDorvexProcessedMeasurementAXplusB(M, I)                                                        \
    M(I, CancelAXplusB, Command, Sends, (.command = "CANCEL"))                                                         \
    M(I, ConfigureAXplusB, ArgumentsChecked, Own, (.argumentCheck = "AXB %d %0.15lg"),                                 \
      (DOUBLE, AXplusB_A, In, Double), (DOUBLE, AXplusB_B, In, Double))

#include "com/interfaces/MemberTables.h"
