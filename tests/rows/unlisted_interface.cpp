// An interface given a member table but no entry among the coclass's interfaces: must not compile. The build tree's
// copy of DorvexMembers.h lists IDorvexBeeper among the own interfaces.
#define DORVEX_MEMBERS_IDorvexBeeper(M, I) M(I, Beep, Command, Sends, (.command = "BEEP"))

#include "com/interfaces/MemberTables.h"
