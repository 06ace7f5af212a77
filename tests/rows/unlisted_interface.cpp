// An interface given a member table but no entry among the coclass's interfaces: must not compile.
#include "com/interfaces/DorvexMembers.h"

#define DORVEX_MEMBERS_IDorvexBeeper(M, I) M(I, Beep, Command, Sends, (.command = "BEEP"))

// clang-format off
#undef DORVEX_OWN_INTERFACES
#define DORVEX_OWN_INTERFACES(X)                                                                                      \
    X(IDorvex, IIviDriver, "{ADA5648A-F226-4584-957D-889D2E436302}", "IDorvex interface.", 2)                         \
    X(IDorvexSystem, IUnknown, "{C45F3400-133A-47A9-85BC-E53F26ACDDCA}", "IDorvexSystem interface.", 5)              \
    X(IDorvexMeasurement, IUnknown, "{DAF2F816-9235-43A3-8F38-78A0B95605C4}", "IDorvexMeasurement interface.", 19)   \
    X(IDorvexProcessedMeasurement, IUnknown, "{A70183DF-EA49-496F-81AB-C5A26E374234}",                                \
      "IDorvexProcessedMeasurement interface.", 22)                                                                   \
    X(IDorvexProcessedMeasurementWatts, IUnknown, "{5BA044B5-8708-4CAF-88CB-65F7E8BCE7B6}",                           \
      "IDorvexProcessedMeasurementWatts interface.", 35)                                                              \
    X(IDorvexProcessedMeasurementVA, IUnknown, "{0C46297A-2FA2-4B9D-8F5A-71CDF8F6019A}",                              \
      "IDorvexProcessedMeasurementVA interface.", 36)                                                                 \
    X(IDorvexProcessedMeasurementDB, IUnknown, "{14A2BAAB-B560-4523-A540-B086CE65323C}",                              \
      "IDorvexProcessedMeasurementDB interface.", 51)                                                                 \
    X(IDorvexProcessedMeasurementAXplusB, IUnknown, "{7634E79D-43F0-490F-A75F-0A5B517AF395}",                         \
      "IDorvexProcessedMeasurementAXplusB interface.", 54)                                                            \
    X(IDorvexTemperature, IUnknown, "{9C746F01-8CAE-4F5C-87B9-DE11005BF2FB}", "IDorvexTemperature interface.", 57)   \
    X(IDorvexTemperatureRTD, IUnknown, "{9CFDE0FD-33CD-4BEA-80D4-8B50C651A5F5}", "IDorvexTemperatureRTD interface.", 58) \
    X(IDorvexBeeper, IUnknown, "{3A1F0C55-6B2E-4D71-9C08-5E7B1A2D4F60}", "IDorvexBeeper interface.", 60)
// clang-format on

#include "com/interfaces/MemberTables.h"
