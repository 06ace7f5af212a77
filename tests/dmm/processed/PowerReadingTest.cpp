// MeasureWatts and MeasureVA: a number, the over-range reply "OVFLOW" and a reply that holds no number, against the
// simulated meter; the simulated reading; the null output.

#include "ProcessedMeter.h"

#include <bit>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace sim = dorvex::sim;

// One of the two readings: its query, how to switch the meter into it, and the member.
struct PowerMember {
    const char* query;
    // Kept apart from measure, because the tests with canned or simulated replies take a reading
    // without switching the meter first.
    std::function<HRESULT()> configure;
    std::function<HRESULT(double*)> measure;
};

class PowerReading : public ProcessedMeter {
protected:
    std::vector<PowerMember> Members()
    {
        // The lambdas capture this and use watts and va when they are called, so the list must not
        // outlive the fixture.
        return {
            {"WATTS?", [this] { return watts->ConfigureWatts(8.0); },
             [this](double* v) { return watts->MeasureWatts(v); }},
            {"VA?", [this] { return va->ConfigureVA(); }, [this](double* v) { return va->MeasureVA(v); }},
        };
    }
};

TEST_F(PowerReading, ReadsTheMetersPower)
{
    ASSERT_EQ(Initialize(), S_OK) << LastError();
    sim.SetInput(sim::Quantity::AcVolts, 4.0);
    sim.SetInput(sim::Quantity::AcCurrent, 0.5);
    SelectPrimary(DorvexIviDmmFunctionACVolts, "VAC");
    ASSERT_EQ(watts->ConfigureWatts(8.0), S_OK);
    double value = 0;
    EXPECT_EQ(watts->MeasureWatts(&value), S_OK) << LastError();
    // 4 V squared over 8 ohms is 2 W, the same number as the VA reading below. The values alone
    // would not show a mix-up of the two queries; the wire check at the end does.
    EXPECT_NEAR(value, 2.0, 1e-3); // 4 V into 8 ohms
    ASSERT_EQ(va->ConfigureVA(), S_OK);
    EXPECT_EQ(va->MeasureVA(&value), S_OK) << LastError();
    EXPECT_NEAR(value, 2.0, 1e-3); // 4 V times 0.5 A
    EXPECT_EQ(Wire(4), (Lines{"WATTS 8", "WATTS?", "VA", "VA?"}));
}

TEST_F(PowerReading, AnOverflowIsTheOverRangeReadingWithTheWarning)
{
    ASSERT_EQ(Initialize(), S_OK) << LastError();
    sim.SetInput(sim::Quantity::AcVolts, 900.0); // beyond the largest AC range
    SelectPrimary(DorvexIviDmmFunctionACVolts, "VAC");
    for (const PowerMember& member : Members()) {
        SCOPED_TRACE(member.query);
        ASSERT_EQ(member.configure(), S_OK);
        double value = 0;
        // The warning is a success code, so the test compares the code instead of asking whether
        // the call failed.
        EXPECT_EQ(Code(member.measure(&value)), kOverRange);
        EXPECT_EQ(std::bit_cast<uint64_t>(value), 0xFFF8000000000000ull);
        EXPECT_FALSE(ErrorInfoProbe::Take().present);
    }
}

TEST_F(PowerReading, RepliesAreTakenAsNumbersOverflowsOrRefused)
{
    ASSERT_EQ(Initialize(), S_OK) << LastError();
    // The value column counts in the S_OK rows only. An overflow is checked by its bits, and a
    // refused reply has to give 0.0.
    const struct {
        const char* reply;
        uint32_t code;
        double value;
    } replies[] = {
        {"+1.500E+01", S_OK, 15.0},     {"  -2.5e-3 ", S_OK, -2.5e-3},      {"*OVFLOW*", kOverRange, 0},
        {"#x", kUnexpectedResponse, 0}, {"%s%n%1", kUnexpectedResponse, 0}, // kept as it stands in the description
        {"", kUnexpectedResponse, 0},   {"-2.5e-3 W", kUnexpectedResponse, 0}, // a number with more behind it
    };
    // A refused reply may answer another command: the call after it proves step first.
    bool refused = false;
    for (const PowerMember& member : Members()) {
        for (const auto& r : replies) {
            SCOPED_TRACE(std::string(member.query) + " -> '" + r.reply + "'");
            sim.SetCannedReply(member.query, r.reply);
            // Cleared before each reading, so that the lines checked at the end of the pass belong
            // to this reading alone.
            ClearWire();
            double value = -1;
            EXPECT_EQ(Code(member.measure(&value)), r.code);
            const ErrorInfoProbe error = ErrorInfoProbe::Take();
            if (r.code == kUnexpectedResponse) {
                EXPECT_EQ(error.description, std::string("Dorvex: Unexpected response from the instrument.\r\n") +
                                                 "Reply to '" + member.query + "': '" + r.reply + "'");
                EXPECT_EQ(value, 0.0);
            } else if (r.code == kOverRange) {
                EXPECT_FALSE(error.present);
                EXPECT_EQ(std::bit_cast<uint64_t>(value), 0xFFF8000000000000ull);
            } else {
                EXPECT_FALSE(error.present);
                EXPECT_EQ(value, r.value);
            }
            // The flag lives outside both loops, so it carries over from the last WATTS? row to
            // the first VA? row. After "#x" is refused, the next reading sends "*OPC?;*OPC?"
            // before its query; the "#x" row itself follows an accepted overflow and sends the
            // query alone.
            EXPECT_EQ(Wire(1), refused ? (Lines{"*OPC?;*OPC?", member.query}) : (Lines{member.query}));
            refused = r.code == kUnexpectedResponse;
        }
    }
}

TEST_F(PowerReading, AFailedQueryIsTheSessionsFailureNotAnUnexpectedReply)
{
    ASSERT_EQ(Initialize(), S_OK) << LastError();
    // The start of this reply, "+1.50", is a number by itself, 1.5 instead of 15. The reading
    // therefore has to fail on the lost connection and not convert what had arrived.
    sim.SetCannedReply("WATTS?", "+1.500E+01");
    sim.CloseDuringNextReply(5); // part of the number, then the connection is gone
    double value = 0;
    const HRESULT hr = watts->MeasureWatts(&value);
    EXPECT_TRUE(FAILED(hr)) << std::hex << hr;
    EXPECT_NE(Code(hr), kUnexpectedResponse);
    // The text is checked as well as the code, so that the description names the session's failure
    // too.
    EXPECT_EQ(LastError().find("Unexpected response"), std::string::npos);
}

TEST_F(PowerReading, SimulationReadsTheSimulatedValue)
{
    ASSERT_EQ(InitializeSimulated(), S_OK) << LastError();
    for (const PowerMember& member : Members()) {
        SCOPED_TRACE(member.query);
        // No configure call here: the simulated value comes back whether or not the meter was
        // switched into the function.
        double value = 0;
        EXPECT_EQ(member.measure(&value), S_OK);
        // Compared bit for bit, so no rounding is tolerated.
        EXPECT_EQ(std::bit_cast<uint64_t>(value), 0x3FF3BE76C8B43958ull);
    }
    EXPECT_TRUE(NothingSent());
}

TEST_F(PowerReading, ANullOutputIsRefused)
{
    // Initialized first, so that the refusal is for the pointer and not for a missing Initialize.
    ASSERT_EQ(Initialize(), S_OK) << LastError();
    EXPECT_EQ(Code(va->MeasureVA(nullptr)), kNullPointer);
    EXPECT_EQ(LastError(), "Dorvex: Null pointer passed for method 'MeasureVA', parameter 'val'.");
    EXPECT_EQ(Code(watts->MeasureWatts(nullptr)), kNullPointer);
    EXPECT_EQ(LastError(), "Dorvex: Null pointer passed for method 'MeasureWatts', parameter 'val'.");
    // The pointer is checked before the query goes out, so no reply is left waiting for the next
    // command.
    EXPECT_TRUE(NothingSent());
}

} // namespace
