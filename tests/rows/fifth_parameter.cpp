// A row with a fifth parameter: must not compile.
#include "com/interfaces/DorvexMembers.h"

#undef DORVEX_MEMBERS_IDorvexProcessedMeasurementAXplusB
// The template has five conversions for five DOUBLE parameters, so text and types agree and only
// the number of parameters is left to stop the build; keep the two matched when editing this row.
#define DORVEX_MEMBERS_IDorvexProcessedMeasurementAXplusB(M, I)                                                        \
    M(I, CancelAXplusB, Command, Sends, (.command = "CANCEL"))                                                         \
    M(I, ConfigureAXplusB, Command, Own, (.command = "AXB %0.15lg %0.15lg %0.15lg %0.15lg %0.15lg"),                   \
      (DOUBLE, A, In, Double), (DOUBLE, B, In, Double), (DOUBLE, C, In, Double), (DOUBLE, D, In, Double),              \
      (DOUBLE, E, In, Double))

#include "com/interfaces/MemberTables.h"
