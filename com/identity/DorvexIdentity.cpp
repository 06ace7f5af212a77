/*
 * Fills the shared identity record with this driver's constants. The model list and the marker and
 * reset commands come from the meter headers, so the identity follows them when they change.
 */
#include "com/identity/DorvexIdentity.h"
#include "dmm/meter/DorvexModels.h"
#include "dmm/meter/MeterLine.h"

#include <string>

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
    // Cleared first because the loop appends; filling the same record twice would otherwise list
    // each model twice.
    identity.supportedInstrumentModels.clear();
    for (const char* model : kDorvexModels) {
        // The comma goes before each model but the first, so the list has no trailing separator.
        if (!identity.supportedInstrumentModels.empty())
            identity.supportedInstrumentModels += ',';
        identity.supportedInstrumentModels += model;
    }
    // The order of kDorvexModels matters, since its first entry becomes the default.
    identity.defaultModel = kDorvexModels.front();
    identity.specificationMinorVersion = 1;
    identity.specificationMajorVersion = 4;
    identity.interchangeCheckSupported = false;
    identity.selfTestTimeout = 2000;
    identity.disableTimeout = 2000;
    identity.resetTimeout = 2000;
    identity.coercionRecordLimit = 1000;
    identity.inStepQuery = dorvex_meter::kMarkerQuery;
    identity.inStepReply = dorvex_meter::kMarkerReply;
    identity.resetCommand = dorvex_meter::kResetCommand;
}
