// IIviDmmAC, IIviDmmAdvanced and IIviDmmFrequency: settings the meter does not offer. Outside simulation each is
// refused, except the frequency voltage range, which reads as auto range; the wrapper keeps the writable ones
// while simulating and reads the three read-only ones as 0.

#include "com/driver/Dorvex.h"
#include "dmm/ividmm/ClassRefusals.h"

namespace {

constexpr const char* kFrequencyDependsOnParameters = "Paramter dependent - Refer to user manual.";
constexpr double kAutoRange = -1.0;

} // namespace

HRESULT Dorvex::IIviDmmAC_ConfigureBandwidth(DOUBLE MinFreq, DOUBLE MaxFreq)
{
    return RefuseClassMethod(*this, "AC bandwidth cannot be configured");
}

DORVEX_REFUSED_CLASS_PROPERTY_TEXTS(IIviDmmAC, FrequencyMax, DOUBLE, kFrequencyDependsOnParameters,
                                    "Maximum frequency cannot be set.")
DORVEX_REFUSED_CLASS_PROPERTY_TEXTS(IIviDmmAC, FrequencyMin, DOUBLE, kFrequencyDependsOnParameters,
                                    "Minimum frequency cannot be set.")
DORVEX_REFUSED_CLASS_PROPERTY(IIviDmmAdvanced, AutoZero, IviDmmAutoZeroEnum, "Auto-zero not supported.")
DORVEX_REFUSED_CLASS_PROPERTY(IIviDmmAdvanced, PowerlineFrequency, DOUBLE, "Power line frequency not supported.")

HRESULT Dorvex::IIviDmmAdvanced_get_ActualRange(DOUBLE* val)
{
    return RefuseClassProperty(*this, "ActualRange", "Actual range not supported.");
}

HRESULT Dorvex::IIviDmmAdvanced_get_ApertureTime(DOUBLE* val)
{
    return RefuseClassProperty(*this, "ApertureTime", "Aperture time not supported.");
}

HRESULT Dorvex::IIviDmmAdvanced_get_ApertureTimeUnits(IviDmmApertureTimeUnitsEnum* val)
{
    return RefuseClassProperty(*this, "ApertureTimeUnits", "Aperture time units not supported.");
}

// The meter always chooses the voltage range of a frequency measurement itself.
HRESULT Dorvex::IIviDmmFrequency_get_VoltageRange(DOUBLE* val)
{
    *val = kAutoRange;
    return S_OK;
}

HRESULT Dorvex::IIviDmmFrequency_put_VoltageRange(DOUBLE val)
{
    return RefuseClassProperty(*this, "VoltageRange", "Voltage range for frequency measurement not supported.");
}
