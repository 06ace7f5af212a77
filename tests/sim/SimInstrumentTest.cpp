/*
 * Sends command text to a SimInstrument through ProcessLine(), without a network, and checks the
 * reply, the configured state, the event status register and the error queue. Units separated by
 * ";" run from left to right, so a later unit works on the state an earlier one left, and their
 * replies come back joined by ";". Readings derive from inputs set through Signal(), with a small
 * noise that the tolerances allow for. "*ESR?" clears the register and "EER?" takes one number off
 * the queue, so a test can read each result only once.
 */
#include "sim/SimInstrument.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ostream>
#include <regex>
#include <string>

#include "sim/SimSignal.h"

namespace dorvex::sim {
namespace {

// Runs the lines in order and returns the reply of the last one.
std::optional<std::string> RunLines(SimInstrument& meter, std::initializer_list<std::string_view> lines)
{
    // Each line overwrites the reply, so a query followed by a plain command yields nullopt, as
    // does an empty list.
    std::optional<std::string> reply;
    for (std::string_view line : lines)
        reply = meter.ProcessLine(line);
    return reply;
}

double ReadNumber(SimInstrument& meter, std::string_view query = "READ?")
{
    // A missing reply records a failure but lets the test go on with 0.0. strtod() also gives 0.0
    // for a word such as "OVLOAD", so overloads are checked on the reply text in
    // SimOverloadReplies.
    const std::optional<std::string> reply = meter.ProcessLine(query);
    EXPECT_TRUE(reply.has_value());
    return reply ? std::strtod(reply->c_str(), nullptr) : 0.0;
}

// --- configuration commands ---------------------------------------------------------------------------------

struct ConfigCase {
    // Becomes part of the test's name, so it must be unique within the table and hold only
    // letters, digits and underscores.
    const char* name;
    const char* line;
    Function function;
    const char* range;
    SecondaryFunction secondary;
    ProcessedMode processed;
    // The whole register, not a mask: a bit set beyond the expected one fails the case too.
    std::uint8_t esr;
};

// GoogleTest finds this overload through the struct's namespace and prints the command line in
// failure messages instead of the raw bytes of the struct.
void PrintTo(const ConfigCase& c, std::ostream* os)
{
    *os << c.line;
}

class SimConfigCommands : public ::testing::TestWithParam<ConfigCase> {};

TEST_P(SimConfigCommands, SetStateOrFlagTheError)
{
    const ConfigCase& c = GetParam();
    SimInstrument meter;
    // A configuration line answers nothing even when it is refused; the refusal shows only in the
    // event status register.
    EXPECT_EQ(meter.ProcessLine(c.line), std::nullopt);
    const SimState& state = meter.State();
    EXPECT_EQ(state.function, c.function);
    EXPECT_EQ(state.range, c.range);
    EXPECT_EQ(state.secondary, c.secondary);
    EXPECT_EQ(state.processed, c.processed);
    EXPECT_EQ(meter.EventStatus(), c.esr);
}

using F = Function;
using S = SecondaryFunction;
using P = ProcessedMode;
constexpr std::uint8_t kOk = 0;

// A refused unit changes nothing, so the error rows expect what the units before it left. "VAC;DB
// 601" keeps AcVolts without a processed mode, and "VDC 11V" keeps the power-on state, DcVolts
// with automatic range. Unreadable text is a command error and a readable but unsuitable value an
// execution error: "DB 6OO" is spelled with two letters O and gives the first, while 601 is a
// number outside the accepted impedances and gives the second.
INSTANTIATE_TEST_SUITE_P(
    Sim, SimConfigCommands,
    ::testing::Values(
        // Function and range texts exactly as the driver formats them; ";" alone means automatic range.
        ConfigCase{"DcVolts10V", "VDC 10V", F::DcVolts, "10V", S::None, P::None, kOk},
        ConfigCase{"AcVoltsAuto", "VAC ;", F::AcVolts, "", S::None, P::None, kOk},
        ConfigCase{"AcDcVolts750V", "VACDC 750V", F::AcDcVolts, "750V", S::None, P::None, kOk},
        ConfigCase{"DcCurrent1000mA", "IDC 1000MA", F::DcCurrent, "1000MA", S::None, P::None, kOk},
        ConfigCase{"AcDcCurrent10A", "IACDC 10A", F::AcDcCurrent, "10A", S::None, P::None, kOk},
        ConfigCase{"FourWire10K", "4WOHMS 10K", F::Resistance4W, "10K", S::None, P::None, kOk},
        ConfigCase{"TwoWire100", "2WOHMS 100", F::Resistance2W, "100", S::None, P::None, kOk},
        ConfigCase{"Freq100KHz", "FREQ 100KHZ", F::Frequency, "100KHZ", S::None, P::None, kOk},
        ConfigCase{"Cap100nF", "CAP 100NF", F::Capacitance, "100NF", S::None, P::None, kOk},
        ConfigCase{"ContinuityAuto", "CONT ;", F::Continuity, "", S::None, P::None, kOk},
        ConfigCase{"Diode", "DIODE", F::Diode, "", S::None, P::None, kOk},
        ConfigCase{"TemperatureAuto", "TEMP ;", F::Temperature, "", S::None, P::None, kOk},
        ConfigCase{"LowerCaseAccepted", "vdc 1000mv", F::DcVolts, "1000MV", S::None, P::None, kOk},
        // A range of another function is a wrong setting; an unknown word is a syntax error. Neither changes state.
        ConfigCase{"AcRangeOnDc", "IDC 750V", F::DcVolts, "", S::None, P::None, kEsrExecutionError},
        ConfigCase{"RangeOnDiode", "DIODE 10V", F::DcVolts, "", S::None, P::None, kEsrExecutionError},
        ConfigCase{"UnknownRangeWord", "VDC 11V", F::DcVolts, "", S::None, P::None, kEsrCommandError},
        ConfigCase{"TwoRanges", "VDC 10V 100V", F::DcVolts, "", S::None, P::None, kEsrCommandError},
        // Secondary measurement.
        ConfigCase{"SecondaryVoltsOnAc", "VAC;VDC2 ;", F::AcVolts, "", S::DcVolts, P::None, kOk},
        ConfigCase{"SecondaryCurrentAuto", "VDC;IDC2", F::DcVolts, "", S::DcCurrent, P::None, kOk},
        ConfigCase{"SecondaryCurrentFixed", "VDC;IAC2 100MA", F::DcVolts, "", S::AcCurrent, P::None, kOk},
        ConfigCase{"SecondaryFreqOnAcCurrent", "IAC;FREQ2 ;", F::AcCurrent, "", S::Frequency, P::None, kOk},
        ConfigCase{"SecondarySameAsPrimary", "VDC;VDC2", F::DcVolts, "", S::None, P::None, kEsrExecutionError},
        ConfigCase{"SecondaryFreqOnDc", "VDC;FREQ2 ;", F::DcVolts, "", S::None, P::None, kEsrExecutionError},
        ConfigCase{"SecondaryVoltsWithRange", "VDC;VAC2 10MA", F::DcVolts, "", S::None, P::None, kEsrExecutionError},
        ConfigCase{"FunctionChangeClearsSecondary", "VAC;VDC2;IDC", F::DcCurrent, "", S::None, P::None, kOk},
        // Processed measurements.
        ConfigCase{"Db600OnAc", "VAC;DB 600", F::AcVolts, "", S::None, P::Decibels, kOk},
        ConfigCase{"DbOnDc", "VDC;DB 600", F::DcVolts, "", S::None, P::None, kEsrExecutionError},
        ConfigCase{"DbUnlistedImpedance", "VAC;DB 601", F::AcVolts, "", S::None, P::None, kEsrExecutionError},
        ConfigCase{"DbNotANumber", "VAC;DB 6OO", F::AcVolts, "", S::None, P::None, kEsrCommandError},
        ConfigCase{"WattsOnAc", "VAC;WATTS 8", F::AcVolts, "", S::None, P::Watts, kOk},
        ConfigCase{"WattsOnResistance", "2WOHMS;WATTS 8", F::Resistance2W, "", S::None, P::None, kEsrExecutionError},
        ConfigCase{"WattsZeroImpedance", "VDC;WATTS 0", F::DcVolts, "", S::None, P::None, kEsrExecutionError},
        ConfigCase{"VaOnDc", "VDC;VA", F::DcVolts, "", S::None, P::VoltAmperes, kOk},
        ConfigCase{"AxbAnyFunction", "2WOHMS;AXB 2 0.5", F::Resistance2W, "", S::None, P::AxPlusB, kOk},
        ConfigCase{"AxbMissingB", "AXB 2", F::DcVolts, "", S::None, P::None, kEsrCommandError},
        ConfigCase{"AxbNotFinite", "AXB inf 0", F::DcVolts, "", S::None, P::None, kEsrCommandError},
        ConfigCase{"CancelEndsAxb", "AXB 2 0.5;CANCEL", F::DcVolts, "", S::None, P::None, kOk},
        ConfigCase{"CancelLeavesDb", "VAC;DB 600;CANCEL", F::AcVolts, "", S::None, P::Decibels, kOk},
        ConfigCase{"DbOffEndsDb", "VAC;DB 600;DBOFF", F::AcVolts, "", S::None, P::None, kOk},
        ConfigCase{"FunctionChangeCancelsProcessed", "VDC;VA;VAC", F::AcVolts, "", S::None, P::None, kOk},
        // Syntax.
        ConfigCase{"UnknownHeader", "VOLTS 10", F::DcVolts, "", S::None, P::None, kEsrCommandError},
        ConfigCase{"ParameterOnNull", "NULL 1", F::DcVolts, "", S::None, P::None, kEsrCommandError},
        ConfigCase{"UnknownSpeed", "SPEED MEDIUM", F::DcVolts, "", S::None, P::None, kEsrCommandError},
        ConfigCase{"EmptyUnitsIgnored", " ; ;;VDC 10V; ", F::DcVolts, "10V", S::None, P::None, kOk},
        ConfigCase{"ErrorDoesNotStopTheLine", "FOO;VDC 100V", F::DcVolts, "100V", S::None, P::None, kEsrCommandError}),
    [](const auto& info) { return std::string(info.param.name); });

// Tries all 20 combinations of two wire counts, five sensors and two units.
TEST(SimInstrumentRtd, AcceptsEverySensorAndUnitText)
{
    const std::pair<const char*, RtdSensor> sensors[] = {{"D100", RtdSensor::D100},
                                                         {"F100", RtdSensor::F100},
                                                         {"PT100", RtdSensor::PT100},
                                                         {"PT385", RtdSensor::PT385},
                                                         {"PT3196", RtdSensor::PT3196}};
    const std::pair<const char*, TemperatureUnits> units[] = {{"C", TemperatureUnits::Celsius},
                                                              {"F", TemperatureUnits::Fahrenheit}};
    for (const auto& [header, wires] : {std::pair{"2WTEMP", 2}, std::pair{"4WTEMP", 4}}) {
        for (const auto& [sensorText, sensor] : sensors) {
            for (const auto& [unitText, unit] : units) {
                // A new meter for each line, so a setting left by the previous combination cannot
                // make this one pass.
                SimInstrument meter;
                const std::string line = std::string(header) + ' ' + sensorText + ' ' + unitText;
                meter.ProcessLine(line);
                // Adds the line to the message of any expectation that fails below, which would
                // otherwise not say which combination it was.
                SCOPED_TRACE(line);
                EXPECT_EQ(meter.EventStatus(), 0);
                EXPECT_EQ(meter.State().function, Function::Temperature);
                EXPECT_EQ(meter.State().rtdWires, wires);
                EXPECT_EQ(meter.State().rtdSensor, sensor);
                EXPECT_EQ(meter.State().temperatureUnits, unit);
            }
        }
    }
}

TEST(SimInstrumentRtd, RejectsUnknownSensorUnitOrMissingWord)
{
    // The lines fail in turn on the sensor, the unit, a missing unit and both words missing.
    for (const char* line : {"2WTEMP PT1000 C", "4WTEMP PT385 K", "2WTEMP PT385", "4WTEMP"}) {
        SimInstrument meter;
        meter.ProcessLine(line);
        EXPECT_EQ(meter.EventStatus(), kEsrCommandError) << line;
        // The command is refused as a whole: even a line with a valid sensor does not switch the
        // meter to temperature.
        EXPECT_EQ(meter.State().function, Function::DcVolts) << line;
    }
}

// --- status and common commands -----------------------------------------------------------------------------

TEST(SimInstrumentStatus, IdentityReplyCarriesTheConfiguredFields)
{
    SimInstrument meter(SimIdentity{"Brevalon", "7452", "A-17", "2.3"});
    EXPECT_EQ(meter.ProcessLine("*IDN?"), "Brevalon,7452,A-17,2.3");
}

TEST(SimInstrumentStatus, EsrIsReadAndClearedAndErrorsQueueInOrder)
{
    SimInstrument meter;
    // Three refusals: "FOO" is an unknown header (bit 0x20, number 1), "VDC 750V" a range of
    // another function (0x10, number 3) and "WATTS x" a bad parameter (0x20 again, number 2). The
    // register merges the repeated bit, while the queue keeps all three numbers.
    RunLines(meter, {"FOO", "VDC 750V", "WATTS x"});
    EXPECT_EQ(meter.ProcessLine("*ESR?"), "48"); // command 0x20 | execution 0x10
    EXPECT_EQ(meter.ProcessLine("*ESR?"), "0");
    // Reading the register did not touch the queue. Each "EER?" takes the oldest number, and the
    // fourth finds the queue empty and gets 0.
    EXPECT_EQ(meter.ProcessLine("EER?;EER?;EER?;EER?"), "1;3;2;0");
}

TEST(SimInstrumentStatus, ClsClearsRegisterAndQueue)
{
    SimInstrument meter;
    // Without "*CLS" the "FOO" would leave 32 in the register and 1 in the queue.
    RunLines(meter, {"FOO", "*CLS"});
    EXPECT_EQ(meter.ProcessLine("*ESR?;EER?"), "0;0");
}

TEST(SimInstrumentStatus, ErrorQueueKeepsTheOldestWhenFull)
{
    SimInstrument meter;
    // This first error differs from the later ones, so the front of the queue shows whether the
    // oldest entry survived. The loop must go on adding errors past kErrorQueueCapacity for the
    // test to mean anything.
    meter.ProcessLine("VDC 750V");
    for (int i = 0; i < 40; ++i)
        meter.ProcessLine("FOO");
    // An assertion rather than an expectation, because front() on an empty queue would be
    // undefined.
    ASSERT_EQ(meter.PendingErrors().size(), SimInstrument::kErrorQueueCapacity);
    EXPECT_EQ(meter.PendingErrors().front(), static_cast<int>(SimError::OutOfRange));
}

TEST(SimInstrumentStatus, ResetRestoresPowerOnStateButKeepsStatus)
{
    SimInstrument meter;
    // Moves each setting checked below away from its power-on value, so a reset that skipped one
    // would show. The final "FOO" leaves an error that the reset has to keep.
    RunLines(meter, {"VAC 10V;VDC2;DB 600;SPEED FAST;NULL", "4WTEMP D100 F", "FOO"});
    // "*RST" answers nothing, so the joined reply is the "1" of "*OPC?" alone.
    EXPECT_EQ(meter.ProcessLine("*RST;*OPC?"), "1");
    const SimState& state = meter.State();
    EXPECT_EQ(state.function, Function::DcVolts);
    EXPECT_EQ(state.range, "");
    EXPECT_FALSE(state.null);
    EXPECT_EQ(state.rate, ReadingRate::Slow);
    EXPECT_EQ(state.rtdSensor, RtdSensor::PT385);
    EXPECT_EQ(state.temperatureUnits, TemperatureUnits::Celsius);
    // The 32 and the 1 come from the "FOO" sent before the reset.
    EXPECT_EQ(meter.ProcessLine("*ESR?;EER?"), "32;1");
}

TEST(SimInstrumentStatus, OversizedLineIsADeviceError)
{
    SimInstrument meter;
    meter.ReportOversizedLine();
    // An oversized line has its own bit, 8, and number, 5, so it cannot be mistaken for the 32 and
    // 1 of an unknown header.
    EXPECT_EQ(meter.ProcessLine("*ESR?;EER?"), "8;5");
}

TEST(SimInstrumentStatus, QueryArgumentsAreRejectedWithoutReply)
{
    SimInstrument meter;
    // A query with a stray argument gets no reply at all, unlike a well-formed query the meter
    // cannot serve, which answers zero.
    EXPECT_EQ(meter.ProcessLine("READ? 1"), std::nullopt);
    EXPECT_EQ(meter.EventStatus(), kEsrCommandError);
}

// --- readings -----------------------------------------------------------------------------------------------

TEST(SimInstrumentReadings, ReadingFormatFollowsRate)
{
    SimInstrument meter;
    // The slow rate prints five decimals and the fast rate four; both need an explicit sign and a
    // two-digit exponent.
    const std::regex slow(R"([+-]\d\.\d{5}E[+-]\d{2})");
    const std::regex fast(R"([+-]\d\.\d{4}E[+-]\d{2})");
    EXPECT_TRUE(std::regex_match(*meter.ProcessLine("READ?"), slow));
    meter.ProcessLine("SPEED FAST");
    EXPECT_TRUE(std::regex_match(*meter.ProcessLine("READ?"), fast));
    EXPECT_EQ(FormatReading(-0.000123, ReadingRate::Slow), "-1.23000E-04");
}

TEST(SimInstrumentReadings, SameSeedSameReadingsOtherSeedOthers)
{
    SimInstrument a({}, 7);
    SimInstrument b({}, 7);
    SimInstrument c({}, 8);
    const std::string line = "READ?;READ?;VAC;READ?";
    const auto first = a.ProcessLine(line);
    EXPECT_EQ(first, b.ProcessLine(line));
    // The three readings are compared as one joined text, so a difference in any of them is
    // enough.
    EXPECT_NE(first, c.ProcessLine(line));
}

TEST(SimInstrumentReadings, ReadingFollowsTheInput)
{
    SimInstrument meter;
    meter.Signal().SetInput(Quantity::DcVolts, -2.5);
    // The tolerance is a thousandth of the input, ten times the largest noise.
    EXPECT_NEAR(ReadNumber(meter), -2.5, 2.5e-3);
}

struct OverloadCase {
    const char* name;
    const char* setup;
    Quantity quantity;
    // In the base unit of the quantity, whatever the range text says: 0.05 is 50 mA and so lies
    // beyond "10MA".
    double input;
    const char* query;
    const char* reply; // nullptr: a number
};

void PrintTo(const OverloadCase& c, std::ostream* os)
{
    *os << c.setup << " -> " << c.query;
}

class SimOverloadReplies : public ::testing::TestWithParam<OverloadCase> {};

TEST_P(SimOverloadReplies, MarkValuesBeyondRange)
{
    const OverloadCase& c = GetParam();
    SimInstrument meter;
    meter.ProcessLine(c.setup);
    // Set after the set-up line, so a "NULL" in a set-up would take its offset from the earlier
    // input.
    meter.Signal().SetInput(c.quantity, c.input);
    const std::optional<std::string> reply = meter.ProcessLine(c.query);
    ASSERT_TRUE(reply.has_value());
    // A null reply needs its own branch, since comparing a string with a null pointer is
    // undefined. Only the shape of the number is checked here; SimReadingValues checks values.
    if (c.reply) {
        EXPECT_EQ(*reply, c.reply);
    } else {
        EXPECT_TRUE(std::regex_match(*reply, std::regex(R"([+-]\d\.\d+E[+-]\d{2})"))) << *reply;
    }
    // An overload is an ordinary answer, not an error, so no status bit may be set.
    EXPECT_EQ(meter.EventStatus(), 0);
}

// The word depends on what overflowed. On the primary, 12 V in the 10 V range gives "OVLOAD",
// while automatic range still shows 500 V and gives up at 1500 V. On the secondary, a fixed range
// gives "RANGE" and an exhausted automatic one "OVLOAD". Watts and volt-amperes answer "OVFLOW"
// when an input they need is beyond range. Results that are not finite count as overloads too: the
// decibels of 0 V, and 1e308 times 10. An open continuity circuit stays "OPEN" even with a scale
// applied.
INSTANTIATE_TEST_SUITE_P(
    Sim, SimOverloadReplies,
    ::testing::Values(
        OverloadCase{"FixedRangeExceeded", "VDC 10V", Quantity::DcVolts, 12.0, "READ?", "OVLOAD"},
        OverloadCase{"NegativeBeyondRange", "VDC 10V", Quantity::DcVolts, -12.0, "READ?", "OVLOAD"},
        OverloadCase{"AutoRangeFits", "VDC ;", Quantity::DcVolts, 500.0, "READ?", nullptr},
        OverloadCase{"AutoRangeExhausted", "VDC ;", Quantity::DcVolts, 1500.0, "READ?", "OVLOAD"},
        OverloadCase{"AcBeyond750", "VAC", Quantity::AcVolts, 800.0, "READ?", "OVLOAD"},
        OverloadCase{"OpenCircuit", "CONT", Quantity::ContinuityResistance, 1e6, "READ?", "OPEN"},
        OverloadCase{"OpenDiode", "DIODE", Quantity::DiodeVolts, 3.0, "READ?", "OVLOAD"},
        OverloadCase{"RtdBeyondSpan", "2WTEMP PT385 C", Quantity::TemperatureCelsius, 900.0, "READ?", "OVLOAD"},
        OverloadCase{"SecondaryFixedRange", "VDC;IDC2 10MA", Quantity::DcCurrent, 0.05, "READ2?", "RANGE"},
        OverloadCase{"SecondaryAutoExhausted", "VDC;IDC2", Quantity::DcCurrent, 20.0, "READ2?", "OVLOAD"},
        OverloadCase{"SecondaryFits", "VAC;FREQ2", Quantity::Frequency, 5e4, "READ2?", nullptr},
        OverloadCase{"WattsOfOverloadedVolts", "VDC 10V;WATTS 8", Quantity::DcVolts, 20.0, "WATTS?", "OVFLOW"},
        OverloadCase{"VaWithCurrentBeyond10A", "VDC;VA", Quantity::DcCurrent, 20.0, "VA?", "OVFLOW"},
        OverloadCase{"DbOfNoSignal", "VAC;DB 600", Quantity::AcVolts, 0.0, "READ?", "OVLOAD"},
        OverloadCase{"AxbBeyondDoubles", "VDC;AXB 1e308 0", Quantity::DcVolts, 10.0, "READ?", "OVLOAD"},
        OverloadCase{"ContinuityWithAxbStaysOpen", "CONT;AXB 2 0", Quantity::ContinuityResistance, 1e6, "READ?",
                     "OPEN"}),
    [](const auto& info) { return std::string(info.param.name); });

// Each reading answers from the quantity of the configured function and processed mode: the inputs differ, so a
// reading taken from the wrong terminal shows.
struct ReadingCase {
    const char* name;
    const char* line; // set-up and query
    // In the unit the meter prints, so the Fahrenheit case expects 77 for an input of 25 degrees
    // Celsius.
    double expected;
};

void PrintTo(const ReadingCase& c, std::ostream* os)
{
    *os << c.line;
}

class SimReadingValues : public ::testing::TestWithParam<ReadingCase> {};

TEST_P(SimReadingValues, FollowTheConfiguredFunction)
{
    const ReadingCase& c = GetParam();
    SimInstrument meter;
    const std::pair<Quantity, double> inputs[] = {
        {Quantity::DcVolts, 2.5},        {Quantity::AcVolts, 0.5},
        {Quantity::DcCurrent, 0.02},     {Quantity::AcCurrent, 0.03},
        {Quantity::Resistance, 4700},    {Quantity::Frequency, 1000},
        {Quantity::Capacitance, 2.2e-7}, {Quantity::ContinuityResistance, 0.8},
        {Quantity::DiodeVolts, 0.6},     {Quantity::TemperatureCelsius, 25}};
    for (const auto& [quantity, value] : inputs)
        meter.Signal().SetInput(quantity, value);
    // Only the last unit may answer: a reply from any set-up unit would be joined in front and
    // fail the pattern below.
    const std::optional<std::string> reply = meter.ProcessLine(c.line);
    ASSERT_TRUE(reply.has_value());
    ASSERT_TRUE(std::regex_match(*reply, std::regex(R"([+-]\d\.\d{5}E[+-]\d{2})"))) << *reply;
    // The noise is at most 1e-4 of the input; six digits are printed.
    const double tolerance = c.expected == 0.0 ? 1e-3 : 1e-3 * std::fabs(c.expected);
    // The tolerance leaves room for noise passed through a calculation. A noise of 1e-4 on the 0.5
    // V input moves the decibel result by about 0.0009, against 0.0038 allowed. The null case
    // expects 0, where a relative tolerance would vanish, so it uses a fixed 1e-3.
    EXPECT_NEAR(std::strtod(reply->c_str(), nullptr), c.expected, tolerance);
    EXPECT_EQ(meter.EventStatus(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Sim, SimReadingValues,
    ::testing::Values(
        ReadingCase{"DcVolts", "VDC 10V;READ?", 2.5}, ReadingCase{"AcVolts", "VAC ;;READ?", 0.5},
        ReadingCase{"AcDcVolts", "VACDC 10V;READ?", 2.5495098}, ReadingCase{"DcCurrent", "IDC 100MA;READ?", 0.02},
        ReadingCase{"AcCurrent", "IAC;READ?", 0.03}, ReadingCase{"AcDcCurrent", "IACDC 1000MA;READ?", 0.0360555},
        ReadingCase{"TwoWire", "2WOHMS 10K;READ?", 4700}, ReadingCase{"FourWire", "4WOHMS;READ?", 4700},
        ReadingCase{"Frequency", "FREQ 10KHZ;READ?", 1000}, ReadingCase{"Capacitance", "CAP;READ?", 2.2e-7},
        ReadingCase{"Continuity", "CONT ;;READ?", 0.8}, ReadingCase{"Diode", "DIODE;READ?", 0.6},
        ReadingCase{"Temperature", "TEMP ;;READ?", 25}, ReadingCase{"RtdFahrenheit", "2WTEMP D100 F;READ?", 77},
        ReadingCase{"Null", "VDC;NULL;READ?", 0.0}, ReadingCase{"Db600", "VAC;DB 600;READ?", -3.8021124},
        ReadingCase{"DbOff", "VAC;DB 50;DBOFF;READ?", 0.5}, ReadingCase{"AxPlusB", "2WOHMS;AXB 2 -1e+003;READ?", 8400},
        ReadingCase{"AxbCancelled", "VDC;AXB 2 0.5;CANCEL;READ?", 2.5},
        ReadingCase{"WattsDc", "VDC;WATTS 8;WATTS?", 0.78125}, ReadingCase{"WattsAc", "VAC;WATTS 50;WATTS?", 0.005},
        ReadingCase{"VaDc", "VDC;VA;VA?", 0.05}, ReadingCase{"VaAc", "VAC;VA;VA?", 0.015},
        ReadingCase{"SecondaryDcVolts", "VAC;VDC2 ;;READ2?", 2.5},
        ReadingCase{"SecondaryAcVolts", "VDC;VAC2 ;;READ2?", 0.5},
        ReadingCase{"SecondaryDcCurrent", "VDC;IDC2;READ2?", 0.02},
        ReadingCase{"SecondaryAcCurrentFixed", "VDC;IAC2 100MA;READ2?", 0.03},
        ReadingCase{"SecondaryFrequency", "IAC;FREQ2 ;;READ2?", 1000}),
    [](const auto& info) { return std::string(info.param.name); });

// What the driver's status and utility queries get back, refusals included: each refusal sets its event status
// bit and queues its number for "EER?".
struct ReplyCase {
    const char* name;
    const char* line;
    // Null means that the line must get no reply at all, not an empty one.
    const char* reply;
};

void PrintTo(const ReplyCase& c, std::ostream* os)
{
    *os << c.line;
}

class SimStatusReplies : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(SimStatusReplies, AnswerAsTheDriverExpects)
{
    SimInstrument meter(SimIdentity{"Brevalon", "7452", "SN 42", "1.07"});
    const std::optional<std::string> reply = meter.ProcessLine(GetParam().line);
    // With a reply present, comparing it with a null pointer would be undefined, so the case
    // without a reply is checked against nullopt.
    if (GetParam().reply) {
        EXPECT_EQ(reply, GetParam().reply);
    } else {
        EXPECT_EQ(reply, std::nullopt);
    }
}

// The closing "*ESR?;EER?" gives the bit and then the number. Numbers 1 (unknown header) and 2
// (bad parameter) go with 32; numbers 3 (range of another function) and 4 (not allowed in this
// state) go with 16. In "VDC 10A" the range is a known word of the wrong function, hence "16;3".
// Where ";;" appears, the first ";" stands for automatic range or ends the unit, and the empty
// unit is ignored.
INSTANTIATE_TEST_SUITE_P(
    Sim, SimStatusReplies,
    ::testing::Values(ReplyCase{"Identity", "*IDN?", "Brevalon,7452,SN 42,1.07"},
                      ReplyCase{"ResetAndWait", "*RST;*OPC?", "1"}, ReplyCase{"NoError", "*ESR?;EER?", "0;0"},
                      ReplyCase{"UnknownHeader", "FREQ3;*ESR?;EER?", "32;1"},
                      ReplyCase{"ExtraParameter", "CONT 10V 1;*ESR?;EER?", "32;2"},
                      ReplyCase{"RangeOfAnotherFunction", "VDC 10A;*ESR?;EER?", "16;3"},
                      ReplyCase{"DbOutsideAcVolts", "VDC;DB 600;*ESR?;EER?", "16;4"},
                      ReplyCase{"VaOutsideVolts", "CAP;VA;*ESR?;EER?", "16;4"},
                      ReplyCase{"SecondaryFrequencyOnDc", "VDC;FREQ2 ;;*ESR?;EER?", "16;4"},
                      ReplyCase{"UnknownRtdSensor", "4WTEMP PT1000 C;*ESR?;EER?", "32;2"},
                      ReplyCase{"ClearedByCls", "FOO;*CLS;*ESR?;EER?", "0;0"},
                      ReplyCase{"CommandsAnswerNothing", "VDC 10V;SPEED FAST;NULL;NULLOFF;VAC;DB 600;DBOFF", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SimInstrumentReadings, ProcessedValuesAreComputedFromThePrimary)
{
    SimInstrument meter;
    meter.Signal().SetInput(Quantity::DcVolts, 4.0);
    meter.Signal().SetInput(Quantity::DcCurrent, 0.5);
    meter.Signal().SetInput(Quantity::AcVolts, 0.7745967); // 1 mW into 600 ohms
    // The function stays VDC for the next three checks, and each processed mode replaces the one
    // before it: 4² / 8 = 2 W, then 4 × 0.5 = 2 VA, then 2 × 4 + 0.5 = 8.5.
    meter.ProcessLine("VDC;WATTS 8");
    EXPECT_NEAR(ReadNumber(meter, "WATTS?"), 2.0, 1e-3);
    meter.ProcessLine("VA");
    EXPECT_NEAR(ReadNumber(meter, "VA?"), 2.0, 1e-3);
    meter.ProcessLine("AXB 2 0.5");
    EXPECT_NEAR(ReadNumber(meter), 8.5, 2e-3);
    meter.ProcessLine("VAC;DB 600");
    // An absolute tolerance, because the expected level is 0 dB; the input noise moves it by less
    // than 0.001.
    EXPECT_NEAR(ReadNumber(meter), 0.0, 1e-2);
    EXPECT_EQ(meter.EventStatus(), 0);
}

TEST(SimInstrumentReadings, NullSubtractsTheValueAtTheMomentItWasSet)
{
    SimInstrument meter;
    meter.Signal().SetInput(Quantity::DcVolts, 3.0);
    // The input has to be set first, because the offset is taken here: 3.0 is stored, and later
    // readings show 3.0 - 3.0. "NULLOFF" drops the offset and the input shows again.
    meter.ProcessLine("NULL");
    EXPECT_NEAR(ReadNumber(meter), 0.0, 1e-3);
    meter.ProcessLine("NULLOFF");
    EXPECT_NEAR(ReadNumber(meter), 3.0, 1e-3);
}

TEST(SimInstrumentReadings, TemperatureInFahrenheit)
{
    SimInstrument meter;
    meter.Signal().SetInput(Quantity::TemperatureCelsius, 100.0);
    meter.ProcessLine("4WTEMP PT100 F");
    // The input stays in Celsius and only the reading is converted: 100 × 1.8 + 32 = 212.
    EXPECT_NEAR(ReadNumber(meter), 212.0, 0.05);
}

TEST(SimInstrumentReadings, QueriesThatCannotBeServedAnswerZeroAndFlagIt)
{
    for (const char* query : {"READ2?", "WATTS?", "VA?"}) {
        // A new meter for each query, so the register and the queue hold just the one refusal.
        SimInstrument meter;
        // The refused query still gets a reply line, so a client that waits for one is not left
        // hanging; only the status tells this zero from a measured one.
        EXPECT_EQ(meter.ProcessLine(query), "+0.00000E+00") << query;
        EXPECT_EQ(meter.ProcessLine("*ESR?;EER?"), "16;4") << query;
    }
}

TEST(SimInstrumentReadings, ReadingListHasExactlyTheRequestedLength)
{
    const std::regex list(R"([+-]\d\.\d+E[+-]\d{2}(,[+-]\d\.\d+E[+-]\d{2})*)");
    // One slow reading takes 12 characters and two with their comma take 25. The sizes 13, 24 and
    // 26 fit no whole number of these, which is why the pattern accepts any number of decimals.
    for (std::size_t bytes : {12u, 13u, 24u, 25u, 26u, 10000u}) {
        const std::string text = ReadingList(bytes);
        EXPECT_EQ(text.size(), bytes);
        EXPECT_TRUE(std::regex_match(text, list)) << bytes;
    }
    // Three characters are too few for any reading, so the text is zeros and only the length
    // holds.
    EXPECT_EQ(ReadingList(3), "000");
}

// --- fault switches -----------------------------------------------------------------------------------------

TEST(SimInstrumentSwitches, CannedReplyAnswersInsteadOfTheMeter)
{
    SimInstrument meter;
    // The key is matched without regard to case or surrounding blanks, as the "  READ? " below
    // shows. A command can be given a canned reply as well, though it would normally answer
    // nothing.
    meter.SetCannedReply("read?", "OVLOAD");
    meter.SetCannedReply("VDC 10V", "?");
    EXPECT_EQ(meter.ProcessLine("  READ? ;*OPC?"), "OVLOAD;1");
    EXPECT_EQ(meter.ProcessLine("VDC 10V"), "?");
    EXPECT_EQ(meter.State().range, ""); // the canned command was not executed
    meter.ClearCannedReplies();
    EXPECT_NE(meter.ProcessLine("READ?"), "OVLOAD");
}

TEST(SimInstrumentSwitches, QueuedRepliesReplaceTheNextQueryRepliesInOrder)
{
    SimInstrument meter;
    // Leaves a bit in the register, so that the last check can show whether the replaced "*ESR?"
    // really ran: had it not, 32 would still be there.
    meter.ProcessLine("FOO");
    meter.QueueReply("first");
    meter.QueueReply("second");
    EXPECT_EQ(meter.ProcessLine("VDC;*ESR?"), "first"); // a command without reply does not use one
    EXPECT_EQ(meter.ProcessLine("*IDN?"), "second");
    EXPECT_EQ(meter.ProcessLine("*ESR?"), "0"); // the replaced query still took effect
}

TEST(SimInstrumentSwitches, ErrorBitsAndInjectedErrors)
{
    SimInstrument meter;
    meter.SetErrorBits(kEsrQueryError);
    meter.InjectError(SimError::NotAllowed);
    // The bits combine to 4 + 16 = 20. The first number read is the 4 of the injected error, so
    // setting bits directly queued nothing ahead of it.
    EXPECT_EQ(meter.ProcessLine("*ESR?;EER?"), "20;4");
}

} // namespace
} // namespace dorvex::sim
