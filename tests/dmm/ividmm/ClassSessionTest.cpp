// IIviDmm on a driver with a session on the simulator: what a class-compliant client sees of the driver's recorded
// state, and a client's whole session through IIviDmm alone, with the commands on the wire.

#include "fakes/driver/ErrorInfoProbe.h"
#include "fakes/meter/MeterOnSimulator.h"

#include <ivi/dmm.h>

#include <cmath>

namespace {

using ClassSession = MeterOnSimulator;

// The top bit is set, which marks a failed HRESULT. The constant is unsigned because the literal
// does not fit a signed 32-bit HRESULT.
constexpr uint32_t kInvalidValue = 0x80047010;

uint32_t Code(HRESULT hr)
{
    // HRESULT is signed, so a failure is negative. The cast lets it compare equal to the unsigned
    // constants above.
    return static_cast<uint32_t>(hr);
}

TEST_F(ClassSession, AfterInitializeTheClassSeesDCVoltsOnAutoRange)
{
    ASSERT_EQ(Initialize(), S_OK) << LastError();
    const CComPtr<IIviDmm> dmm = As<IIviDmm>();
    IviDmmFunctionEnum function{};
    EXPECT_EQ(dmm->get_Function(&function), S_OK) << LastError();
    EXPECT_EQ(function, IviDmmFunctionDCVolts);
    double range = 0;
    EXPECT_EQ(dmm->get_Range(&range), S_OK) << LastError();
    // The class has no separate auto-range flag here: -1 stands in the range itself, as it does
    // when passed to Configure.
    EXPECT_EQ(range, -1.0);
    EXPECT_TRUE(Wire().empty());
}

TEST_F(ClassSession, AFunctionOnlyTheDriverKnowsIsNamedAndBlocksARangeChange)
{
    ASSERT_EQ(Initialize(), S_OK) << LastError();
    const CComPtr<IDorvex> dorvex = As<IDorvex>();
    ASSERT_EQ(dorvex->put_PrimaryFunction(DorvexIviDmmFunctionCapacitance), S_OK);
    // Both property puts only record the driver's state. The empty wire at the end of the test
    // covers them as well as the refused calls.
    ASSERT_EQ(dorvex->put_PrimaryRange(DorvexRange10nF), S_OK);

    const CComPtr<IIviDmm> dmm = As<IIviDmm>();
    IviDmmFunctionEnum function{};
    EXPECT_EQ(Code(dmm->get_Function(&function)), kInvalidValue);
    // The inserted value is a sentence of its own, closing quote included. Each member then
    // appends its own method name, so only the tail differs.
    const std::string notInClass =
        "Dorvex: Invalid value 'DorvexIviDmmFunctionCapacitance not supported by IVI class.'";
    EXPECT_EQ(LastError(), notInClass + " for method 'get_Function', parameter 'val'.");
    // A range put configures again with the recorded function, so a function the class cannot
    // express stops it before the range is looked at.
    EXPECT_EQ(Code(dmm->put_Range(1.0e-6)), kInvalidValue);
    EXPECT_EQ(LastError(), notInClass + " for method 'put_Range', parameter 'val'.");
    double range = 0;
    EXPECT_EQ(dmm->get_Range(&range), S_OK);
    // Reading the range needs no class function. 10 nF comes back as 1.0e-8, so the refused 1.0e-6
    // was not recorded.
    EXPECT_EQ(range, 1.0e-8);
    EXPECT_TRUE(Wire().empty());
}

TEST_F(ClassSession, AClientMeasuresThroughIIviDmmAlone)
{
    sim.SetInput(dorvex::sim::Quantity::DcVolts, 3.25);
    const CComPtr<IIviDmm> dmm = As<IIviDmm>();
    const CComBSTR resource(sim.ResourceName().c_str());
    ASSERT_EQ(dmm->Initialize(resource, VARIANT_FALSE, VARIANT_FALSE, CComBSTR("")), S_OK) << LastError();
    // Drops what opening the session sent, so the comparison at the end covers only this client's
    // own calls.
    ClearWire();

    EXPECT_EQ(dmm->Configure(IviDmmFunctionDCVolts, 10.0, 0.001), S_OK) << LastError();
    IviDmmFunctionEnum function{};
    EXPECT_EQ(dmm->get_Function(&function), S_OK);
    EXPECT_EQ(function, IviDmmFunctionDCVolts);
    double range = 0;
    EXPECT_EQ(dmm->get_Range(&range), S_OK);
    EXPECT_EQ(range, 10.0);

    CComPtr<IIviDmmMeasurement> measurement;
    ASSERT_EQ(dmm->get_Measurement(&measurement), S_OK);
    double reading = 0;
    EXPECT_EQ(measurement->Read(1000, &reading), S_OK) << LastError();
    EXPECT_NEAR(reading, 3.25, 1e-3);
    // Starts as the opposite of the expected answer, so a call that leaves the output unwritten
    // fails the test.
    VARIANT_BOOL over = VARIANT_TRUE;
    EXPECT_EQ(measurement->IsOverRange(reading, &over), S_OK);
    EXPECT_EQ(over, VARIANT_FALSE);

    EXPECT_EQ(dmm->Close(), S_OK) << LastError();
    // The getters, IsOverRange and Close add no line, and neither does the resolution of 0.001
    // given to Configure.
    EXPECT_EQ(Wire(), (Lines{"VDC 10V", "NULLOFF", "READ?"}));
}

TEST_F(ClassSession, RangesMapOntoTheDriversRangesAndBack)
{
    ASSERT_EQ(Initialize(), S_OK) << LastError();
    const CComPtr<IIviDmm> dmm = As<IIviDmm>();
    // Each row holds the range asked for, the first line sent and the range read back. Asking for
    // 5.0 V selects the 10 V range, which reads 10.0, while 1.0 A goes out in milliamps and still
    // reads 1.0.
    struct Case {
        IviDmmFunctionEnum function;
        double range;
        const char* command;
        double reads;
    } const cases[] = {
        {IviDmmFunctionDCVolts, -1.0, "VDC ;", -1.0},
        {IviDmmFunctionDCVolts, 5.0, "VDC 10V", 10.0},
        {IviDmmFunctionDCCurrent, 1.0, "IDC 1000MA", 1.0},
        {IviDmmFunctionACCurrent, 0.5, "IAC 1000MA", 1.0},
        {IviDmmFunctionACPlusDCVolts, 700.0, "VACDC 750V", 750.0},
        {IviDmmFunctionFreq, 5.0e4, "FREQ 100KHZ", 1.0e5},
    };
    for (const Case& c : cases) {
        ClearWire();
        EXPECT_EQ(dmm->Configure(c.function, c.range, 0.0), S_OK) << c.command << ": " << LastError();
        double range = 0;
        EXPECT_EQ(dmm->get_Range(&range), S_OK);
        EXPECT_EQ(range, c.reads) << c.command;
        EXPECT_EQ(Wire(2), (Lines{c.command, "NULLOFF"}));
    }

    // A range put keeps the function and configures the new range.
    ClearWire();
    // The last row left the driver on frequency, so 0.05 means hertz and selects the lowest range,
    // 100 Hz. Reordering the rows changes this expectation.
    EXPECT_EQ(dmm->put_Range(0.05), S_OK) << LastError();
    EXPECT_EQ(Wire(2), (Lines{"FREQ 100HZ", "NULLOFF"}));
}

TEST_F(ClassSession, ARangePutReportsTheFailureOfTheConfigurationItRuns)
{
    ASSERT_EQ(Initialize(), S_OK) << LastError();
    const CComPtr<IIviDmm> dmm = As<IIviDmm>();
    EXPECT_EQ(Code(dmm->put_Range(2000.0)), kInvalidValue);
    // The message names the driver's range property, not put_Range, because the refusal comes from
    // inside the configuration and is passed on unchanged.
    EXPECT_EQ(LastError(), "Dorvex: Invalid value '2000' for method 'put_RangeDCVolts', parameter 'val'.");
    double range = 0;
    EXPECT_EQ(dmm->get_Range(&range), S_OK);
    EXPECT_EQ(range, -1.0);
    EXPECT_TRUE(Wire().empty());
}

} // namespace
