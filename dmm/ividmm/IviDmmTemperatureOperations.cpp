// IIviDmmTemperature and its RTD, thermocouple and thermistor interfaces. The driver measures temperature only
// through its own RTD members, so outside simulation the transducer type and the RTD settings are unimplemented
// and thermocouples and thermistors are refused; the wrapper keeps every property while simulating.

#include "com/driver/Dorvex.h"
#include "dmm/ividmm/ClassRefusals.h"
#include "com/driver/SubInterfaceGetter.h"

namespace {

constexpr const char* kNoThermocouples = "Instrument does not support Thermocouples.";
constexpr const char* kNoThermistors = "Instrument does not support Thermistors.";

} // namespace

DORVEX_UNIMPLEMENTED_CLASS_PROPERTY(IIviDmmTemperature, TransducerType, IviDmmTransducerTypeEnum)
DORVEX_SUB_INTERFACE_GETTER(IIviDmmTemperature, RTD, IIviDmmRTD)
DORVEX_SUB_INTERFACE_GETTER(IIviDmmTemperature, Thermocouple, IIviDmmThermocouple)
DORVEX_SUB_INTERFACE_GETTER(IIviDmmTemperature, Thermistor, IIviDmmThermistor)

HRESULT Dorvex::IIviDmmRTD_Configure(DOUBLE Alpha, DOUBLE Resistance)
{
    return ReturnNotImplemented(Alpha, Resistance);
}

DORVEX_UNIMPLEMENTED_CLASS_PROPERTY(IIviDmmRTD, Alpha, DOUBLE)
DORVEX_UNIMPLEMENTED_CLASS_PROPERTY(IIviDmmRTD, Resistance, DOUBLE)

HRESULT Dorvex::IIviDmmThermocouple_Configure(IviDmmThermocoupleTypeEnum Type,
                                              IviDmmRefJunctionTypeEnum RefJunctionType)
{
    return RefuseClassMethod(*this, kNoThermocouples);
}

DORVEX_REFUSED_CLASS_PROPERTY(IIviDmmThermocouple, FixedRefJunction, DOUBLE, kNoThermocouples)
DORVEX_REFUSED_CLASS_PROPERTY(IIviDmmThermocouple, RefJunctionType, IviDmmRefJunctionTypeEnum, kNoThermocouples)
DORVEX_REFUSED_CLASS_PROPERTY(IIviDmmThermocouple, Type, IviDmmThermocoupleTypeEnum, kNoThermocouples)
DORVEX_REFUSED_CLASS_PROPERTY(IIviDmmThermistor, Resistance, DOUBLE, kNoThermistors)
