#include "com/identity/DorvexIdentity.h"

void FillDorvexIdentity(CDriverIdentity& identity)
{
    identity.componentName = "dorvex";
    identity.identifier = "Dorvex";
    identity.vendor = "Brevalon";
    identity.description = "IVI Driver for Dorvex";
    identity.revision = "1.1.0.0";
    identity.groupCapabilities = "IviDmmBase,IviDmmACMeasurement,IviDmmFrequencyMeasurement,"
                                 "IviDmmTemperatureMeasurement,IviDmmResistanceTemperatureDevice,"
                                 "IviDmmSoftwareTrigger";
    identity.supportedInstrumentModels = "7452P,7452";
    identity.defaultModel = "7452P";
    identity.specificationMinorVersion = 1;
    identity.specificationMajorVersion = 4;
    identity.interchangeCheckSupported = false;
    identity.selfTestTimeout = 2000;
    identity.disableTimeout = 2000;
    identity.resetTimeout = 2000;
    identity.coercionRecordLimit = 1000;
    identity.inStepQuery = "*OPC?";
    identity.inStepReply = "1";
}
