// IIviDriverUtility through the coclass: reset and disable on the meter and simulated, reset with defaults putting
// the recorded flags back through the object's own interface, and object locking. The error query and self-test are
// the meter's own (tests/dmm/system).

#include "fakes/meter/MeterOnSimulator.h"

#include <cstdint>
#include <utility>

namespace {

// The coclass with the six flag puts recorded as they arrive; one of them can be made to fail.
class CRecordingDorvex : public Dorvex {
public:
    // Name and value of each put in order of arrival, with the value as passed and not as stored.
    // A put made to fail is recorded too, so the size tells how far a sequence got.
    std::vector<std::pair<std::string, VARIANT_BOOL>> puts;
    // The flag whose put returns E_ACCESSDENIED. That put never reaches Dorvex, so the flag keeps
    // its value.
    std::string failing;

// Defines one override per flag: #Name turns the flag's name into the recorded text and ## builds
// the method name from it. The put is recorded first and then either refused or passed on to
// Dorvex. Being virtual, the overrides see the puts the driver makes on itself as well as those of
// a client.
#define DORVEX_RECORDED_PUT(Name)                                                               \
    HRESULT IIviDriverOperation_put_##Name(VARIANT_BOOL val) override                           \
    {                                                                                           \
        puts.emplace_back(#Name, val);                                                          \
        return failing == #Name ? E_ACCESSDENIED : Dorvex::IIviDriverOperation_put_##Name(val); \
    }
    // One line for each flag the driver puts back. A flag missing here would still be put, but
    // would not appear in puts.
    DORVEX_RECORDED_PUT(Cache)
    DORVEX_RECORDED_PUT(InterchangeCheck)
    DORVEX_RECORDED_PUT(QueryInstrumentStatus)
    DORVEX_RECORDED_PUT(RangeCheck)
    DORVEX_RECORDED_PUT(RecordCoercions)
    DORVEX_RECORDED_PUT(Simulate)
#undef DORVEX_RECORDED_PUT
};

class UtilityMembers : public MeterOnSimulator {
protected:
    // The base fixture is set up first; UseObjectOf then makes a recording object the one that
    // Initialize and As work on. If that fails, the fatal assertion keeps the test body from
    // running with a null recorder.
    void SetUp() override
    {
        MeterOnSimulator::SetUp();
        recorder = UseObjectOf<CRecordingDorvex>();
        ASSERT_NE(recorder, nullptr);
    }

    // Reads a flag through the object's interface, past the recorder, which overrides only the
    // puts. The start value 7 is no valid flag and exposes a getter that writes nothing.
    VARIANT_BOOL Flag(HRESULT (IIviDriverOperation::*get)(VARIANT_BOOL*))
    {
        VARIANT_BOOL value = 7;
        EXPECT_EQ(((*As<IIviDriverOperation>()).*get)(&value), S_OK);
        return value;
    }

    CRecordingDorvex* recorder = nullptr; // owned by object
};

TEST_F(UtilityMembers, ResetWithDefaultsPutsTheInitialFlagsBackInOrder)
{
    // Two flags start away from the driver's defaults. The test can thus tell a return to this
    // session's initial values from a return to the general defaults.
    ASSERT_EQ(Initialize("Cache=false, RecordCoercions=true"), S_OK) << LastError();
    const CComPtr<IIviDriverOperation> operation = As<IIviDriverOperation>();
    // Each of these three puts moves a flag away from its initial value, so every one has
    // something to restore.
    ASSERT_EQ(operation->put_Cache(VARIANT_TRUE), S_OK);
    ASSERT_EQ(operation->put_RangeCheck(VARIANT_FALSE), S_OK);
    ASSERT_EQ(operation->put_RecordCoercions(VARIANT_FALSE), S_OK);
    // The three puts above were recorded as well; only those made by ResetWithDefaults should
    // count.
    recorder->puts.clear();

    EXPECT_EQ(As<IIviDriverUtility>()->ResetWithDefaults(), S_OK) << LastError();
    using Puts = std::vector<std::pair<std::string, VARIANT_BOOL>>;
    // All six flags are put, changed or not. Cache false and RecordCoercions true come from the
    // option string, the other four are defaults.
    EXPECT_EQ(recorder->puts, (Puts{{"Cache", VARIANT_FALSE},
                                    {"InterchangeCheck", VARIANT_FALSE},
                                    {"QueryInstrumentStatus", VARIANT_FALSE},
                                    {"RangeCheck", VARIANT_TRUE},
                                    {"RecordCoercions", VARIANT_TRUE},
                                    {"Simulate", VARIANT_FALSE}}));
    EXPECT_EQ(Flag(&IIviDriverOperation::get_Cache), VARIANT_FALSE);
    EXPECT_EQ(Flag(&IIviDriverOperation::get_RangeCheck), VARIANT_TRUE);
    EXPECT_EQ(Flag(&IIviDriverOperation::get_RecordCoercions), VARIANT_TRUE);
    EXPECT_EQ(Wire(1).front(), "*RST;*OPC?");

    // The first put that fails ends it, with that failure.
    ASSERT_EQ(operation->put_RangeCheck(VARIANT_FALSE), S_OK);
    recorder->puts.clear();
    recorder->failing = "QueryInstrumentStatus";
    EXPECT_EQ(As<IIviDriverUtility>()->ResetWithDefaults(), E_ACCESSDENIED);
    // Cache, InterchangeCheck and the refused QueryInstrumentStatus make three. RangeCheck would
    // have been the fourth, so it keeps the false set above.
    EXPECT_EQ(recorder->puts.size(), 3u);
    EXPECT_EQ(Flag(&IIviDriverOperation::get_RangeCheck), VARIANT_FALSE);
}

TEST_F(UtilityMembers, ResetAndDisableSendNothingWhileSimulating)
{
    ASSERT_EQ(InitializeSimulated(), S_OK) << LastError();
    const CComPtr<IDorvex> dorvex = As<IDorvex>();
    // Leaves a value in the cache, so that the difference between Disable and Reset can be seen
    // without a meter.
    ASSERT_EQ(dorvex->put_Range2WResistance(1000), S_OK) << LastError();
    EXPECT_EQ(As<IIviDriverUtility>()->Disable(), S_OK);
    // Starts at 0, the value of a forgotten entry, so 1000 must really come from the getter.
    DOUBLE range = 0;
    EXPECT_EQ(dorvex->get_Range2WResistance(&range), S_OK);
    EXPECT_EQ(range, 1000); // Disable leaves the cache alone

    EXPECT_EQ(As<IIviDriverUtility>()->Reset(), S_OK);
    EXPECT_EQ(dorvex->get_Range2WResistance(&range), S_OK);
    EXPECT_EQ(range, 0); // every cached value is forgotten
    EXPECT_TRUE(Wire().empty());
}

TEST_F(UtilityMembers, ResetAndDisableResetTheMeter)
{
    ASSERT_EQ(Initialize(), S_OK) << LastError();
    EXPECT_EQ(As<IIviDriverUtility>()->Disable(), S_OK) << LastError();
    // Disable sends the same reset command as Reset, and nothing else.
    EXPECT_EQ(Wire(1), (Lines{"*RST;*OPC?"}));
    ClearWire();
    EXPECT_EQ(As<IIviDriverUtility>()->Reset(), S_OK) << LastError();
    // Only the first message is compared, so this check does not settle whether Reset sends more
    // after it.
    EXPECT_EQ(Wire(1).front(), "*RST;*OPC?");
}

TEST_F(UtilityMembers, ObjectLockingIsNotSupported)
{
    // The session rules out the missing-connection error, so the code below must be about locking
    // itself.
    ASSERT_EQ(InitializeSimulated(), S_OK) << LastError();
    EXPECT_EQ(static_cast<uint32_t>(As<IIviDriverUtility>()->LockObject()), 0x80047011u);
    EXPECT_EQ(LastError(), "Dorvex: Does not support this class-compliant feature: method 'LockObject'.");
    EXPECT_EQ(static_cast<uint32_t>(As<IIviDriverUtility>()->UnlockObject()), 0x80047011u);
    EXPECT_EQ(LastError(), "Dorvex: Does not support this class-compliant feature: method 'UnlockObject'.");
}

TEST_F(UtilityMembers, EveryMemberNeedsAnInitializedDriver)
{
    // The value 77 and the null message mark the outputs: ErrorQuery and SelfTest must fail before
    // writing either, so the caller has no string to free.
    LONG code = 77;
    BSTR message = nullptr;
    EXPECT_EQ(static_cast<uint32_t>(As<IIviDriverUtility>()->ErrorQuery(&code, &message)), 0x8004701Du);
    EXPECT_EQ(static_cast<uint32_t>(As<IIviDriverUtility>()->SelfTest(&code, &message)), 0x8004701Du);
    EXPECT_EQ(static_cast<uint32_t>(As<IIviDriverUtility>()->Reset()), 0x8004701Du);
    EXPECT_EQ(code, 77);
    EXPECT_EQ(message, nullptr);
}

} // namespace
