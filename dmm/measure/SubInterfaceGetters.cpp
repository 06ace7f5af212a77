// The driver's other own interfaces, handed out by IDorvex.

#include "com/driver/SubInterfaceGetter.h"

DORVEX_SUB_INTERFACE_GETTER(IDorvex, System, IDorvexSystem)
DORVEX_SUB_INTERFACE_GETTER(IDorvex, Measurement, IDorvexMeasurement)
DORVEX_SUB_INTERFACE_GETTER(IDorvex, ProcessedMeasurement, IDorvexProcessedMeasurement)
DORVEX_SUB_INTERFACE_GETTER(IDorvex, Temperature, IDorvexTemperature)
