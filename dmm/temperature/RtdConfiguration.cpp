// IDorvexTemperatureRTD: the wrapper has already turned the sensor type and the units into the meter's words (an
// unknown value fails there, before anything is sent); what is left is sending the line.

#include "com/driver/Dorvex.h"
#include "com/driver/PendingCommand.h"

HRESULT Dorvex::IDorvexTemperatureRTD_ConfigureRTD_2W(DorvexRTDSensorTypeEnum, DorvexTemperatureUnitsEnum)
{
    return SendPendingCommand(*this);
}

HRESULT Dorvex::IDorvexTemperatureRTD_ConfigureRTD_4W(DorvexRTDSensorTypeEnum, DorvexTemperatureUnitsEnum)
{
    return SendPendingCommand(*this);
}
