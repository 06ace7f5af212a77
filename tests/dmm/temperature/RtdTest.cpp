// RTD set-up through IDorvexTemperatureRTD: every sensor and unit in both wirings reaches the simulated meter and
// sets it; a value without a command text is refused before anything is sent or left on the command lists.

#include "fakes/dorvex/ProbeDorvex.h"
#include "fakes/driver/ErrorInfoProbe.h"
#include "fakes/meter/MeterOnSimulator.h"

#include <chrono>
#include <string>

namespace {

namespace sim = dorvex::sim;
using namespace std::chrono_literals;

// Expected results, kept unsigned so that they can be compared with what Code() returns.
constexpr uint32_t kInvalidValue = 0x80047010;
constexpr uint32_t kNotInitialized = 0x8004701D;

// HRESULT is a signed type and failure codes have the top bit set, so a failed result is negative;
// the cast gives the unsigned form that matches the constants above.
uint32_t Code(HRESULT hr)
{
    return static_cast<uint32_t>(hr);
}

using Rtd = MeterOnSimulator;

// Takes plain ints so that a test can loop over the enumerators or pass a value that has none. A
// wire count other than 2 selects the 4-wire method.
HRESULT Configure(IDorvexTemperatureRTD* rtd, int wires, int sensor, int units)
{
    const auto s = static_cast<DorvexRTDSensorTypeEnum>(sensor);
    const auto u = static_cast<DorvexTemperatureUnitsEnum>(units);
    return wires == 2 ? rtd->ConfigureRTD_2W(s, u) : rtd->ConfigureRTD_4W(s, u);
}

TEST_F(Rtd, EverySensorAndUnitSetsTheMeterInBothWirings)
{
    ASSERT_EQ(Initialize(), S_OK) << LastError();
    CComPtr<IDorvexTemperatureRTD> rtd;
    ASSERT_EQ(As<IDorvexTemperature>()->get_RTD(&rtd), S_OK);
    // Indexed by the enumerator's value, so the order here must follow the enum, as must the units
    // below.
    const char* const sensors[] = {"D100", "F100", "PT100", "PT385", "PT3196"};
    const char* const units[] = {"C", "F"};
    for (int wires : {2, 4}) {
        for (int sensor = DorvexRTDSensorTypeD100; sensor <= DorvexRTDSensorTypePT3196; ++sensor) {
            for (int unit = DorvexTemperatureUnitsCelcius; unit <= DorvexTemperatureUnitsFahrenheit; ++unit) {
                // For example, 4 wires, sensor 4 and unit 1 give "4WTEMP PT3196 F".
                const std::string line = std::to_string(wires) + "WTEMP " + sensors[sensor] + " " + units[unit];
                SCOPED_TRACE(line);
                // Start from the other wiring and another sensor and unit, so a line that set nothing would show.
                ClearWire();
                // 6 - wires swaps 2 and 4, 1 - unit swaps the units, and the modulo wraps the last
                // sensor to the first: 2, 4, 0 starts from 4, 0, 1.
                ASSERT_EQ(Configure(rtd, 6 - wires, (sensor + 1) % 5, 1 - unit), S_OK) << LastError();
                // Takes the starting command before the wire is cleared again, so that it is not
                // compared with the line under test.
                Wire(1);
                ClearWire();
                ASSERT_EQ(Configure(rtd, wires, sensor, unit), S_OK) << LastError();
                EXPECT_EQ(Wire(1), (Lines{line}));
                // The line above shows what was sent; the state shows that the meter understood
                // it.
                const sim::SimState state = sim.State();
                EXPECT_EQ(state.function, sim::Function::Temperature);
                EXPECT_EQ(state.rtdWires, wires);
                EXPECT_EQ(static_cast<int>(state.rtdSensor), sensor);
                EXPECT_EQ(static_cast<int>(state.temperatureUnits), unit);
            }
        }
    }
    // Checked once after the loops, so it covers the starting commands as well as the 20
    // combinations.
    EXPECT_TRUE(sim.WithInstrument([](sim::SimInstrument& meter) { return meter.PendingErrors().empty(); }));
}

TEST_F(Rtd, AValueWithoutCommandTextIsRefusedAndNothingIsSent)
{
    ASSERT_EQ(Initialize(), S_OK) << LastError();
    CComPtr<IDorvexTemperatureRTD> rtd = As<IDorvexTemperatureRTD>();
    // Each case has one bad argument beside a good one. The message says 'nVal' for sensor and
    // units alike, so only the quoted value tells which was refused.
    const struct {
        int wires, sensor, units;
        const char* message;
    } cases[] = {
        {2, 7, DorvexTemperatureUnitsCelcius,
         "Dorvex: Invalid value '7' for method 'ConfigureRTD_2W', parameter 'nVal'."},
        {2, -1, DorvexTemperatureUnitsFahrenheit,
         "Dorvex: Invalid value '-1' for method 'ConfigureRTD_2W', parameter 'nVal'."},
        {4, DorvexRTDSensorTypePT100, 2, "Dorvex: Invalid value '2' for method 'ConfigureRTD_4W', parameter 'nVal'."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(Code(Configure(rtd, c.wires, c.sensor, c.units)), kInvalidValue);
        // Error information is kept per thread, so it is taken before the next call can replace
        // it.
        const ErrorInfoProbe error = ErrorInfoProbe::Take();
        EXPECT_EQ(error.description, c.message);
        EXPECT_TRUE(IsEqualGUID(error.iid, IID_IDorvexTemperatureRTD));
    }
    // One wait after the loop covers all three refusals.
    EXPECT_FALSE(sim.WaitForBytes(1, 100ms));
}

TEST_F(Rtd, SimulationSendsNothing)
{
    ASSERT_EQ(InitializeSimulated(), S_OK) << LastError();
    CComPtr<IDorvexTemperatureRTD> rtd = As<IDorvexTemperatureRTD>();
    // Valid values still succeed here, in both wirings, although no byte goes out.
    EXPECT_EQ(rtd->ConfigureRTD_2W(DorvexRTDSensorTypePT385, DorvexTemperatureUnitsCelcius), S_OK);
    EXPECT_EQ(rtd->ConfigureRTD_4W(DorvexRTDSensorTypeD100, DorvexTemperatureUnitsFahrenheit), S_OK);
    EXPECT_FALSE(sim.WaitForBytes(1, 100ms));
}

TEST_F(Rtd, TheWayToRtdWorksBeforeInitializeTheMembersDoNot)
{
    CComPtr<IDorvexTemperatureRTD> rtd;
    ASSERT_EQ(As<IDorvexTemperature>()->get_RTD(&rtd), S_OK);
    ASSERT_NE(rtd, nullptr);
    // Both arguments are valid, so the refusal can come only from the missing Initialize.
    EXPECT_EQ(Code(rtd->ConfigureRTD_4W(DorvexRTDSensorTypePT385, DorvexTemperatureUnitsCelcius)), kNotInitialized);
    EXPECT_EQ(LastError(), "Dorvex: A connection to the instrument has not been established.");
}

// The command lists are empty again after a refusal in formatting and after a success.
TEST(RtdCommandLists, AreLeftEmptyWhetherTheValueIsRefusedOrSent)
{
    CComPtr<CComObject<CProbeDorvex>> probe;
    // Attach takes over the reference without adding one.
    probe.Attach(CProbeDorvex::New());
    ASSERT_NE(probe, nullptr);
    ASSERT_EQ(probe->MarkInitialized({.simulate = true}), S_OK);
    CComQIPtr<IDorvexTemperatureRTD> rtd(probe->GetUnknown());
    EXPECT_EQ(Code(rtd->ConfigureRTD_2W(static_cast<DorvexRTDSensorTypeEnum>(9), DorvexTemperatureUnitsCelcius)),
              kInvalidValue);
    EXPECT_EQ(probe->CommandDepth(), 0u);
    EXPECT_EQ(probe->ResponseFormatDepth(), 0u);
    // Runs on the same object straight after the refusal, so this also shows that a refused call
    // does not spoil the next.
    EXPECT_EQ(rtd->ConfigureRTD_4W(DorvexRTDSensorTypePT3196, DorvexTemperatureUnitsFahrenheit), S_OK);
    EXPECT_EQ(probe->CommandDepth(), 0u);
    EXPECT_FALSE(probe->HasCallContextPending());
    // The result is dropped; the call keeps the refusal's error information from reaching a later
    // test on this thread.
    ErrorInfoProbe::Take();
}

} // namespace
