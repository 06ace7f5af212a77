// The serial number: what the identity query of the last real initialisation recorded, kept through Close and a
// simulated initialisation; an empty string, never a null one, when there was none.

#include "fakes/meter/MeterOnSimulator.h"

#include <string>

namespace {

using SerialNumber = MeterOnSimulator;

std::string Serial(IDorvexSystem* system)
{
    CComBSTR serial;
    EXPECT_EQ(system->get_SerialNumber(&serial), S_OK);
    EXPECT_NE(serial.m_str, nullptr);
    return NarrowFromBstr(serial);
}

TEST_F(SerialNumber, ComesFromTheLastRealIdentityQuery)
{
    sim.SetIdentity({"Brevalon", "7452P", "SN-4711", "1.00"});
    ASSERT_EQ(Initialize("", true), S_OK) << LastError();
    CComPtr<IDorvexSystem> system = As<IDorvexSystem>();
    EXPECT_EQ(Serial(system), "SN-4711");

    ASSERT_EQ(As<IIviDriver>()->Close(), S_OK);
    sim.SetIdentity({"Brevalon", "7452P", "SN-0815", "1.00"});
    ASSERT_EQ(InitializeSimulated(), S_OK) << LastError();
    EXPECT_EQ(Serial(system), "SN-4711");
}

TEST_F(SerialNumber, IsEmptyAfterOnlySimulatedInitialization)
{
    ASSERT_EQ(InitializeSimulated(), S_OK) << LastError();
    EXPECT_EQ(Serial(As<IDorvexSystem>()), "");
}

} // namespace
