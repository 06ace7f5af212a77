// A row added without changing the counts of the tables: must not compile.
#include "com/interfaces/DorvexMembers.h"

#undef DORVEX_MEMBERS_IDorvexTemperature
#define DORVEX_MEMBERS_IDorvexTemperature(M, I)                                                                        \
    M(I, get_RTD, PlainNoInitCheck, SubInterface, (), (IDorvexTemperatureRTD**, val, Out, Interface))                  \
    M(I, Beep, Command, Sends, (.command = "BEEP"))

#include "com/interfaces/MemberTables.h"
