// Primary and secondary configuration, null, reading rate and the continuity and diode tests against the simulator
// over TCP: the lines on the wire, the recorded state, the refusals and the status poll.

#include "dmm/measure/MeasureFixture.h"

#include "sim/SimTypes.h"

#include <functional>
#include <optional>
#include <string>

namespace {

// The result of a member whose command was followed by a status poll that found an error. It
// differs from kInvalidValue, which reports a value the driver itself refuses.
constexpr uint32_t kInstrumentError = 0x80047001;
// The text is the same whichever command failed, so the tests tell the cases apart by the lines on
// the wire.
constexpr const char* kInstrumentErrorText =
    "Dorvex: Instrument error detected.  Use ErrorQuery() to determine error(s).";

using Configuration = MeasureFixture;

// Every function with every range: what Configure (from a range value, when it can choose that range) and
// ConfigurePrimary (from the range setting) send. AC+DC functions take the AC range settings from Configure.
struct PrimaryRow {
    // Passed to both members. After Configure it is also the primary function expected in the
    // recorded state.
    DorvexIviDmmFunctionEnum function;
    std::optional<double> configureRange; // none: only ConfigurePrimary reaches this setting
    // Has two uses: the setting Configure must choose and record for configureRange, and the
    // argument handed to ConfigurePrimary.
    DorvexRangeEnum range;
    // The first line sent. Configure follows it with NULLOFF, while ConfigurePrimary sends it
    // alone.
    const char* wire;
};

// clang-format off
const PrimaryRow kPrimaryRows[] = {
    {DorvexIviDmmFunctionDCVolts, 0.1, DorvexRange100mVDC, "VDC 100MV"},
    {DorvexIviDmmFunctionDCVolts, 0.5, DorvexRange1000mVDC, "VDC 1000MV"},
    {DorvexIviDmmFunctionDCVolts, 5, DorvexRange10VDC, "VDC 10V"},
    {DorvexIviDmmFunctionDCVolts, 100, DorvexRange100VDC, "VDC 100V"},
    {DorvexIviDmmFunctionDCVolts, 1000, DorvexRange1000VDC, "VDC 1000V"},
    {DorvexIviDmmFunctionDCVolts, -1, DorvexRangeAutoRange, "VDC ;"},
    {DorvexIviDmmFunctionDCVolts, 0, DorvexRange100mVDC, "VDC 100MV"}, // 0 passes no threshold: the lowest range
    {DorvexIviDmmFunctionACVolts, 0.05, DorvexRange100mVAC, "VAC 100MV"},
    {DorvexIviDmmFunctionACVolts, 1, DorvexRange1000mVAC, "VAC 1000MV"},
    {DorvexIviDmmFunctionACVolts, 10, DorvexRange10VAC, "VAC 10V"},
    {DorvexIviDmmFunctionACVolts, 50, DorvexRange100VAC, "VAC 100V"},
    {DorvexIviDmmFunctionACVolts, 750, DorvexRange750VAC, "VAC 750V"},
    {DorvexIviDmmFunctionACVolts, -0.5, DorvexRangeAutoRange, "VAC ;"},
    {DorvexIviDmmFunctionACPlusDCVolts, 0.1, DorvexRange100mVAC, "VACDC 100MV"},
    {DorvexIviDmmFunctionACPlusDCVolts, 1, DorvexRange1000mVAC, "VACDC 1000MV"},
    {DorvexIviDmmFunctionACPlusDCVolts, 10, DorvexRange10VAC, "VACDC 10V"},
    {DorvexIviDmmFunctionACPlusDCVolts, 100, DorvexRange100VAC, "VACDC 100V"},
    {DorvexIviDmmFunctionACPlusDCVolts, 700, DorvexRange750VAC, "VACDC 750V"},
    {DorvexIviDmmFunctionACPlusDCVolts, -1, DorvexRangeAutoRange, "VACDC ;"},
    {DorvexIviDmmFunctionACPlusDCVolts, std::nullopt, DorvexRange100mVACDC, "VACDC 100MV"},
    {DorvexIviDmmFunctionACPlusDCVolts, std::nullopt, DorvexRange1000mVACDC, "VACDC 1000MV"},
    {DorvexIviDmmFunctionACPlusDCVolts, std::nullopt, DorvexRange10VACDC, "VACDC 10V"},
    {DorvexIviDmmFunctionACPlusDCVolts, std::nullopt, DorvexRange100VACDC, "VACDC 100V"},
    {DorvexIviDmmFunctionACPlusDCVolts, std::nullopt, DorvexRange750VACDC, "VACDC 750V"},
    {DorvexIviDmmFunctionDCCurrent, 0.01, DorvexRange10mADC, "IDC 10MA"},
    {DorvexIviDmmFunctionDCCurrent, 0.1, DorvexRange100mADC, "IDC 100MA"},
    {DorvexIviDmmFunctionDCCurrent, 0.5, DorvexRange1000mADC, "IDC 1000MA"},
    {DorvexIviDmmFunctionDCCurrent, 10, DorvexRange10ADC, "IDC 10A"},
    {DorvexIviDmmFunctionDCCurrent, -1, DorvexRangeAutoRange, "IDC ;"},
    {DorvexIviDmmFunctionACCurrent, 0.001, DorvexRange10mAAC, "IAC 10MA"},
    {DorvexIviDmmFunctionACCurrent, 0.1, DorvexRange100mAAC, "IAC 100MA"},
    {DorvexIviDmmFunctionACCurrent, 1, DorvexRange1000mAAC, "IAC 1000MA"},
    {DorvexIviDmmFunctionACCurrent, 2, DorvexRange10AAC, "IAC 10A"},
    {DorvexIviDmmFunctionACCurrent, -1, DorvexRangeAutoRange, "IAC ;"},
    {DorvexIviDmmFunctionACPlusDCCurrent, 0.01, DorvexRange10mAAC, "IACDC 10MA"},
    {DorvexIviDmmFunctionACPlusDCCurrent, 0.1, DorvexRange100mAAC, "IACDC 100MA"},
    {DorvexIviDmmFunctionACPlusDCCurrent, 1, DorvexRange1000mAAC, "IACDC 1000MA"},
    {DorvexIviDmmFunctionACPlusDCCurrent, 10, DorvexRange10AAC, "IACDC 10A"},
    {DorvexIviDmmFunctionACPlusDCCurrent, -1, DorvexRangeAutoRange, "IACDC ;"},
    {DorvexIviDmmFunctionACPlusDCCurrent, std::nullopt, DorvexRange10mAACDC, "IACDC 10MA"},
    {DorvexIviDmmFunctionACPlusDCCurrent, std::nullopt, DorvexRange100mAACDC, "IACDC 100MA"},
    {DorvexIviDmmFunctionACPlusDCCurrent, std::nullopt, DorvexRange10AACDC, "IACDC 10A"},
    {DorvexIviDmmFunction2WireRes, 100, DorvexRange100OHMS, "2WOHMS 100"},
    {DorvexIviDmmFunction2WireRes, 1e3, DorvexRange1000OHMS, "2WOHMS 1000"},
    {DorvexIviDmmFunction2WireRes, 5e3, DorvexRange10KOHMS, "2WOHMS 10K"},
    {DorvexIviDmmFunction2WireRes, 1e5, DorvexRange100KOHMS, "2WOHMS 100K"},
    {DorvexIviDmmFunction2WireRes, 1e6, DorvexRange1000KOHMS, "2WOHMS 1000K"},
    {DorvexIviDmmFunction2WireRes, 1e7, DorvexRange10MOHMS, "2WOHMS 10M"},
    {DorvexIviDmmFunction2WireRes, -1, DorvexRangeAutoRange, "2WOHMS ;"},
    {DorvexIviDmmFunction4WireRes, 50, DorvexRange100OHMS, "4WOHMS 100"},
    {DorvexIviDmmFunction4WireRes, 1e3, DorvexRange1000OHMS, "4WOHMS 1000"},
    {DorvexIviDmmFunction4WireRes, 1e4, DorvexRange10KOHMS, "4WOHMS 10K"},
    {DorvexIviDmmFunction4WireRes, 1e5, DorvexRange100KOHMS, "4WOHMS 100K"},
    {DorvexIviDmmFunction4WireRes, 1e6, DorvexRange1000KOHMS, "4WOHMS 1000K"},
    {DorvexIviDmmFunction4WireRes, 2e6, DorvexRange10MOHMS, "4WOHMS 10M"},
    {DorvexIviDmmFunction4WireRes, -1, DorvexRangeAutoRange, "4WOHMS ;"},
    {DorvexIviDmmFunctionFreq, 100, DorvexRange100Hz, "FREQ 100HZ"},
    {DorvexIviDmmFunctionFreq, 1e3, DorvexRange1000Hz, "FREQ 1000HZ"},
    {DorvexIviDmmFunctionFreq, 1e4, DorvexRange10KHz, "FREQ 10KHZ"},
    {DorvexIviDmmFunctionFreq, 5e4, DorvexRange100KHz, "FREQ 100KHZ"},
    {DorvexIviDmmFunctionFreq, -1, DorvexRangeAutoRange, "FREQ ;"},
    {DorvexIviDmmFunctionCapacitance, 1e-8, DorvexRange10nF, "CAP 10NF"},
    {DorvexIviDmmFunctionCapacitance, 2e-8, DorvexRange100nF, "CAP 100NF"},
    {DorvexIviDmmFunctionCapacitance, 1e-6, DorvexRange1uF, "CAP 1UF"},
    {DorvexIviDmmFunctionCapacitance, 1e-5, DorvexRange10uF, "CAP 10UF"},
    {DorvexIviDmmFunctionCapacitance, 1e-4, DorvexRange100uF, "CAP 100UF"},
    {DorvexIviDmmFunctionCapacitance, -1, DorvexRangeAutoRange, "CAP ;"},
    {DorvexIviDmmFunctionContinuity, 123, DorvexRangeAutoRange, "CONT ;"},
    {DorvexIviDmmFunctionDiode, 5, DorvexRangeAutoRange, "DIODE ;"},
    {DorvexIviDmmFunctionTemperature, 5, DorvexRangeAutoRange, "TEMP ;"}, // no range property: automatic
};
// clang-format on

TEST_F(Configuration, EveryFunctionAndRangeSendsItsCommand)
{
    Open();
    for (const PrimaryRow& row : kPrimaryRows) {
        SCOPED_TRACE(row.wire);
        // The AC+DC settings without a range value skip this half, because Configure picks the AC
        // setting with the same command text. For them the recorded state stays as an earlier row
        // left it.
        if (row.configureRange) {
            ClearWire();
            // Gives Configure something to reset. Without it the secondary function would already
            // be None and the check below would prove nothing.
            ASSERT_EQ(dmm->put_SecondaryFunction(DorvexSecondaryFunctionACVolts), S_OK);
            // The lowest range that holds the value is chosen: 0.5 V gives 1000 mV and 5 V gives
            // 10 V. A negative value asks for auto range, be it -1 or -0.5.
            ASSERT_EQ(dmm->Configure(row.function, *row.configureRange), S_OK) << LastError();
            EXPECT_EQ(Wire(2), (Lines{row.wire, "NULLOFF"}));
            // Functions without ranges record auto range whatever was passed, such as 123 for
            // continuity.
            EXPECT_EQ(Recorded(), (RecordedState{row.function, row.range, DorvexSecondaryFunctionNone}));
        }
        ClearWire();
        // Where Configure has just run, the state already equals the row's function and range, so
        // recording them again would not show. The rows without a range value settle it: the state
        // still holds auto range while another setting is sent.
        const RecordedState before = Recorded();
        ASSERT_EQ(dmm->ConfigurePrimary(row.function, row.range), S_OK) << LastError();
        EXPECT_EQ(Wire(1), Lines{row.wire});
        EXPECT_EQ(Recorded(), before); // records nothing
        // The status poll is off here, so the driver would return S_OK even for a refused command.
        // The simulated meter is asked directly instead.
        EXPECT_EQ(sim.WithInstrument([](auto& meter) { return meter.EventStatus(); }), 0) << "the meter refused it";
    }
}

TEST_F(Configuration, ConfigureRecordsTheCoercedRangeInItsProperty)
{
    Open();
    // AC+DC current keeps its range in the AC current property. 0.05 A is raised to the 100 mA
    // range, and the property then reads 0.1 rather than the value passed.
    ASSERT_EQ(dmm->Configure(DorvexIviDmmFunctionACPlusDCCurrent, 0.05), S_OK);
    double range = 0;
    EXPECT_EQ(dmm->get_RangeACCurrent(&range), S_OK);
    EXPECT_EQ(range, 0.1);
    EXPECT_EQ(dmm->get_RangeDCCurrent(&range), S_OK);
    EXPECT_EQ(range, 0.0); // untouched

    // Continuity has no range property, so the 5 is dropped and the AC current range from the call
    // before must survive.
    ASSERT_EQ(dmm->Configure(DorvexIviDmmFunctionContinuity, 5), S_OK);
    EXPECT_EQ(dmm->get_RangeACCurrent(&range), S_OK);
    EXPECT_EQ(range, 0.1);
}

TEST_F(Configuration, ARangeItsPropertyRefusesSendsAndRecordsNothing)
{
    Open();
    // The highest DC range is 1000 V. The range property checks the value before any command is
    // sent, which is why its name appears in the message and the wire stays empty.
    EXPECT_EQ(Code(dmm->Configure(DorvexIviDmmFunctionDCVolts, 2000)), kInvalidValue);
    EXPECT_EQ(LastError(), "Dorvex: Invalid value '2000' for method 'put_RangeDCVolts', parameter 'val'.");
    EXPECT_EQ(Wire(), Lines{});
    EXPECT_EQ(Recorded(), kInitialState);

    // Without the range check, 2000 passes every threshold and selects the top range.
    SetFlag(&IIviDriverOperation::put_RangeCheck, false);
    ASSERT_EQ(dmm->Configure(DorvexIviDmmFunctionDCVolts, 2000), S_OK);
    EXPECT_EQ(Wire(2), (Lines{"VDC 1000V", "NULLOFF"}));
    double range = 0;
    EXPECT_EQ(dmm->get_RangeDCVolts(&range), S_OK);
    // The property keeps the 2000 that was passed instead of the selected 1000. The coercion seen
    // with the check on does not happen here.
    EXPECT_EQ(range, 2000);
}

TEST_F(Configuration, AFunctionWithoutCommandTextFailsInFormatting)
{
    Open();
    // A number outside the table of functions, so there is no command text to format for it.
    const auto function = static_cast<DorvexIviDmmFunctionEnum>(105);
    EXPECT_EQ(Code(dmm->Configure(function, 10)), kInvalidValue);
    // The message shows the bare number and the parameter name nVal, since the failure comes from
    // turning the value into text and not from a check of Configure's arguments.
    EXPECT_EQ(LastError(), "Dorvex: Invalid value '105' for method 'Configure', parameter 'nVal'.");
    EXPECT_EQ(Code(dmm->ConfigurePrimary(function, DorvexRangeAutoRange)), kInvalidValue);
    // Covers both calls: formatting fails before sending, and sending comes before recording.
    EXPECT_EQ(Wire(), Lines{});
    EXPECT_EQ(Recorded(), kInitialState);
}

// With the status poll on, a command the meter refuses is reported by the member that sent it, and Configure
// records nothing and sends no further command that would poll the status away.
TEST_F(Configuration, TheStatusPollReportsACommandTheMeterRefuses)
{
    // This option makes the driver ask *ESR? after each command it sends.
    Open("QueryInstrStatus=true");
    // The driver does not check that the range belongs to the function. It formats VDC 750V, which
    // the meter has no range for, and only the poll reveals the refusal.
    EXPECT_EQ(Code(dmm->ConfigurePrimary(DorvexIviDmmFunctionDCVolts, DorvexRange750VAC)), kInstrumentError);
    EXPECT_EQ(Wire(2), (Lines{"VDC 750V", "*ESR?"}));
    EXPECT_EQ(LastError(), kInstrumentErrorText);

    ClearWire();
    sim.SetErrorBits(dorvex::sim::kEsrExecutionError); // as if the meter had refused the function command
    EXPECT_EQ(Code(dmm->Configure(DorvexIviDmmFunctionACVolts, 10)), kInstrumentError);
    EXPECT_EQ(LastError(), kInstrumentErrorText);
    // Configure stops at the first failed poll, so NULLOFF never goes out.
    EXPECT_EQ(Wire(2), (Lines{"VAC 10V", "*ESR?"}));
    EXPECT_EQ(Recorded(), kInitialState);

    ClearWire();
    // Reading *ESR? clears the register, so the error set above is gone and the same call now
    // succeeds. Each of its two commands gets its own poll, which makes four lines.
    ASSERT_EQ(dmm->Configure(DorvexIviDmmFunctionACVolts, 10), S_OK) << LastError();
    EXPECT_EQ(Wire(4), (Lines{"VAC 10V", "*ESR?", "NULLOFF", "*ESR?"}));
    ClearWire();
    sim.SetErrorBits(dorvex::sim::kEsrExecutionError);
    // The range of 10 plays no part for secondary DC volts, so the command carries no range. The
    // error bits set just before are found by the poll that follows it.
    EXPECT_EQ(Code(dmm->Configure2(DorvexSecondaryFunctionDCVolts, 10)), kInstrumentError);
    EXPECT_EQ(LastError(), kInstrumentErrorText);
    EXPECT_EQ(Wire(2), (Lines{"VDC2 ;", "*ESR?"}));
    DorvexSecondaryFunctionEnum secondary{};
    EXPECT_EQ(dmm->get_SecondaryFunction(&secondary), S_OK);
    // The Configure above had recorded None, and the failed call must leave it that way.
    EXPECT_EQ(secondary, DorvexSecondaryFunctionNone);
}

// Continuity and Diode with the status poll on: a refused null-off or a refused test command is the result, and the
// recorded function stays as it was; only once the meter took both is the test recorded.
TEST_F(Configuration, ContinuityAndDiodeReportARefusedCommandAndRecordNothing)
{
    Open("QueryInstrStatus=true");
    // Both tests go through the same steps and differ only in the member called, the line it sends
    // and the function it records.
    const struct {
        const char* command;
        HRESULT (IDorvex::*call)();
        DorvexIviDmmFunctionEnum function;
    } tests[] = {{"CONT", &IDorvex::Continuity, DorvexIviDmmFunctionContinuity},
                 {"DIODE", &IDorvex::Diode, DorvexIviDmmFunctionDiode}};
    for (const auto& test : tests) {
        SCOPED_TRACE(test.command);
        ClearWire();
        sim.SetErrorBits(dorvex::sim::kEsrExecutionError); // as if the meter had refused NULLOFF
        // The raw pointer is needed because CComPtr provides -> but not the ->* operator.
        EXPECT_EQ(Code((dmm.p->*test.call)()), kInstrumentError);
        EXPECT_EQ(LastError(), kInstrumentErrorText);
        // After a refused NULLOFF the test's own command is not sent.
        EXPECT_EQ(Wire(2), (Lines{"NULLOFF", "*ESR?"}));
        EXPECT_EQ(Recorded(), kInitialState);

        ClearWire();
        // One call sends both commands, so the test cannot set error bits between the two polls.
        // It queues the answers instead, and they are used in order: the first *ESR? reads 0, the
        // second reads 16, the execution error bit.
        sim.QueueReply("0");  // NULLOFF taken
        sim.QueueReply("16"); // the test's command refused
        EXPECT_EQ(Code((dmm.p->*test.call)()), kInstrumentError);
        EXPECT_EQ(LastError(), kInstrumentErrorText);
        EXPECT_EQ(Wire(4), (Lines{"NULLOFF", "*ESR?", test.command, "*ESR?"}));
        // NULLOFF was accepted this time, yet the function is still not recorded, because
        // recording waits for the second poll.
        EXPECT_EQ(Recorded(), kInitialState);

        ClearWire();
        // The two queued answers are used up, so the simulator's real status is read and both
        // commands pass.
        ASSERT_EQ((dmm.p->*test.call)(), S_OK) << LastError();
        EXPECT_EQ(Wire(4), (Lines{"NULLOFF", "*ESR?", test.command, "*ESR?"}));
        EXPECT_EQ(Recorded().primary, test.function);
        // Returns to DC volts on auto range. The next pass compares with kInitialState again and
        // would otherwise find this test's function recorded.
        ASSERT_EQ(dmm->Configure(DorvexIviDmmFunctionDCVolts, -1), S_OK) << LastError();
    }
}

TEST_F(Configuration, ConfigureWhileSimulatingRecordsTheSameStateWithoutIo)
{
    OpenSimulated();
    ASSERT_EQ(dmm->Configure(DorvexIviDmmFunctionDCVolts, 5), S_OK);
    // The range is chosen by the same thresholds as with a meter, 5 V giving the 10 V range,
    // although nothing is sent.
    EXPECT_EQ(Recorded(), (RecordedState{DorvexIviDmmFunctionDCVolts, DorvexRange10VDC, DorvexSecondaryFunctionNone}));
    double range = 0;
    EXPECT_EQ(dmm->get_RangeDCVolts(&range), S_OK);
    EXPECT_EQ(range, 10.0);
    ASSERT_EQ(dmm->Configure(DorvexIviDmmFunctionFreq, -1), S_OK);
    EXPECT_EQ(Recorded(), (RecordedState{DorvexIviDmmFunctionFreq, DorvexRangeAutoRange, DorvexSecondaryFunctionNone}));
    // The pair the meter refuses in the status poll test succeeds here, since no meter is there to
    // refuse it.
    EXPECT_EQ(dmm->ConfigurePrimary(DorvexIviDmmFunctionDCVolts, DorvexRange750VAC), S_OK);
    // Counts bytes since the simulator started, so it also shows that opening the session
    // contacted nothing.
    EXPECT_EQ(sim.ReceivedByteCount(), 0u);
}

// Null, reading rate and the two tests: their lines, and what the tests record.
TEST_F(Configuration, NullReadingRateContinuityAndDiode)
{
    Open();
    const struct {
        const char* name;
        // A std::function because the members take different arguments. It receives the driver at
        // call time, so the same table serves the real and the simulated session.
        std::function<HRESULT(IDorvex&)> call;
        // The exact lines in order. Continuity and diode clear the null first, hence two.
        Lines wire;
        // The primary function expected after the call. Null and reading rate leave it alone, so
        // their rows expect the DC volts of a fresh session and must stay ahead of the two tests,
        // which change it.
        DorvexIviDmmFunctionEnum recorded;
    } cases[] = {
        {"Null on", [](IDorvex& d) { return d.Null(VARIANT_TRUE); }, {"NULL"}, DorvexIviDmmFunctionDCVolts},
        {"Null 1", [](IDorvex& d) { return d.Null(1); }, {"NULL"}, DorvexIviDmmFunctionDCVolts},
        {"Null off", [](IDorvex& d) { return d.Null(VARIANT_FALSE); }, {"NULLOFF"}, DorvexIviDmmFunctionDCVolts},
        {"fast",
         [](IDorvex& d) { return d.ReadingRate(DorvexReadingRateFast); },
         {"SPEED FAST"},
         DorvexIviDmmFunctionDCVolts},
        {"slow",
         [](IDorvex& d) { return d.ReadingRate(DorvexReadingRateSlow); },
         {"SPEED SLOW"},
         DorvexIviDmmFunctionDCVolts},
        {"continuity", [](IDorvex& d) { return d.Continuity(); }, {"NULLOFF", "CONT"}, DorvexIviDmmFunctionContinuity},
        {"diode", [](IDorvex& d) { return d.Diode(); }, {"NULLOFF", "DIODE"}, DorvexIviDmmFunctionDiode},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClearWire();
        ASSERT_EQ(c.call(*dmm), S_OK) << LastError();
        // The row's length says how many lines to wait for, so both one-line and two-line calls
        // are compared in full.
        EXPECT_EQ(Wire(c.wire.size()), c.wire);
        EXPECT_EQ(Recorded().primary, c.recorded);
        EXPECT_EQ(sim.WithInstrument([](auto& meter) { return meter.EventStatus(); }), 0);
    }
    // The simulated meter itself has to end on diode, the last row, and not only the driver's
    // record of it.
    EXPECT_EQ(sim.State().function, dorvex::sim::Function::Diode);

    // Null takes 0 as off and both VARIANT_TRUE, which is -1, and 1 as on. Any other number is
    // refused, with 2 as the example.
    EXPECT_EQ(Code(dmm->Null(2)), kInvalidValue);
    EXPECT_EQ(LastError(), "Dorvex: Invalid value '2' for method 'Null', parameter 'nVal'.");
    // The same object is opened again below in simulation, so this session has to end first.
    ASSERT_EQ(dmm->Close(), S_OK);

    OpenSimulated();
    // The first rows expect DC volts once more although diode was recorded last, so the new
    // session must start from fresh state.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.call(*dmm), S_OK);
        EXPECT_EQ(Recorded().primary, c.recorded);
    }
}

// --- secondary measurement ---

enum class Member {
    // Selects ConfigureSecondary, which takes a range setting and refuses one that does not suit
    // the function.
    Secondary,
    // Selects Configure2, which takes a range value and works out the setting itself.
    Configure2
};

// One secondary call beside a primary function. The two members do not accept the same pairs:
// beside frequency, DC volts is sent by ConfigureSecondary but refused by Configure2, so each
// needs its own rows.
struct SecondaryRow {
    DorvexIviDmmFunctionEnum primary;
    Member member;
    DorvexSecondaryFunctionEnum function;
    double range;                 // a DorvexSecondaryRangeEnum value for ConfigureSecondary
    MeterOnSimulator::Lines wire; // empty: refused
    // The full error text, or null when the command is expected to go out. The test branches on
    // this field, not on the empty wire list.
    const char* refusal;
};

// clang-format off
const SecondaryRow kSecondaryRows[] = {
    {DorvexIviDmmFunctionDCVolts, Member::Secondary, DorvexSecondaryFunctionACVolts, 0, {"VAC2 ;"}, nullptr},
    {DorvexIviDmmFunctionDCVolts, Member::Secondary, DorvexSecondaryFunctionDCCurrent, 0, {"IDC2"}, nullptr},
    {DorvexIviDmmFunctionDCVolts, Member::Secondary, DorvexSecondaryFunctionDCCurrent, 2, {"IDC2 100MA"}, nullptr},
    {DorvexIviDmmFunctionDCVolts, Member::Secondary, DorvexSecondaryFunctionACCurrent, 0, {"IAC2"}, nullptr},
    {DorvexIviDmmFunctionDCVolts, Member::Secondary, DorvexSecondaryFunctionACCurrent, 1, {"IAC2 10MA"}, nullptr},
    {DorvexIviDmmFunctionDCVolts, Member::Secondary, DorvexSecondaryFunctionACCurrent, 3, {"IAC2 1000MA"}, nullptr},
    {DorvexIviDmmFunctionACVolts, Member::Secondary, DorvexSecondaryFunctionDCCurrent, 4, {"IDC2 10A"}, nullptr},
    {DorvexIviDmmFunctionACVolts, Member::Secondary, DorvexSecondaryFunctionDCVolts, 0, {"VDC2 ;"}, nullptr},
    {DorvexIviDmmFunctionACVolts, Member::Secondary, DorvexSecondaryFunctionFreq, 0, {"FREQ2 ;"}, nullptr},
    {DorvexIviDmmFunctionACCurrent, Member::Secondary, DorvexSecondaryFunctionFreq, 0, {"FREQ2 ;"}, nullptr},
    {DorvexIviDmmFunctionFreq, Member::Secondary, DorvexSecondaryFunctionDCVolts, 0, {"VDC2 ;"}, nullptr},
    {DorvexIviDmmFunctionDCVolts, Member::Secondary, DorvexSecondaryFunctionDCVolts, 0, {},
     "Dorvex: Invalid value 'DorvexSecondaryFunctionDCVolts' for method 'ConfigureSecondary', parameter 'Function'."},
    {DorvexIviDmmFunctionACVolts, Member::Secondary, DorvexSecondaryFunctionACVolts, 0, {},
     "Dorvex: Invalid value 'DorvexSecondaryFunctionACVolts' for method 'ConfigureSecondary', parameter 'Function'."},
    {DorvexIviDmmFunctionDCCurrent, Member::Secondary, DorvexSecondaryFunctionDCCurrent, 0, {},
     "Dorvex: Invalid value 'DorvexSecondaryFunctionDCCurrent' for method 'ConfigureSecondary', parameter "
     "'Function'."},
    {DorvexIviDmmFunctionACCurrent, Member::Secondary, DorvexSecondaryFunctionACCurrent, 0, {},
     "Dorvex: Invalid value 'DorvexSecondaryFunctionACCurrent' for method 'ConfigureSecondary', parameter "
     "'Function'."},
    {DorvexIviDmmFunctionDCVolts, Member::Secondary, DorvexSecondaryFunctionFreq, 0, {},
     "Dorvex: Invalid value 'DorvexSecondaryFunctionFreq' for method 'ConfigureSecondary', parameter 'Function'."},
    {DorvexIviDmmFunctionACVolts, Member::Secondary, DorvexSecondaryFunctionACCurrent, 0, {"IAC2"}, nullptr},
    {DorvexIviDmmFunctionDCVolts, Member::Secondary, DorvexSecondaryFunctionACVolts, 1, {},
     "Dorvex: Invalid value 'DorvexSecondaryRange10mA' for method 'ConfigureSecondary', parameter 'Range'."},
    {DorvexIviDmmFunctionACVolts, Member::Secondary, DorvexSecondaryFunctionFreq, 4, {},
     "Dorvex: Invalid value 'DorvexSecondaryRange10A' for method 'ConfigureSecondary', parameter 'Range'."},
    {DorvexIviDmmFunctionACVolts, Member::Configure2, DorvexSecondaryFunctionDCVolts, 100, {"VDC2 ;"}, nullptr},
    {DorvexIviDmmFunctionACVolts, Member::Configure2, DorvexSecondaryFunctionDCCurrent, 1, {"IDC2"}, nullptr},
    {DorvexIviDmmFunctionACVolts, Member::Configure2, DorvexSecondaryFunctionDCCurrent, 5, {"IDC2 10A"}, nullptr},
    {DorvexIviDmmFunctionDCVolts, Member::Configure2, DorvexSecondaryFunctionACCurrent, 1.5, {"IAC2 10A"}, nullptr},
    {DorvexIviDmmFunctionDCVolts, Member::Configure2, DorvexSecondaryFunctionACVolts, 5, {"VAC2 ;"}, nullptr},
    {DorvexIviDmmFunctionACCurrent, Member::Configure2, DorvexSecondaryFunctionFreq, 5, {"FREQ2 ;"}, nullptr},
    {DorvexIviDmmFunctionFreq, Member::Configure2, DorvexSecondaryFunctionDCVolts, 10, {},
     "Dorvex: Invalid value 'DorvexSecondaryFunctionDCVolts' for method 'Configure2', parameter 'Function'."},
    {DorvexIviDmmFunctionFreq, Member::Configure2, DorvexSecondaryFunctionDCCurrent, 0, {},
     "Dorvex: Invalid value 'DorvexSecondaryFunctionDCCurrent' for method 'Configure2', parameter 'Function'."},
    {DorvexIviDmmFunctionACCurrent, Member::Configure2, DorvexSecondaryFunctionACCurrent, 0, {},
     "Dorvex: Invalid value 'DorvexSecondaryFunctionACCurrent' for method 'Configure2', parameter 'Function'."},
    {DorvexIviDmmFunctionDiode, Member::Configure2, DorvexSecondaryFunctionFreq, 0, {},
     "Dorvex: Invalid value 'DorvexSecondaryFunctionFreq' for method 'Configure2', parameter 'Function'."},
};
// clang-format on

HRESULT CallSecondary(IDorvex& dmm, Member member, DorvexSecondaryFunctionEnum function, double range)
{
    // The value passes through as a measurement range in amps or volts. 5 A of DC current becomes
    // IDC2 10A and 1 A becomes IDC2 without a range, while a voltage or frequency range changes
    // nothing.
    if (member == Member::Configure2)
        return dmm.Configure2(function, range);
    // Here the number is an enumerator in disguise: 4 becomes DorvexSecondaryRange10A. It goes
    // through LONG first, and the small whole numbers in the table survive that exactly.
    return dmm.ConfigureSecondary(function, static_cast<DorvexSecondaryRangeEnum>(static_cast<LONG>(range)));
}

TEST_F(Configuration, SecondaryFunctionsAreSentOrRefusedBesideThePrimary)
{
    Open();
    for (const SecondaryRow& row : kSecondaryRows) {
        // Many rows send the same line or nothing at all, so the trace names the member and the
        // numbers of the functions and the range instead of the command.
        SCOPED_TRACE(std::string(row.member == Member::Configure2 ? "Configure2 " : "ConfigureSecondary ") +
                     std::to_string(row.function) + " " + std::to_string(row.range) + " beside " +
                     std::to_string(row.primary));
        ClearWire();
        // Besides choosing the primary, this sets the secondary function back to None, so no row
        // sees what an earlier one recorded.
        ASSERT_EQ(dmm->Configure(row.primary, -1), S_OK);
        Wire(2); // the function and NULLOFF have arrived
        ClearWire();
        const HRESULT hr = CallSecondary(*dmm, row.member, row.function, row.range);
        // Taken before the getter below runs, because a later call on the driver can replace the
        // error information of this one.
        const std::string error = LastError();
        DorvexSecondaryFunctionEnum recorded{};
        EXPECT_EQ(dmm->get_SecondaryFunction(&recorded), S_OK);
        if (row.refusal == nullptr) {
            EXPECT_EQ(hr, S_OK) << error;
            EXPECT_EQ(Wire(row.wire.size()), row.wire);
            // None was recorded just before, so this value can only come from the call under test.
            EXPECT_EQ(recorded, row.function);
            EXPECT_EQ(sim.WithInstrument([](auto& meter) { return meter.EventStatus(); }), 0);
        } else {
            EXPECT_EQ(Code(hr), kInvalidValue);
            EXPECT_EQ(error, row.refusal);
            // The pair and the range are checked before sending, so a refused row puts nothing on
            // the wire.
            EXPECT_EQ(Wire(), Lines{});
            EXPECT_EQ(recorded, DorvexSecondaryFunctionNone);
        }
    }
}

TEST_F(Configuration, NoneIsRecordedWithoutACommandAndCannotBeFormattedForConfigure2)
{
    Open();
    ASSERT_EQ(dmm->Configure(DorvexIviDmmFunctionACVolts, -1), S_OK);
    // Records a secondary function first, so that None has something to replace.
    ASSERT_EQ(dmm->ConfigureSecondary(DorvexSecondaryFunctionDCVolts, DorvexSecondaryRangeAutoRange), S_OK);
    // Waits for the primary command, NULLOFF and the secondary command. Clearing the log earlier
    // could let a late line fall into the checks below.
    Wire(3);
    ClearWire();
    // With None the range is not examined: 10 A is accepted here, although ConfigureSecondary
    // refuses it for a frequency measurement.
    EXPECT_EQ(dmm->ConfigureSecondary(DorvexSecondaryFunctionNone, DorvexSecondaryRange10A), S_OK);
    DorvexSecondaryFunctionEnum recorded{};
    EXPECT_EQ(dmm->get_SecondaryFunction(&recorded), S_OK);
    EXPECT_EQ(recorded, DorvexSecondaryFunctionNone);

    // Configure2 has no such early exit. It tries to turn None into command text, and the message
    // shows None's number, 0.
    EXPECT_EQ(Code(dmm->Configure2(DorvexSecondaryFunctionNone, 0)), kInvalidValue);
    EXPECT_EQ(LastError(), "Dorvex: Invalid value '0' for method 'Configure2', parameter 'nVal'.");
    // Holds for both calls: None had nothing to send, and Configure2 failed before sending.
    EXPECT_EQ(Wire(), Lines{});
}

TEST_F(Configuration, SecondaryWhileSimulatingIsRecordedUnchecked)
{
    OpenSimulated();
    // Outside simulation this fails twice over: frequency is refused beside DC volts, and 10 A is
    // no range for it. While simulating it is recorded as given.
    EXPECT_EQ(dmm->ConfigureSecondary(DorvexSecondaryFunctionFreq, DorvexSecondaryRange10A), S_OK);
    DorvexSecondaryFunctionEnum recorded{};
    EXPECT_EQ(dmm->get_SecondaryFunction(&recorded), S_OK);
    EXPECT_EQ(recorded, DorvexSecondaryFunctionFreq);
    // DC volts beside primary DC volts is recorded too, replacing the frequency from the call
    // before.
    EXPECT_EQ(dmm->Configure2(DorvexSecondaryFunctionDCVolts, 3), S_OK);
    EXPECT_EQ(dmm->get_SecondaryFunction(&recorded), S_OK);
    EXPECT_EQ(recorded, DorvexSecondaryFunctionDCVolts);
    ASSERT_EQ(dmm->Configure(DorvexIviDmmFunctionACVolts, 10), S_OK);
    EXPECT_EQ(dmm->get_SecondaryFunction(&recorded), S_OK);
    // Configure clears the secondary function while simulating just as it does with a meter, so
    // the unchecked value does not outlive the next primary configuration.
    EXPECT_EQ(recorded, DorvexSecondaryFunctionNone);
}

} // namespace
