/*
 * Supplies the sensor and unit words of the RTD commands. Each public getter passes its pair of
 * variant functions to ForRtdMember, which pairs them with the 2-wire and 4-wire members and lets
 * ConverterForMember call the one that matches. Only the variant called builds its converter, so
 * up to four can exist: two wirings for each of two enumerations.
 */
#include "dmm/tables/CommandConverters.h"
#include "dmm/tables/MemberName.h"

#include "com/interfaces/DorvexEnums.h"
#include "core/cache/EnumCommandConverter.h"

namespace {

// The 2-wire and 4-wire commands ("2WTEMP <sensor> <units>", "4WTEMP ...") take the same words, but each
// member has a converter of its own.
enum class Wiring {
    TwoWire,
    FourWire
};

using SensorConverter = CEnumCommandConverter<DorvexRTDSensorTypeEnum>;
using UnitsConverter = CEnumCommandConverter<DorvexTemperatureUnitsEnum>;

// The body never reads the wiring. The parameter is there to make two distinct functions, each
// with its own static converter; without it both members would share one.
template <Wiring>
IEnumCommandConverter* SensorVariant()
{
    static SensorConverter converter{
        new CEnumCommand<DorvexRTDSensorTypeEnum>("", {
                                                          {DorvexRTDSensorTypeD100, {"D100"}},
                                                          {DorvexRTDSensorTypeF100, {"F100"}},
                                                          {DorvexRTDSensorTypePT100, {"PT100"}},
                                                          {DorvexRTDSensorTypePT385, {"PT385"}},
                                                          {DorvexRTDSensorTypePT3196, {"PT3196"}},
                                                      })};
    return &converter;
}

// Split by wiring in the same way as SensorVariant.
template <Wiring>
IEnumCommandConverter* UnitsVariant()
{
    static UnitsConverter converter{
        new CEnumCommand<DorvexTemperatureUnitsEnum>("", {
                                                             {DorvexTemperatureUnitsCelcius, {"C"}},
                                                             {DorvexTemperatureUnitsFahrenheit, {"F"}},
                                                         })};
    return &converter;
}

// Default (empty member) is the 2-wire member; null for a member that configures no RTD.
template <IEnumCommandConverter* (*TwoWire)(), IEnumCommandConverter* (*FourWire)()>
IEnumCommandConverter* ForRtdMember(const std::string& member)
{
    // The 2-wire entry has to stay first to remain the default.
    return ConverterForMember(member, {{kMemberName<dorvex_members::IDorvexTemperatureRTD_ConfigureRTD_2W>, TwoWire},
                                       {kMemberName<dorvex_members::IDorvexTemperatureRTD_ConfigureRTD_4W>, FourWire}});
}

} // namespace

IEnumCommandConverter* GetRTDSensorTypeCommandConverter(const std::string& member)
{
    // These are function addresses, not calls: "IDorvexTemperatureRTD.ConfigureRTD_4W" runs only
    // the FourWire instance.
    return ForRtdMember<SensorVariant<Wiring::TwoWire>, SensorVariant<Wiring::FourWire>>(member);
}

IEnumCommandConverter* GetTemperatureUnitsCommandConverter(const std::string& member)
{
    return ForRtdMember<UnitsVariant<Wiring::TwoWire>, UnitsVariant<Wiring::FourWire>>(member);
}
