// IDorvexProcessedMeasurement: the way to the four processed measurements.

#include "com/driver/SubInterfaceGetter.h"

// Each line pairs a short name on the hub with the interface given for it, which is the hub's own
// name plus that short name.
DORVEX_SUB_INTERFACE_GETTER(IDorvexProcessedMeasurement, Watts, IDorvexProcessedMeasurementWatts)
DORVEX_SUB_INTERFACE_GETTER(IDorvexProcessedMeasurement, VA, IDorvexProcessedMeasurementVA)
DORVEX_SUB_INTERFACE_GETTER(IDorvexProcessedMeasurement, DB, IDorvexProcessedMeasurementDB)
DORVEX_SUB_INTERFACE_GETTER(IDorvexProcessedMeasurement, AXplusB, IDorvexProcessedMeasurementAXplusB)
