// Reset, error query, self-test, the unsupported members and the instrument-status check.

#include "InitFixture.h"

#include "core/cache/CoercionRecordList.h"

namespace {

using Strings = std::vector<std::string>;

// Exercises the utility members of an initialized driver on a fake session and checks what was
// written, what is returned and which driver state survives. SetUp initializes with a queued
// identity reply, then clears the recorded writes and calls, so a test sees just its own traffic.
// A reply must be queued before the call that reads it; leaving it out is how a test produces an
// unanswered query. Some tests go through the COM interface, others run a lambda on the core
// through InCall. Status polling stays off until a test sets the flag.
class UtilityTest : public DriverSessionTest {
protected:
    void SetUp() override
    {
        DriverSessionTest::SetUp();
        // Queued before Initialize, which reads it as the answer to its identity query.
        session.io.QueueMessage("Brevalon,7452,1,2\n");
        ASSERT_EQ(Initialize(""), S_OK);
        session.io.writes.clear();
        session.calls.clear();
    }

    // The lookup result is dereferenced directly, so the name must be one for which the driver has
    // a cache entry.
    CCacheEntry<LONG>& CachedFunction() { return *driver->GetCacheEntry<LONG>("IDorvex.PrimaryFunction"); }

    HRESULT ResetThroughInterface()
    {
        // The cast names the interface base to convert through, which a class with several COM
        // bases needs.
        CComQIPtr<IIviDriverUtility> utility(static_cast<IIviDriverUtility*>(driver.p));
        return utility->Reset();
    }
};

TEST_F(UtilityTest, ResetWaitsForCompletionAndForgetsTheCache)
{
    session.io.QueueMessage("1\n");
    // Compared as a difference, so state resets made during SetUp do not count.
    const int resetStates = driver->resetStateCalls;
    EXPECT_EQ(ResetThroughInterface(), S_OK);
    EXPECT_EQ(session.Commands(), (Strings{"*RST;*OPC?"}));
    EXPECT_EQ(driver->resetStateCalls, resetStates + 1);
    EXPECT_FALSE(CachedFunction().IsValid());
}

TEST_F(UtilityTest, ResetThatTimesOutStillResetsTheDriverState)
{
    // No reply is queued, so "*OPC?" goes unanswered. The driver state and the cache must be reset
    // all the same: "*RST" has already gone out, and cached values may no longer match the
    // instrument.
    const int resetStates = driver->resetStateCalls;
    EXPECT_TRUE(FAILED(ResetThroughInterface()));
    EXPECT_EQ(driver->resetStateCalls, resetStates + 1);
    EXPECT_FALSE(CachedFunction().IsValid());
}

TEST_F(UtilityTest, SimulatedResetSendsNothing)
{
    // Simulation stops the traffic but not the bookkeeping: the cache entry is invalid afterwards,
    // just as after a real reset.
    ASSERT_EQ(driver->Core().put_Simulate(VARIANT_TRUE), S_OK);
    EXPECT_EQ(ResetThroughInterface(), S_OK);
    EXPECT_TRUE(session.io.writes.empty());
    EXPECT_FALSE(CachedFunction().IsValid());
}

TEST_F(UtilityTest, ResetWithDefaultsPutsBackTheFlagsOfInitialize)
{
    CDriver& core = driver->Core();
    // Each flag is set to the opposite of what Initialize("") left, so the checks below can only
    // pass if ResetWithDefaults puts it back.
    ASSERT_EQ(core.put_Cache(VARIANT_FALSE), S_OK);
    ASSERT_EQ(core.put_Simulate(VARIANT_TRUE), S_OK);
    ASSERT_EQ(core.put_RangeCheck(VARIANT_FALSE), S_OK);

    CComQIPtr<IIviDriverUtility> utility(static_cast<IIviDriverUtility*>(driver.p));
    // No completion reply is queued, so S_OK means the reset step ran while simulation was still
    // on, before that flag was put back to false.
    EXPECT_EQ(utility->ResetWithDefaults(), S_OK);
    EXPECT_TRUE(core.GetCache());
    EXPECT_FALSE(core.GetSimulate());
    EXPECT_TRUE(core.GetRangeCheck());
    // The flags are restored through the put_ members, one nested call each, with put_Simulate
    // last. The direct Core() calls above leave no entry in this list.
    EXPECT_EQ(driver->nested,
              (Strings{"ResetWithDefaults", "put_Cache", "put_InterchangeCheck", "put_QueryInstrumentStatus",
                       "put_RangeCheck", "put_RecordCoercions", "put_Simulate"}));
}

TEST_F(UtilityTest, DisableOnlyWaitsForTheInstrument)
{
    session.io.QueueMessage("1\n");
    // Disable sends the same command as Reset, but neither the driver's state reset nor the
    // invalidation of the cache follows it.
    const int resetStates = driver->resetStateCalls;
    EXPECT_EQ(InCall([](CDriver& d) { return d.Disable(); }), S_OK);
    EXPECT_EQ(session.Commands(), (Strings{"*RST;*OPC?"}));
    EXPECT_EQ(driver->resetStateCalls, resetStates);
    EXPECT_TRUE(CachedFunction().IsValid());
}

// Reset, ResetWithDefaults and Disable wait for "*OPC?"; a reply that is not a number is an unexpected response
// that names it.
TEST_F(UtilityTest, ResetsNameAReplyToTheCompletionQueryThatIsNoNumber)
{
    const struct {
        const char* member;
        HRESULT (IIviDriverUtility::*call)();
    } members[] = {{"Reset", &IIviDriverUtility::Reset},
                   {"ResetWithDefaults", &IIviDriverUtility::ResetWithDefaults},
                   {"Disable", &IIviDriverUtility::Disable}};
    // The shown text is the reply without its terminator; it is not used in rows that succeed. A
    // sign and a CR LF ending are accepted. A bare newline counts as an empty reply, reported as
    // '', and not as a missing one.
    const struct {
        const char* reply;
        HRESULT expected;
        const char* shown;
    } replies[] = {{"1\n", S_OK, ""},
                   {"+1\r\n", S_OK, ""},
                   {"garbage\n", kUnexpectedResponse, "garbage"},
                   {"\n", kUnexpectedResponse, ""},
                   {"OPC done\n", kUnexpectedResponse, "OPC done"}};
    CComQIPtr<IIviDriverUtility> utility(static_cast<IIviDriverUtility*>(driver.p));
    for (const auto& member : members) {
        for (const auto& row : replies) {
            SCOPED_TRACE(std::string(member.member) + " with " + row.reply);
            // One reply per call: it is used up even when the call fails, otherwise the next row
            // would read it.
            session.io.QueueMessage(row.reply);
            // Clears the previous row's error info, so that an old description cannot satisfy this
            // row.
            SetErrorInfo(0, nullptr);
            EXPECT_EQ((utility.p->*member.call)(), row.expected);
            if (FAILED(row.expected)) {
                EXPECT_EQ(Description(), std::string("Dorvex: Unexpected response from the instrument.\r\n") +
                                             "Reply to '*RST;*OPC?': '" + row.shown + "'");
            }
        }
    }
}

struct StatusCase {
    const char* esr;
    HRESULT expected;
};

class StatusPollTest : public UtilityTest, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(StatusPollTest, ErrorBitsFailThePolledOperation)
{
    // Set after SetUp has initialized the driver, so one queued register value is enough: "*CLS"
    // has no reply and the poll reads the value.
    driver->Core().SetQueryInstrumentStatusFlag(true);
    session.io.QueueMessage(std::string(GetParam().esr) + "\n");
    EXPECT_EQ(InCall([](CDriver& d) { return d.ClearStatus(); }), GetParam().expected);
    EXPECT_EQ(session.Commands(), (Strings{"*CLS", "*ESR?"}));
    if (GetParam().expected == kInstrumentError) {
        EXPECT_EQ(Description(), "Dorvex: Instrument error detected.  Use ErrorQuery() to determine error(s).");
    }
}

// Bits 2 to 5 (4, 8, 16 and 32) count as errors, the others do not. 193 is 128 + 64 + 1 and
// passes; 161 is 128 + 32 + 1 and fails because of the 32. A leading sign or blank is accepted,
// but the whole reply must be one number, so "32abc" is not read as 32.
INSTANTIATE_TEST_SUITE_P(Registers, StatusPollTest,
                         ::testing::Values(StatusCase{"0", S_OK}, StatusCase{"1", S_OK}, StatusCase{"128", S_OK},
                                           StatusCase{"+193", S_OK}, StatusCase{"4", kInstrumentError},
                                           StatusCase{"8", kInstrumentError}, StatusCase{"16", kInstrumentError},
                                           StatusCase{" 32", kInstrumentError}, StatusCase{"161", kInstrumentError},
                                           // no register value: never made into an error, nor into none
                                           StatusCase{"junk", kUnexpectedResponse}, StatusCase{"0;0", kUnexpectedResponse},
                                           StatusCase{"32abc", kUnexpectedResponse}));

// Whatever the session's history, the poll's own operation that gets no answer clears the device and fails as an
// instrument error, naming what went unanswered: "*ESR?" itself, or the proof of step that a query left unread
// makes the poll send first (then "*ESR?" was never sent, and the text does not name it).
struct SilentCase {
    // Becomes part of the test name, so it may hold only letters, digits and underscores.
    const char* name;
    bool queryLeftUnread;
    const char* unanswered;
    bool namesStatusQuery;
};

class SilentPollTest : public UtilityTest, public ::testing::WithParamInterface<SilentCase> {};

TEST_P(SilentPollTest, TheInstrumentIsClearedAndTheFailureIsAnInstrumentError)
{
    const SilentCase& c = GetParam();
    driver->Core().SetQueryInstrumentStatusFlag(true);
    session.io.answersMarkers = false; // silent: the proof of step goes unanswered too
    const bool unread = c.queryLeftUnread;
    EXPECT_EQ(InCall([unread](CDriver& d) {
                  // Writes a query and reads nothing, so a reply is still owed when ClearStatus
                  // polls. The NoPoll form keeps this write from starting a poll of its own.
                  if (unread)
                      d.GetIoSession()->WriteStringNoPoll("MEAS?", true, -2);
                  return d.ClearStatus();
              }),
              kInstrumentError);
    // Plain writes do not show up in calls, so this proves exactly one device clear and no typed
    // query beside it.
    EXPECT_EQ(session.calls, (Strings{"Clear"}));
    const std::string text = Description();
    // Searching backwards from position 0 can match only at the start, so this is a "starts with"
    // test.
    EXPECT_EQ(text.rfind("Dorvex: Instrument error detected.", 0), 0U) << text;
    EXPECT_NE(text.find(c.unanswered), std::string::npos) << text;
    EXPECT_EQ(text.find("*ESR?") != std::string::npos, c.namesStatusQuery) << text;
}

// The expected fragments include their quotation marks: single ones round the status query, double
// ones round the proof of step.
INSTANTIATE_TEST_SUITE_P(Histories, SilentPollTest,
                         ::testing::Values(SilentCase{"NothingOwed", false, "'*ESR?'", true},
                                           SilentCase{"QueryLeftUnread", true, "\"*OPC?;*OPC?\"", false}),
                         [](const ::testing::TestParamInfo<SilentCase>& info) { return info.param.name; });

TEST_F(UtilityTest, StatusIsNotPolledWhileTheFlagIsOff)
{
    // No register value is queued, so a poll made by mistake would also fail the call.
    EXPECT_EQ(InCall([](CDriver& d) { return d.ClearStatus(); }), S_OK);
    EXPECT_EQ(session.Commands(), (Strings{"*CLS"}));
}

struct ErrorQueryCase {
    const char* reply;
    LONG code;
    const char* message;
};

class ErrorQueryTest : public UtilityTest, public ::testing::WithParamInterface<ErrorQueryCase> {};

TEST_P(ErrorQueryTest, ReturnsCodeAndUnquotedText)
{
    // Polling is on, yet only the error reply is queued: ErrorQuery has to suspend the poll for
    // its own query.
    driver->Core().SetQueryInstrumentStatusFlag(true);
    session.io.QueueMessage(GetParam().reply);
    // Neither start value is expected by a row, so an output left unwritten fails the test.
    LONG code = 7;
    CComBSTR message("left over");
    EXPECT_EQ(InCall([&](CDriver& d) { return d.ErrorQuery(&code, &message); }), S_OK);
    EXPECT_EQ(code, GetParam().code);
    EXPECT_EQ(NarrowFromBstr(message), GetParam().message);
    // Read without a status poll, and the flag is as it was.
    EXPECT_EQ(session.Commands(), (Strings{":SYST:ERR?"}));
    EXPECT_TRUE(driver->GetQueryInstrumentStatus());
}

// The last row shows the trimming: the plus sign is accepted, and blanks both outside and inside
// the quotes are dropped, giving 222 and "Data out of range".
INSTANTIATE_TEST_SUITE_P(Replies, ErrorQueryTest,
                         ::testing::Values(ErrorQueryCase{"-113,\"Undefined header\"\n", -113, "Undefined header"},
                                           ErrorQueryCase{"0,\"No error\"\n", 0, "No error"},
                                           ErrorQueryCase{"+222, \" Data out of range \" \n", 222,
                                                          "Data out of range"}));

// A plain TEST_F on the parameterized fixture, so GetParam() must not be called here.
TEST_F(ErrorQueryTest, FailureIsAnUnexpectedResponse)
{
    LONG code = 0;
    BSTR message = nullptr;
    // Nothing is queued: the missing reply is reported as an unexpected response, and the message
    // pointer stays null.
    EXPECT_EQ(InCall([&](CDriver& d) { return d.ErrorQuery(&code, &message); }), kUnexpectedResponse);
    EXPECT_EQ(message, nullptr);
    EXPECT_EQ(InCall([&](CDriver& d) { return d.ErrorQuery(nullptr, &message); }), kNullPointer);
    EXPECT_EQ(InCall([&](CDriver& d) { return d.ErrorQuery(&code, nullptr); }), kNullPointer);
}

TEST_F(UtilityTest, SimulatedErrorQueryAndSelfTestPass)
{
    ASSERT_EQ(driver->Core().put_Simulate(VARIANT_TRUE), S_OK);
    LONG value = 5;
    CComBSTR text;
    EXPECT_EQ(InCall([&](CDriver& d) { return d.ErrorQuery(&value, &text); }), S_OK);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(NarrowFromBstr(text), "No error.");
    // Frees the first text before its address is passed again, since an out argument is
    // overwritten without being freed.
    text.Empty();
    EXPECT_EQ(InCall([&](CDriver& d) { return d.SelfTest(&value, &text); }), S_OK);
    EXPECT_EQ(NarrowFromBstr(text), "Selftest passed");
    EXPECT_TRUE(session.io.writes.empty());
}

TEST_F(UtilityTest, SelfTestReportsTheInstrumentsVerdict)
{
    // A self-test that ran but failed is still a successful call: S_OK is returned and the verdict
    // is in the result, where 0 means passed and 1 gives "Selftest failed".
    session.io.QueueMessage("1\n");
    LONG result = 0;
    CComBSTR message;
    EXPECT_EQ(InCall([&](CDriver& d) { return d.SelfTest(&result, &message); }), S_OK);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(NarrowFromBstr(message), "Selftest failed");
    EXPECT_EQ(session.calls, (Strings{"QueryNumber<long> *TST? flush=1 t=2000"}));
}

TEST_F(UtilityTest, UnsupportedMembersReportTheirOwnName)
{
    // The lambdas capture nothing, so they convert to the plain function pointers this table
    // holds.
    const std::pair<const char*, HRESULT (*)(CDriver&)> members[] = {
        {"LockObject", [](CDriver& d) { return d.LockObject(); }},
        {"UnlockObject", [](CDriver& d) { return d.UnlockObject(); }},
        {"ClearInterchangeWarnings", [](CDriver& d) { return d.ClearInterchangeWarnings(); }},
        {"ResetInterchangeCheck", [](CDriver& d) { return d.ResetInterchangeCheck(); }},
        {"AttachToExistingCSession", [](CDriver& d) { return d.AttachToExistingCSession(); }},
        {"GetNextInterchangeWarning",
         [](CDriver& d) {
             const CComBSTR stale("stale"); // an out argument: the member must not free it
             // Borrowed only: stale keeps ownership and frees the string when the lambda ends.
             BSTR warning = stale;
             const HRESULT hr = d.GetNextInterchangeWarning(&warning);
             EXPECT_EQ(warning, nullptr);
             return hr;
         }},
    };
    for (const auto& [name, call] : members) {
        SCOPED_TRACE(name);
        EXPECT_EQ(InCall(call), kMethodNotSupported);
        EXPECT_EQ(Description(),
                  std::string("Dorvex: Does not support this class-compliant feature: method '") + name + "'.");
    }
}

TEST_F(UtilityTest, CoercionRecordsComeOutOldestFirstOnlyWhileRecorded)
{
    std::string record;
    // Added straight to the list, so both records exist although recording is still off.
    driver->GetCoercionRecords()->Add(record, 1.5, 2, "", "RangeDCVolts");
    driver->GetCoercionRecords()->Add(record, 3, 4, "", "RangeDCVolts");
    const auto next = [&] {
        CComBSTR text;
        EXPECT_EQ(InCall([&](CDriver& d) { return d.GetNextCoercionRecord(&text); }), S_OK);
        return NarrowFromBstr(text);
    };
    // With recording off the answer is an empty string and S_OK, and no record is used up: the one
    // with 1.5 still comes first below.
    EXPECT_EQ(next(), "");
    ASSERT_EQ(driver->Core().put_RecordCoercions(VARIANT_TRUE), S_OK);
    EXPECT_NE(next().find("1.5"), std::string::npos);
    EXPECT_NE(next().find("3"), std::string::npos);
    // An exhausted list is no error either; next() has already checked for S_OK.
    EXPECT_EQ(next(), "");
}

} // namespace
