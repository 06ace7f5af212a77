// IDorvexTemperature: the way to the RTD interface.

#include "com/driver/SubInterfaceGetter.h"

DORVEX_SUB_INTERFACE_GETTER(IDorvexTemperature, RTD, IDorvexTemperatureRTD)
