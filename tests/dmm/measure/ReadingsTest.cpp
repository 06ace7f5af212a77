// Readings against the simulator over TCP: every function's number, the over-range markers, the secondary reading,
// replies that hold no number, a reply cut short, and the simulated readings.

#include "contracts/ReplyQuote.h"
#include "dmm/measure/MeasureFixture.h"

#include "sim/SimTypes.h"

#include <bit>
#include <cmath>
#include <limits>

namespace {

namespace sim = dorvex::sim;

// Both codes have the top bit clear, so SUCCEEDED accepts them and FAILED does not: only comparing
// the code itself tells these warnings from S_OK.
constexpr HRESULT kOverRange = 0x00042001;
constexpr HRESULT kNoSecondary = 0x00044001;
constexpr uint32_t kUnexpectedResponse = 0x80047059;
// A NaN with the sign bit set. NaN compares unequal even to itself, so the tests compare its bits
// through bit_cast, never with EXPECT_EQ on the double.
constexpr uint64_t kOverRangeBits = 0xFFF8000000000000;

class Readings : public MeasureFixture {
protected:
    // Hides the base Open, so that measurement is set together with dmm. The base's reset argument
    // keeps its default, false.
    void Open(const std::string& options = "")
    {
        MeasureFixture::Open(options);
        measurement = As<IDorvexMeasurement>();
    }
    void OpenSimulated()
    {
        MeasureFixture::OpenSimulated();
        measurement = As<IDorvexMeasurement>();
    }

    // A reading and its result; no error information stays behind on success.
    std::pair<HRESULT, double> Read(double maxTime = 1000)
    {
        // Starts at -1, a value no test here expects back, so a member that leaves its output
        // unwritten shows up, also where a failure has to give 0.
        double value = -1;
        const HRESULT hr = measurement->Read(maxTime, &value);
        return {hr, value};
    }
    std::pair<HRESULT, double> ReadSecondary()
    {
        double value = -1;
        const HRESULT hr = measurement->ReadSecondary(&value);
        return {hr, value};
    }
    bool IsOverRange(double value)
    {
        // Starts true, so a call that fails to write its answer cannot pass where false is
        // expected.
        VARIANT_BOOL over = VARIANT_TRUE;
        EXPECT_EQ(measurement->IsOverRange(value, &over), S_OK);
        return over == VARIANT_TRUE;
    }
    // Checks the whole over-range contract of one reading: the warning code, the exact bits, no
    // error information, and IsOverRange agreeing. The error information is taken before
    // IsOverRange is called, so that it reflects the reading.
    void ExpectOverRange(std::pair<HRESULT, double> reading)
    {
        EXPECT_EQ(reading.first, kOverRange);
        EXPECT_EQ(std::bit_cast<uint64_t>(reading.second), kOverRangeBits);
        EXPECT_FALSE(ErrorInfoProbe::Take().present) << "warnings are returned bare";
        EXPECT_TRUE(IsOverRange(reading.second));
    }

    CComPtr<IDorvexMeasurement> measurement;
};

TEST_F(Readings, EveryFunctionReadsItsInput)
{
    Open();
    // The order of the rows matters, because inputs stay set from row to row. The combined rows
    // are root sums of squares: 3 V DC with the 4 V AC left from the row before gives 5, and 0.3 A
    // with 0.4 A gives 0.5.
    const struct {
        DorvexIviDmmFunctionEnum function;
        sim::Quantity quantity;
        double input;
        double expected;
    } cases[] = {
        {DorvexIviDmmFunctionDCVolts, sim::Quantity::DcVolts, 1.5, 1.5},
        {DorvexIviDmmFunctionACVolts, sim::Quantity::AcVolts, 4, 4},
        {DorvexIviDmmFunctionACPlusDCVolts, sim::Quantity::DcVolts, 3, 5}, // with the AC volts above
        {DorvexIviDmmFunctionDCCurrent, sim::Quantity::DcCurrent, -0.25, -0.25},
        {DorvexIviDmmFunctionACCurrent, sim::Quantity::AcCurrent, 0.4, 0.4},
        {DorvexIviDmmFunctionACPlusDCCurrent, sim::Quantity::DcCurrent, 0.3, 0.5}, // with the AC current above
        {DorvexIviDmmFunction2WireRes, sim::Quantity::Resistance, 4700, 4700},
        {DorvexIviDmmFunction4WireRes, sim::Quantity::Resistance, 120, 120},
        {DorvexIviDmmFunctionFreq, sim::Quantity::Frequency, 1000, 1000},
        {DorvexIviDmmFunctionCapacitance, sim::Quantity::Capacitance, 2.2e-7, 2.2e-7},
        {DorvexIviDmmFunctionContinuity, sim::Quantity::ContinuityResistance, 12, 12},
        {DorvexIviDmmFunctionDiode, sim::Quantity::DiodeVolts, 0.6, 0.6},
        {DorvexIviDmmFunctionTemperature, sim::Quantity::TemperatureCelsius, 25, 25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.function);
        sim.SetInput(c.quantity, c.input);
        ASSERT_EQ(dmm->Configure(c.function, -1), S_OK) << LastError();
        for (const double maxTime : {0.0, -1.0, 1e9}) { // traced, not used
            const auto [hr, value] = Read(maxTime);
            EXPECT_EQ(hr, S_OK) << LastError();
            // The tolerance is a thousandth of the expected value, because the rows run from
            // 2.2e-7 to 4700. Without std::abs the -0.25 row would get a negative tolerance.
            EXPECT_NEAR(value, c.expected, std::abs(c.expected) * 1e-3);
            EXPECT_FALSE(IsOverRange(value));
        }
    }
}

// The marker decides, whatever function is recorded: the meter knows what it measured.
TEST_F(Readings, EveryOverRangeMarkerIsOverRange)
{
    Open();
    for (const DorvexIviDmmFunctionEnum function : {DorvexIviDmmFunctionDCVolts, DorvexIviDmmFunctionContinuity}) {
        ASSERT_EQ(dmm->Configure(function, -1), S_OK);
        // The last marker has a blank and a minus sign in front. It must give the same bits as the
        // others, so the sign of the overload does not reach the caller.
        for (const char* marker : {"OVLOAD", "OPEN", "RANGE", "OVFLOW", " -OVLOAD"}) {
            SCOPED_TRACE(std::string(marker) + " in function " + std::to_string(function));
            sim.SetCannedReply("READ?", marker);
            ExpectOverRange(Read());
        }
    }
    sim.WithInstrument([](auto& meter) { meter.ClearCannedReplies(); });

    // The meter's own markers, from its inputs.
    ASSERT_EQ(dmm->Configure(DorvexIviDmmFunctionDCVolts, 10), S_OK);
    // 12 V against the range of 10 configured above: this time the marker comes from the simulated
    // meter and not from a canned reply.
    sim.SetInput(sim::Quantity::DcVolts, 12);
    ExpectOverRange(Read());
    ASSERT_EQ(dmm->Continuity(), S_OK);
    sim.SetInput(sim::Quantity::ContinuityResistance, 1e6);
    ExpectOverRange(Read());
}

TEST_F(Readings, AReplyWithoutANumberIsAnUnexpectedResponse)
{
    Open();
    // A number with more behind it is no reading either: a byte flipped on the line, or another reply. The failure
    // quotes it.
    for (const char* reply : {"#x", "", "  ", "nan", "inf", "E+00", "+", "-.x", "-5e-3V", ".5,7", "+1.23456U+03",
                              "+1.25E+00garbage", "1 2"}) {
        SCOPED_TRACE(reply);
        // Canned, so the reply does not depend on the configured function or the inputs.
        sim.SetCannedReply("READ?", reply);
        const auto [hr, value] = Read();
        EXPECT_EQ(Code(hr), kUnexpectedResponse);
        // The output is written on failure too: 0 replaces the -1 that Read started with.
        EXPECT_EQ(value, 0.0);
        EXPECT_EQ(LastError(), "Dorvex: Unexpected response from the instrument.\r\n" + ReplyQuote("READ?", reply));
    }
    // Blanks and line ends around the number are no part of the reply.
    for (const auto& [reply, expected] : {std::pair{"  +1.23456E+00", 1.23456}, std::pair{"-5e-3 \r", -5e-3},
                                          std::pair{".5", 0.5}, std::pair{"1.5e+003", 1500.0}}) {
        SCOPED_TRACE(reply);
        sim.SetCannedReply("READ?", reply);
        const auto [hr, value] = Read();
        EXPECT_EQ(hr, S_OK);
        // Exact on purpose: the reply has to convert to the same double as the literal beside it,
        // with a three-digit exponent as well, where 1.5e+003 gives 1500.
        EXPECT_EQ(value, expected);
    }
}

// A reply cut short fails with the session's failure; no number had arrived whole, so the value is 0.
TEST_F(Readings, AFailedQueryKeepsItsCode)
{
    Open();
    // An ordinary input, so that the failure can come only from the cut and not from an over-range
    // or unreadable reply.
    sim.SetInput(sim::Quantity::DcVolts, 1.5);
    sim.CloseDuringNextReply(4);
    const auto [hr, value] = Read();
    EXPECT_TRUE(FAILED(hr));
    // Separates a broken connection from a reply that arrived whole but held no number.
    EXPECT_NE(Code(hr), kUnexpectedResponse);
    EXPECT_NE(LastError(), "");
    EXPECT_EQ(value, 0.0);
}

TEST_F(Readings, SecondaryReadings)
{
    Open();
    {
        // No secondary function: nothing is sent.
        const auto [hr, value] = ReadSecondary();
        // A missing secondary function is a warning with the over-range bits as its value, so a
        // caller tells the two cases apart by the code alone.
        EXPECT_EQ(hr, kNoSecondary);
        EXPECT_EQ(std::bit_cast<uint64_t>(value), kOverRangeBits);
        EXPECT_FALSE(ErrorInfoProbe::Take().present);
        EXPECT_EQ(Wire(), Lines{});
    }

    ASSERT_EQ(dmm->Configure(DorvexIviDmmFunctionACVolts, -1), S_OK);
    ASSERT_EQ(dmm->ConfigureSecondary(DorvexSecondaryFunctionDCVolts, DorvexSecondaryRangeAutoRange), S_OK);
    sim.SetInput(sim::Quantity::DcVolts, 2.5);
    // The lines sent by the two configuring calls are taken and cleared first, so that the check
    // after the reading sees its query alone.
    Wire(3);
    ClearWire();
    const auto [hr, value] = ReadSecondary();
    EXPECT_EQ(hr, S_OK) << LastError();
    EXPECT_NEAR(value, 2.5, 2.5e-3);
    EXPECT_EQ(Wire(1), Lines{"READ2?"});

    for (const char* marker : {"RANGE", "OVLOAD", "OPEN", "OVFLOW"}) {
        SCOPED_TRACE(marker);
        sim.SetCannedReply("READ2?", marker);
        ExpectOverRange(ReadSecondary());
    }
    // Neither a number nor a marker, so the secondary reading refuses it just as the primary one
    // does.
    sim.SetCannedReply("READ2?", "?");
    EXPECT_EQ(Code(ReadSecondary().first), kUnexpectedResponse);

    // Over range of a fixed secondary current range, from the meter's inputs.
    sim.WithInstrument([](auto& meter) { meter.ClearCannedReplies(); });
    ASSERT_EQ(dmm->ConfigureSecondary(DorvexSecondaryFunctionACCurrent, DorvexSecondaryRange10mA), S_OK);
    // 0.5 A is fifty times the fixed 10 mA range.
    sim.SetInput(sim::Quantity::AcCurrent, 0.5);
    ExpectOverRange(ReadSecondary());
}

TEST_F(Readings, SimulatedReadingsNeedNoInstrument)
{
    OpenSimulated();
    const auto [hr, value] = Read();
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(value, 1.234);
    // Simulation still honours the recorded state: without a secondary function the reading gives
    // the warning, and after ConfigureSecondary the simulated value.
    EXPECT_EQ(ReadSecondary().first, kNoSecondary);
    ASSERT_EQ(dmm->ConfigureSecondary(DorvexSecondaryFunctionDCVolts, DorvexSecondaryRangeAutoRange), S_OK);
    EXPECT_EQ(ReadSecondary(), (std::pair<HRESULT, double>{S_OK, 1.234}));
    EXPECT_FALSE(IsOverRange(std::numeric_limits<double>::quiet_NaN())); // a simulated reading never is
    // Counts bytes at the simulator, so even traffic that formed no whole line would show.
    EXPECT_EQ(sim.ReceivedByteCount(), 0u);
}

TEST_F(Readings, AnyNaNIsOverRangeAndNothingElse)
{
    // On the simulator, not simulated: a simulated session answers false even for a NaN.
    Open();
    // The marker itself, a positive quiet NaN and a signalling one. Sign, quiet bit and payload
    // make no difference.
    for (const double value : {std::bit_cast<double>(kOverRangeBits), std::numeric_limits<double>::quiet_NaN(),
                               std::bit_cast<double>(uint64_t{0x7FF0000000000001})})
        EXPECT_TRUE(IsOverRange(value));
    // Infinity shares the all-ones exponent of a NaN but has a zero fraction, so a test of the
    // exponent alone would wrongly take it for over range.
    for (const double value : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(), 0.0,
                               -1e308, std::numeric_limits<double>::denorm_min()})
        EXPECT_FALSE(IsOverRange(value));
}

TEST_F(Readings, ReadingsNeedInitialize)
{
    // Taken directly, because Open would also initialize. The interface can be had before
    // Initialize; its members then refuse to work.
    measurement = As<IDorvexMeasurement>();
    double value = -1;
    EXPECT_EQ(Code(measurement->Read(0, &value)), kNotInitialized);
    EXPECT_EQ(Code(measurement->ReadSecondary(&value)), kNotInitialized);
    VARIANT_BOOL over = VARIANT_TRUE;
    EXPECT_EQ(Code(measurement->IsOverRange(0, &over)), kNotInitialized);
}

} // namespace
