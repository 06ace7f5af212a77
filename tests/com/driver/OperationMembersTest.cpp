// IIviDriverOperation through the coclass: the put rules of the six flags, the cache, coercion records and the
// unsupported interchange members.

#include "fakes/driver/ErrorInfoProbe.h"
#include "fakes/meter/MeterOnSimulator.h"

#include <cstdint>
#include <functional>

namespace {

constexpr uint32_t kNotInitialized = 0x8004701D;

using OperationMembers = MeterOnSimulator;

// The start value 7 is not a valid flag, so a getter that succeeds without writing is noticed when
// the caller compares the result with VARIANT_TRUE or VARIANT_FALSE.
VARIANT_BOOL Flag(IIviDriverOperation* operation, HRESULT (IIviDriverOperation::*get)(VARIANT_BOOL*))
{
    VARIANT_BOOL value = 7;
    EXPECT_EQ((operation->*get)(&value), S_OK);
    return value;
}

// Removes and returns the oldest coercion record. An empty string with S_OK means there is none to
// give, so callers compare with "" and do not expect a failure code.
std::string NextRecord(IIviDriverOperation* operation)
{
    CComBSTR record;
    EXPECT_EQ(operation->GetNextCoercionRecord(&record), S_OK);
    return NarrowFromBstr(record);
}

TEST_F(OperationMembers, EveryMemberNeedsAnInitializedDriver)
{
    const CComPtr<IIviDriverOperation> operation = As<IIviDriverOperation>();
    // The value 5 and the string below mark the outputs. Calls that fail for want of a session
    // must leave both as they are.
    VARIANT_BOOL flag = 5;
    const CComBSTR before("before");
    BSTR text = before.m_str;
    // Wrapping the calls in lambdas lets one loop check members with different signatures. They
    // capture by reference, so any write to flag or text is seen after the loop.
    // ClearInterchangeWarnings belongs here too: without a session it reports that, and not that
    // the feature is unsupported.
    const std::function<HRESULT()> calls[] = {
        [&] { return operation->get_Simulate(&flag); },          [&] { return operation->put_Simulate(VARIANT_TRUE); },
        [&] { return operation->put_Cache(VARIANT_FALSE); },     [&] { return operation->get_DriverSetup(&text); },
        [&] { return operation->GetNextCoercionRecord(&text); }, [&] { return operation->InvalidateAllAttributes(); },
        [&] { return operation->ClearInterchangeWarnings(); },
    };
    for (const auto& call : calls) {
        EXPECT_EQ(static_cast<uint32_t>(call()), kNotInitialized);
        EXPECT_EQ(LastError(), "Dorvex: A connection to the instrument has not been established.");
    }
    EXPECT_EQ(flag, 5);
    // Equal pointers show that neither string member nulled or replaced its output; before still
    // owns the string.
    EXPECT_EQ(text, before.m_str);
}

TEST_F(OperationMembers, StringsAreThoseInitializeEstablished)
{
    // DriverSetup stands last because its value runs to the end of the option string. It is
    // returned exactly as given, with its semicolon and space, while Cache=false in front of it is
    // left out.
    ASSERT_EQ(Initialize("Cache=false, DriverSetup=Model=7452; Trace=false"), S_OK) << LastError();
    const CComPtr<IIviDriverOperation> operation = As<IIviDriverOperation>();
    const struct {
        HRESULT (IIviDriverOperation::*get)(BSTR*);
        std::string text;
    } strings[] = {
        {&IIviDriverOperation::get_LogicalName, ""}, // a resource descriptor, no session name
        {&IIviDriverOperation::get_IoResourceDescriptor, sim.ResourceName()},
        {&IIviDriverOperation::get_DriverSetup, "Model=7452; Trace=false"},
    };
    for (const auto& c : strings) {
        CComBSTR text;
        EXPECT_EQ((operation->*c.get)(&text), S_OK);
        EXPECT_EQ(NarrowFromBstr(text), c.text);
    }
}

TEST_F(OperationMembers, InterchangeCheckTrueIsRefusedAndTheFlagKept)
{
    ASSERT_EQ(InitializeSimulated(), S_OK) << LastError();
    const CComPtr<IIviDriverOperation> operation = As<IIviDriverOperation>();
    // The flag is already false, and putting that value again is accepted; only turning the check
    // on is refused.
    EXPECT_EQ(operation->put_InterchangeCheck(VARIANT_FALSE), S_OK);
    EXPECT_EQ(static_cast<uint32_t>(operation->put_InterchangeCheck(VARIANT_TRUE)), 0x80047013u);
    const ErrorInfoProbe info = ErrorInfoProbe::Take();
    EXPECT_EQ(info.description, "Dorvex: Does not support this class-compliant feature: Enumeration value "
                                "'VARIANT_TRUE' passed as the value for parameter 'val' in method "
                                "'put_InterchangeCheck'.");
    EXPECT_EQ(info.iid, IID_IIviDriverOperation);
    // The refusal must come before the flag is stored, otherwise it would read back as true here.
    EXPECT_EQ(Flag(operation, &IIviDriverOperation::get_InterchangeCheck), VARIANT_FALSE);
}

TEST_F(OperationMembers, SimulateCannotBeSwitchedOffAfterASimulatedInitialize)
{
    ASSERT_EQ(InitializeSimulated(), S_OK) << LastError();
    const CComPtr<IIviDriverOperation> operation = As<IIviDriverOperation>();
    // A simulated Initialize opened no connection, so there is no meter to switch to. Putting the
    // value already set, as at the end of the test, still succeeds.
    EXPECT_EQ(static_cast<uint32_t>(operation->put_Simulate(VARIANT_FALSE)), 0x80047062u);
    EXPECT_EQ(LastError(), "Dorvex: The simulation state cannot be changed.");
    EXPECT_EQ(Flag(operation, &IIviDriverOperation::get_Simulate), VARIANT_TRUE);
    EXPECT_EQ(operation->put_Simulate(VARIANT_TRUE), S_OK);
}

TEST_F(OperationMembers, AnyNonZeroPutReadsBackAsTrue)
{
    ASSERT_EQ(Initialize(), S_OK) << LastError();
    const CComPtr<IIviDriverOperation> operation = As<IIviDriverOperation>();
    // 1 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE, so reading back -1 shows that the put
    // stores a normalised flag.
    EXPECT_EQ(operation->put_RangeCheck(1), S_OK);
    EXPECT_EQ(Flag(operation, &IIviDriverOperation::get_RangeCheck), VARIANT_TRUE);
    // RangeCheck was on by default, but RecordCoercions starts off, so here the put must also have
    // changed the flag.
    EXPECT_EQ(operation->put_RecordCoercions(2), S_OK);
    EXPECT_EQ(Flag(operation, &IIviDriverOperation::get_RecordCoercions), VARIANT_TRUE);
    // A session opened on the meter may be simulated for a while and switched back.
    EXPECT_EQ(operation->put_Simulate(1), S_OK);
    EXPECT_EQ(Flag(operation, &IIviDriverOperation::get_Simulate), VARIANT_TRUE);
    EXPECT_EQ(operation->put_Simulate(VARIANT_FALSE), S_OK);
    // None of these puts, including the switch to simulation and back, sends the meter anything.
    EXPECT_TRUE(Wire().empty());
}

TEST_F(OperationMembers, QueryInstrumentStatusOnClearsTheStatusOnlyOnTheMeter)
{
    ASSERT_EQ(Initialize(), S_OK) << LastError();
    const CComPtr<IIviDriverOperation> operation = As<IIviDriverOperation>();
    EXPECT_EQ(operation->put_QueryInstrumentStatus(VARIANT_FALSE), S_OK);
    EXPECT_TRUE(Wire().empty());
    // Gives the meter an error to report before the flag is switched on. The put succeeds only
    // because "*CLS" clears it before the poll reads the register; an old error must not be blamed
    // on the first call that polls.
    sim.SetErrorBits(0x20);
    EXPECT_EQ(operation->put_QueryInstrumentStatus(VARIANT_TRUE), S_OK) << LastError();
    // The write runs the status poll like every other, now that the flag is on; the register is already clear.
    EXPECT_EQ(Wire(2), (Lines{"*CLS", "*ESR?"}));
    EXPECT_EQ(Flag(operation, &IIviDriverOperation::get_QueryInstrumentStatus), VARIANT_TRUE);

    ClearWire();
    EXPECT_EQ(operation->put_Simulate(VARIANT_TRUE), S_OK);
    // The flag reads as on, but while simulating the put must leave the meter alone: neither the
    // clear nor the poll is sent.
    EXPECT_EQ(operation->put_QueryInstrumentStatus(VARIANT_TRUE), S_OK);
    EXPECT_TRUE(Wire().empty());
}

TEST_F(OperationMembers, QueryInstrumentStatusStaysOnWhenTheClearFails)
{
    ASSERT_EQ(Initialize(), S_OK) << LastError();
    const CComPtr<IIviDriverOperation> operation = As<IIviDriverOperation>();
    sim.CloseDuringNextReply(0); // the poll's reply
    // The flag is stored before the clear is sent, which is also why the clear's own poll runs. A
    // failure on the wire therefore reports an error but does not undo the put.
    EXPECT_TRUE(FAILED(operation->put_QueryInstrumentStatus(VARIANT_TRUE)));
    EXPECT_FALSE(LastError().empty());
    // The connection was dropped, yet this read returns S_OK: the flag comes from the driver, not
    // from the meter.
    EXPECT_EQ(Flag(operation, &IIviDriverOperation::get_QueryInstrumentStatus), VARIANT_TRUE);
}

TEST_F(OperationMembers, CacheOffForgetsEveryCachedValue)
{
    ASSERT_EQ(InitializeSimulated(), S_OK) << LastError();
    const CComPtr<IIviDriverOperation> operation = As<IIviDriverOperation>();
    const CComPtr<IDorvex> dorvex = As<IDorvex>();
    // In simulation there is no meter to read the range from again, so the value lives only in the
    // cache. That makes a forgotten entry visible: the getter returns 0 instead of 1000.
    ASSERT_EQ(dorvex->put_Range2WResistance(1000), S_OK) << LastError();
    DOUBLE range = -1;
    ASSERT_EQ(dorvex->get_Range2WResistance(&range), S_OK);
    ASSERT_EQ(range, 1000);

    // Switching off is what empties the cache. Switching on again straight away does not bring the
    // entry back.
    EXPECT_EQ(operation->put_Cache(VARIANT_FALSE), S_OK);
    EXPECT_EQ(operation->put_Cache(VARIANT_TRUE), S_OK);
    EXPECT_EQ(dorvex->get_Range2WResistance(&range), S_OK);
    EXPECT_EQ(range, 0);

    // Switching the cache on leaves the entries alone; InvalidateAllAttributes does as Cache off.
    ASSERT_EQ(dorvex->put_Range2WResistance(1000), S_OK);
    // The cache is already on, so this put must change nothing and 1000 must survive it.
    EXPECT_EQ(operation->put_Cache(VARIANT_TRUE), S_OK);
    EXPECT_EQ(dorvex->get_Range2WResistance(&range), S_OK);
    EXPECT_EQ(range, 1000);
    EXPECT_EQ(operation->InvalidateAllAttributes(), S_OK);
    EXPECT_EQ(dorvex->get_Range2WResistance(&range), S_OK);
    EXPECT_EQ(range, 0);
}

TEST_F(OperationMembers, CoercionRecordsComeOldestFirstAndOnlyTheLatestThousandAreKept)
{
    ASSERT_EQ(InitializeSimulated("RecordCoercions=true"), S_OK) << LastError();
    const CComPtr<IIviDriverOperation> operation = As<IIviDriverOperation>();
    const CComPtr<IDorvex> dorvex = As<IDorvex>();
    // Recording is on, but nothing has been coerced yet, so the queue is empty.
    EXPECT_EQ(NextRecord(operation), "");
    // Makes 1001 records, for 0.5 up to 1000.5, one more than are kept, so the record for 0.5 is
    // dropped. None of these values is a range of the meter, so each is coerced up to the next
    // one.
    for (int i = 0; i <= 1000; ++i)
        ASSERT_EQ(dorvex->put_Range2WResistance(i + 0.5), S_OK) << LastError();
    ASSERT_EQ(dorvex->put_Range2WResistance(100), S_OK); // nothing coerced, nothing recorded

    // Records stay queued while recording is off.
    EXPECT_EQ(operation->put_RecordCoercions(VARIANT_FALSE), S_OK);
    // While recording is off the member answers with an empty string, but it must not remove a
    // record: the next read after switching on starts at 1.5.
    EXPECT_EQ(NextRecord(operation), "");
    EXPECT_EQ(operation->put_RecordCoercions(VARIANT_TRUE), S_OK);

    EXPECT_EQ(NextRecord(operation), "Attribute IDorvex.Range2WResistance coerced from 1.5 to 100.");
    // Reads the records for 2.5 to 999.5. The limit falls between i = 99, where 99.5 becomes 100,
    // and i = 100, where 100.5 becomes 1000. With the one before the loop and the one after it,
    // that makes 1 + 998 + 1 = 1000 records.
    for (int i = 2; i < 1000; ++i)
        ASSERT_EQ(NextRecord(operation), "Attribute IDorvex.Range2WResistance coerced from " + std::to_string(i) +
                                             ".5 to " + (i < 100 ? "100." : "1000."));
    EXPECT_EQ(NextRecord(operation), "Attribute IDorvex.Range2WResistance coerced from 1000.5 to 10000.");
    // Also confirms that the exact value 100, put after the loop, left no record behind.
    EXPECT_EQ(NextRecord(operation), "");
}

TEST_F(OperationMembers, InterchangeWarningsAreNotSupported)
{
    // A session is opened first, since without one these members fail for that reason instead.
    ASSERT_EQ(InitializeSimulated(), S_OK) << LastError();
    const CComPtr<IIviDriverOperation> operation = As<IIviDriverOperation>();
    EXPECT_EQ(static_cast<uint32_t>(operation->ClearInterchangeWarnings()), 0x80047011u);
    EXPECT_EQ(LastError(), "Dorvex: Does not support this class-compliant feature: method 'ClearInterchangeWarnings'.");
    EXPECT_EQ(static_cast<uint32_t>(operation->ResetInterchangeCheck()), 0x80047011u);
    EXPECT_EQ(LastError(), "Dorvex: Does not support this class-compliant feature: method 'ResetInterchangeCheck'.");
    const CComBSTR stale("stale");
    // Starts as a non-null pointer so that the reset to null can be seen. Here the output is
    // cleared, unlike in calls without a session, which leave it alone. The raw copy owns nothing,
    // so stale still frees its string.
    BSTR warning = stale.m_str;
    EXPECT_EQ(static_cast<uint32_t>(operation->GetNextInterchangeWarning(&warning)), 0x80047011u);
    EXPECT_EQ(warning, nullptr);
    EXPECT_EQ(LastError(),
              "Dorvex: Does not support this class-compliant feature: method 'GetNextInterchangeWarning'.");
}

} // namespace
