// Switching the processed measurements on and off: each command on the wire with the primary functions that allow
// it, the bare warnings and silence with the others, the reference impedances of dB, values the meter cannot take,
// the simulated mode and the way to the interfaces before Initialize.

#include "ProcessedMeter.h"

#include <functional>
#include <limits>
#include <string>

namespace {

namespace sim = dorvex::sim;

// Drives the processed-measurement interfaces against the simulator and compares three results of
// each step: the HRESULT, the COM error info and the lines that arrived. SelectPrimary comes first
// because it gives driver and meter the same function and then clears the wire, so that what
// follows belongs to the call under test. A primary function that does not fit yields a warning,
// which is a success code without error info. A bad value or a missing session yields a failure
// with a message. Simulated mode runs the same checks with nothing sent.
TEST_F(ProcessedMeter, EachCommandGoesOutOnlyWithAPrimaryFunctionThatAllowsIt)
{
    ASSERT_EQ(Initialize(), S_OK) << LastError();
    // kVolts is met by DC or AC volts, kAcVolts by AC volts alone.
    enum Allows {
        kAny,
        kVolts,
        kAcVolts
    };
    // The line pins the number format too: 8.0 goes out as "8" and 0.5 as "0.5". Three of the four
    // cancels share "CANCEL", while dB has its own "DBOFF".
    const struct {
        const char* member;
        std::function<HRESULT()> call;
        const char* line;
        Allows allows;
    } members[] = {
        {"CancelWatts", [&] { return watts->CancelWatts(); }, "CANCEL", kAny},
        {"ConfigureWatts", [&] { return watts->ConfigureWatts(8.0); }, "WATTS 8", kVolts},
        {"CancelVA", [&] { return va->CancelVA(); }, "CANCEL", kAny},
        {"ConfigureVA", [&] { return va->ConfigureVA(); }, "VA", kVolts},
        {"CancelDB", [&] { return db->CancelDB(); }, "DBOFF", kAny},
        {"ConfigureDB", [&] { return db->ConfigureDB(600); }, "DB 600", kAcVolts},
        {"CancelAXplusB", [&] { return axb->CancelAXplusB(); }, "CANCEL", kAny},
        {"ConfigureAXplusB", [&] { return axb->ConfigureAXplusB(2.0, 0.5); }, "AXB 2 0.5", kAny},
    };
    const struct {
        DorvexIviDmmFunctionEnum function;
        const char* header;
        bool volts, ac;
    } primaries[] = {
        {DorvexIviDmmFunctionDCVolts, "VDC", true, false},
        {DorvexIviDmmFunctionACVolts, "VAC", true, true},
        {DorvexIviDmmFunction2WireRes, "2WOHMS", false, false},
        {DorvexIviDmmFunctionACCurrent, "IAC", false, false},
    };
    // Four functions by eight members give 32 passes. The function is selected again in each, so a
    // member never runs on a wire that still holds the line of the one before.
    for (const auto& primary : primaries) {
        for (const auto& m : members) {
            SCOPED_TRACE(std::string(m.member) + " on " + primary.header);
            SelectPrimary(primary.function, primary.header);
            // ConfigureDB on VDC is neither kAny nor kVolts, so primary.ac decides and the warning
            // is due; ConfigureWatts on VDC takes primary.volts and must go out.
            const bool allowed = m.allows == kAny || (m.allows == kVolts ? primary.volts : primary.ac);
            const HRESULT hr = m.call();
            EXPECT_FALSE(ErrorInfoProbe::Take().present);
            if (allowed) {
                EXPECT_EQ(hr, S_OK);
                EXPECT_EQ(Wire(1), (Lines{m.line}));
            } else {
                EXPECT_EQ(Code(hr), m.allows == kVolts ? kNeedsVolts : kNeedsAcVolts);
                EXPECT_TRUE(NothingSent());
            }
        }
    }
    // The meter took every line it was sent.
    EXPECT_TRUE(sim.WithInstrument([](sim::SimInstrument& meter) { return meter.PendingErrors().empty(); }));
}

TEST_F(ProcessedMeter, DbTakesExactlyTheMetersReferenceImpedances)
{
    ASSERT_EQ(Initialize(), S_OK) << LastError();
    SelectPrimary(DorvexIviDmmFunctionACVolts, "VAC");
    for (SHORT ohms : {50, 75, 93, 110, 124, 125, 135, 150, 250, 300, 500, 600, 800, 900, 1000, 1200, 8000}) {
        SCOPED_TRACE(ohms);
        // Without this, Wire(1) could be satisfied by the line of the previous impedance.
        ClearWire();
        EXPECT_EQ(db->ConfigureDB(ohms), S_OK) << LastError();
        EXPECT_EQ(Wire(1), (Lines{"DB " + std::to_string(ohms)}));
        // The simulator's own state shows that the meter understood the line, not just that it
        // arrived.
        EXPECT_EQ(sim.State().dbReference, ohms);
    }
    // The accepted "DB 8000" is still on the wire here and would make the closing NothingSent
    // fail.
    ClearWire();
    // 601 and 1100 lie near or between accepted values, 49 and 8001 just outside the ends, and the
    // last two are the limits of SHORT.
    for (SHORT ohms : {601, 1100, 0, -50, 49, 8001, -32768, 32767}) {
        SCOPED_TRACE(ohms);
        EXPECT_EQ(Code(db->ConfigureDB(ohms)), kInvalidValue);
        const ErrorInfoProbe error = ErrorInfoProbe::Take();
        EXPECT_EQ(error.description, "Dorvex: Invalid value '" + std::to_string(ohms) +
                                         "' for method 'IDorvexProcessMeasurementDB_ConfigureDB', parameter "
                                         "'ReferenceImpedance'.");
        EXPECT_TRUE(IsEqualGUID(error.iid, IID_IDorvexProcessedMeasurementDB));
    }
    EXPECT_TRUE(NothingSent());

    // Without AC volts the impedance is not even looked at.
    SelectPrimary(DorvexIviDmmFunctionDCVolts, "VDC");
    // With AC volts 601 was a failure; the warning here shows that the function is checked before
    // the value.
    EXPECT_EQ(Code(db->ConfigureDB(601)), kNeedsAcVolts);
    EXPECT_FALSE(ErrorInfoProbe::Take().present);
    EXPECT_TRUE(NothingSent());
}

TEST_F(ProcessedMeter, ValuesThatAreNotFiniteNeverReachTheMeter)
{
    ASSERT_EQ(Initialize(), S_OK) << LastError();
    // AC volts allows every member in the table, so only the value can be the cause of a refusal.
    SelectPrimary(DorvexIviDmmFunctionACVolts, "VAC");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Each AXplusB case pairs one bad value with a good one, so the message must name the
    // parameter that is really at fault.
    const struct {
        std::function<HRESULT()> call;
        const char* message;
    } cases[] = {
        {[&] { return watts->ConfigureWatts(nan); },
         "Dorvex: Invalid value 'nan' for method 'ConfigureWatts', parameter 'ReferenceImpedance'."},
        {[&] { return watts->ConfigureWatts(-inf); },
         "Dorvex: Invalid value '-inf' for method 'ConfigureWatts', parameter 'ReferenceImpedance'."},
        {[&] { return axb->ConfigureAXplusB(inf, 0.5); },
         "Dorvex: Invalid value 'inf' for method 'ConfigureAXplusB', parameter 'AXplusB_A'."},
        {[&] { return axb->ConfigureAXplusB(2.0, nan); },
         "Dorvex: Invalid value 'nan' for method 'ConfigureAXplusB', parameter 'AXplusB_B'."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(Code(c.call()), kInvalidValue);
        EXPECT_EQ(LastError(), c.message);
    }
    EXPECT_TRUE(NothingSent());
}

TEST_F(ProcessedMeter, SimulationChecksButSendsNothing)
{
    ASSERT_EQ(InitializeSimulated(), S_OK) << LastError();
    // The driver's record of the function is enough here. SelectPrimary would also run the header
    // on the meter, which plays no part in this session.
    ASSERT_EQ(As<IDorvex>()->put_PrimaryFunction(DorvexIviDmmFunctionACVolts), S_OK);
    EXPECT_EQ(watts->CancelWatts(), S_OK);
    EXPECT_EQ(watts->ConfigureWatts(8.0), S_OK);
    EXPECT_EQ(va->CancelVA(), S_OK);
    EXPECT_EQ(va->ConfigureVA(), S_OK);
    EXPECT_EQ(db->CancelDB(), S_OK);
    EXPECT_EQ(db->ConfigureDB(600), S_OK);
    EXPECT_EQ(Code(db->ConfigureDB(601)), kInvalidValue);
    EXPECT_EQ(axb->CancelAXplusB(), S_OK);
    EXPECT_EQ(axb->ConfigureAXplusB(2.0, 0.5), S_OK);
    // The function check still works while simulating, from the function recorded in the driver
    // alone.
    ASSERT_EQ(As<IDorvex>()->put_PrimaryFunction(DorvexIviDmmFunction2WireRes), S_OK);
    EXPECT_EQ(Code(va->ConfigureVA()), kNeedsVolts);
    EXPECT_TRUE(NothingSent());
}

TEST_F(ProcessedMeter, TheWayToTheInterfacesWorksBeforeInitializeTheirMembersDoNot)
{
    CComPtr<IDorvexProcessedMeasurement> hub = As<IDorvexProcessedMeasurement>();
    CComPtr<IDorvexProcessedMeasurementWatts> w;
    CComPtr<IDorvexProcessedMeasurementVA> v;
    CComPtr<IDorvexProcessedMeasurementDB> d;
    CComPtr<IDorvexProcessedMeasurementAXplusB> a;
    ASSERT_EQ(hub->get_Watts(&w), S_OK);
    ASSERT_EQ(hub->get_VA(&v), S_OK);
    ASSERT_EQ(hub->get_DB(&d), S_OK);
    ASSERT_EQ(hub->get_AXplusB(&a), S_OK);
    ASSERT_TRUE(w && v && d && a);
    // 600 is an accepted impedance, so this failure comes from the missing session and not from
    // the value.
    EXPECT_EQ(Code(d->ConfigureDB(600)), kNotInitialized);
    EXPECT_EQ(LastError(), "Dorvex: A connection to the instrument has not been established.");
    double value = -1;
    EXPECT_EQ(Code(w->MeasureWatts(&value)), kNotInitialized);
}

} // namespace
