// The inherent flags and their put rules, the identity values and the
// operation properties.

#include "DriverFixture.h"

#include "com/identity/DorvexErrorCodes.h"

namespace {

// Takes ownership of a string returned by a getter. The text is copied before the BSTR is freed,
// so the argument must not be used or freed again afterwards.
std::string Take(BSTR text)
{
    std::string narrow = NarrowFromBstr(text);
    SysFreeString(text);
    return narrow;
}

using StringGetter = HRESULT (CDriver::*)(BSTR*);

// Reads the fixed identity through the COM getters and then the internal identity object. The
// three timeouts of 2000 replace the 30000 that a plain identity starts with, as the next test
// shows.
TEST_F(CoreDriverTest, IdentityValues)
{
    const struct {
        StringGetter getter;
        const char* expected;
    } cases[] = {
        {&CDriver::get_Description, "IVI Driver for Dorvex [Compiled for 64-bit.]"},
        {&CDriver::get_Revision, "1.1.0.0"},
        {&CDriver::get_Vendor, "Brevalon"},
        {&CDriver::get_Identifier, "Dorvex"},
        {&CDriver::get_SupportedInstrumentModels, "7452P,7452"},
        {&CDriver::get_GroupCapabilities,
         "IviDmmBase,IviDmmACMeasurement,IviDmmFrequencyMeasurement,IviDmmTemperatureMeasurement,"
         "IviDmmResistanceTemperatureDevice,IviDmmSoftwareTrigger"},
    };
    for (const auto& c : cases) {
        // Starts as null for each row, because the previous string has already been freed by Take.
        BSTR value = nullptr;
        EXPECT_EQ((driver.p->*c.getter)(&value), S_OK);
        EXPECT_EQ(Take(value), c.expected);
    }
    LONG major = 0, minor = 0;
    EXPECT_EQ(driver->get_SpecificationMajorVersion(&major), S_OK);
    EXPECT_EQ(driver->get_SpecificationMinorVersion(&minor), S_OK);
    EXPECT_EQ(major, 4);
    EXPECT_EQ(minor, 1);
    const CDriverIdentity& identity = driver->GetIdentity();
    EXPECT_EQ(identity.componentName, "dorvex");
    EXPECT_EQ(identity.defaultModel, "7452P");
    EXPECT_FALSE(identity.interchangeCheckSupported);
    EXPECT_EQ(identity.selfTestTimeout, 2000);
    EXPECT_EQ(identity.disableTimeout, 2000);
    EXPECT_EQ(identity.resetTimeout, 2000);
    EXPECT_EQ(identity.coercionRecordLimit, 1000);
}

// A driver that does not set its own timeouts gets these values. The identifier has no default and
// stays empty until it is set.
TEST(CoreDriverIdentity, OwnDefaults)
{
    const CDriverIdentity identity;
    EXPECT_EQ(identity.selfTestTimeout, 30000);
    EXPECT_EQ(identity.disableTimeout, 30000);
    EXPECT_EQ(identity.resetTimeout, 30000);
    EXPECT_TRUE(identity.identifier.empty());
}

// The getters answer from the instrument's reply while live and from the driver's own identity
// while simulating. The model is the exception: it stays "7452" through the switch.
TEST_F(CoreDriverTest, InstrumentIdentityFollowsSimulation)
{
    driver->SetIdentityReply("ACME", "7452", "SN42", "2.0");
    // The reply is already prepared here, but the internal getter gives an empty model until the
    // driver is initialised.
    EXPECT_EQ(driver->GetInstrumentModel(), ""); // not initialised yet
    ASSERT_EQ(driver->MarkInitialized({}, "7452"), S_OK);
    EXPECT_EQ(driver->GetInstrumentModel(), "7452");
    EXPECT_EQ(driver->GetSerialNumber(), "SN42");

    BSTR value = nullptr;
    driver->get_InstrumentManufacturer(&value);
    EXPECT_EQ(Take(value), "ACME");
    driver->get_InstrumentFirmwareRevision(&value);
    EXPECT_EQ(Take(value), "2.0");

    // From here the manufacturer is the driver's vendor and the firmware revision is "Sim"
    // followed by the driver revision 1.1.0.0.
    ASSERT_EQ(driver->put_Simulate(VARIANT_TRUE), S_OK);
    driver->get_InstrumentManufacturer(&value);
    EXPECT_EQ(Take(value), "Brevalon");
    driver->get_InstrumentFirmwareRevision(&value);
    EXPECT_EQ(Take(value), "Sim1.1.0.0");
    driver->get_InstrumentModel(&value);
    EXPECT_EQ(Take(value), "7452");

    // Closing separates the two ways of reading the model: the internal getter depends on the
    // initialised state and turns empty, while the COM getter still returns the last string.
    driver->MarkClosed();
    EXPECT_EQ(driver->GetInstrumentModel(), "");
    driver->get_InstrumentModel(&value);
    EXPECT_EQ(Take(value), "7452"); // the string itself is kept
}

// Covers getters with Boolean, string and integer outputs. The active call is the same for all
// rows, so the method name in the error text must come from the getter itself, while the interface
// id is the one of the active call.
TEST_F(CoreDriverTest, NullOutputsAreReportedWithTheMemberName)
{
    CFakeCall call(*driver, member);
    const struct {
        const char* name;
        // The wrapper gives getters with different output types one signature, so they fit in one
        // table.
        std::function<HRESULT()> get;
    } cases[] = {
        {"get_Initialized", [&] { return driver->get_Initialized(nullptr); }},
        {"get_Description", [&] { return driver->get_Description(nullptr); }},
        {"get_InstrumentModel", [&] { return driver->get_InstrumentModel(nullptr); }},
        {"get_SpecificationMajorVersion", [&] { return driver->get_SpecificationMajorVersion(nullptr); }},
        {"get_LogicalName", [&] { return driver->get_LogicalName(nullptr); }},
        {"get_DriverSetup", [&] { return driver->get_DriverSetup(nullptr); }},
        {"get_Simulate", [&] { return driver->get_Simulate(nullptr); }},
        {"get_NativeCHandle", [&] { return driver->get_NativeCHandle(nullptr); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An HRESULT is signed and failure codes are negative; the cast allows a comparison with
        // the unsigned hexadecimal code.
        EXPECT_EQ(static_cast<uint32_t>(c.get()), 0x80047058u);
        const ErrorInfoProbe info = ErrorInfoProbe::Take();
        EXPECT_EQ(info.description,
                  std::string("Dorvex: Null pointer passed for method '") + c.name + "', parameter 'val'.");
        EXPECT_EQ(info.iid, kTestIid);
    }
}

// The three ways to reach one flag: the COM getter and setter, which use VARIANT_BOOL, and the
// internal getter, which returns bool. The tests use them together to show that all three work on
// the same state.
struct FlagAccess {
    const char* name;
    HRESULT (CDriver::*get)(VARIANT_BOOL*);
    HRESULT (CDriver::*put)(VARIANT_BOOL);
    bool (CDriver::*internal)();
};

// InterchangeCheck is left out because it refuses to be turned on and so cannot pass the same
// round trip.
const FlagAccess kPlainFlags[] = {
    {"Cache", &CDriver::get_Cache, &CDriver::put_Cache, &CDriver::GetCache},
    {"QueryInstrumentStatus", &CDriver::get_QueryInstrumentStatus, &CDriver::put_QueryInstrumentStatus,
     &CDriver::GetQueryInstrumentStatus},
    {"RangeCheck", &CDriver::get_RangeCheck, &CDriver::put_RangeCheck, &CDriver::GetRangeCheck},
    {"RecordCoercions", &CDriver::get_RecordCoercions, &CDriver::put_RecordCoercions, &CDriver::GetRecordCoercions},
    {"Simulate", &CDriver::get_Simulate, &CDriver::put_Simulate, &CDriver::GetSimulate},
};

// Puts 0, 1 and -1 into each flag and reads it back both ways. VARIANT_TRUE is -1, so storing 1
// unchanged would fail: the getter must return -1 for it.
TEST_F(CoreDriverTest, FlagsStoreWhatIsPut)
{
    ASSERT_EQ(driver->MarkInitialized({.simulate = true}), S_OK); // simulating: no status clear
    for (const FlagAccess& flag : kPlainFlags) {
        SCOPED_TRACE(flag.name);
        CDriver& core = *driver;
        // Any non-zero VARIANT_BOOL is true and reads back as VARIANT_TRUE.
        for (VARIANT_BOOL in : {VARIANT_BOOL(0), VARIANT_BOOL(1), VARIANT_BOOL(-1)}) {
            if (in == 0 && std::string(flag.name) == "Simulate")
                continue; // initialised in simulation: refused, see below
            EXPECT_EQ((core.*flag.put)(in), S_OK);
            // The value 7 is neither VARIANT_TRUE nor VARIANT_FALSE, so a getter that returned
            // S_OK without writing its output would be noticed.
            VARIANT_BOOL out = 7;
            EXPECT_EQ((core.*flag.get)(&out), S_OK);
            EXPECT_EQ(out, in ? VARIANT_TRUE : VARIANT_FALSE);
            EXPECT_EQ((core.*flag.internal)(), in != 0);
        }
    }
}

// What counts is how the driver was initialised, not the current flag. The refused put leaves the
// flag on, and putting the value it already has still succeeds.
TEST_F(CoreDriverTest, SimulationCannotBeLeftWhenInitialisedSimulating)
{
    ASSERT_EQ(driver->MarkInitialized({.simulate = true}), S_OK);
    CFakeCall call(*driver, member);
    EXPECT_EQ(static_cast<uint32_t>(driver->put_Simulate(VARIANT_FALSE)), 0x80047062u);
    EXPECT_EQ(ErrorInfoProbe::Take().description, "Dorvex: The simulation state cannot be changed.");
    EXPECT_TRUE(driver->GetSimulate());
    EXPECT_EQ(driver->put_Simulate(VARIANT_TRUE), S_OK);
}

// The counterpart of the test above: after a live initialisation the flag may change in both
// directions.
TEST_F(CoreDriverTest, SimulationCanBeEnteredAndLeftWhenInitialisedLive)
{
    ASSERT_EQ(driver->MarkInitialized(), S_OK);
    EXPECT_EQ(driver->put_Simulate(VARIANT_TRUE), S_OK);
    EXPECT_TRUE(driver->GetSimulate());
    EXPECT_EQ(driver->put_Simulate(VARIANT_FALSE), S_OK);
    EXPECT_FALSE(driver->GetSimulate());
}

// Putting false is accepted because it asks for nothing new. Putting true fails with the code for
// an unsupported feature, and the flag must still read false afterwards.
TEST_F(CoreDriverTest, InterchangeCheckCanOnlyBeOff)
{
    ASSERT_EQ(driver->MarkInitialized(), S_OK);
    CFakeCall call(*driver, member);
    EXPECT_EQ(driver->put_InterchangeCheck(VARIANT_FALSE), S_OK);
    EXPECT_EQ(static_cast<uint32_t>(driver->put_InterchangeCheck(VARIANT_TRUE)), 0x80047013u);
    EXPECT_EQ(ErrorInfoProbe::Take().description,
              "Dorvex: Does not support this class-compliant feature: Enumeration value 'VARIANT_TRUE' passed as the "
              "value for parameter 'val' in method 'put_InterchangeCheck'.");
    EXPECT_FALSE(driver->GetInterchangeCheck());
}

// Uses two entries of different value types to show that switching the cache off reaches the whole
// cache.
TEST_F(CoreDriverTest, CacheOffInvalidatesEveryEntryCacheOnLeavesThem)
{
    ASSERT_EQ(driver->MarkInitialized(), S_OK);
    driver->GetCacheEntry<double>("IIviDmm.Range")->Store(10.0);
    driver->GetCacheEntry<LONG>("IDorvex.PrimaryFunction")->Store(3);

    EXPECT_EQ(driver->put_Cache(VARIANT_TRUE), S_OK);
    EXPECT_TRUE(driver->GetCacheEntry<double>("IIviDmm.Range")->IsValid());

    EXPECT_EQ(driver->put_Cache(VARIANT_FALSE), S_OK);
    EXPECT_FALSE(driver->GetCacheEntry<double>("IIviDmm.Range")->IsValid());
    EXPECT_FALSE(driver->GetCacheEntry<LONG>("IDorvex.PrimaryFunction")->IsValid());
    // The entries were asked for several times by two names, yet the count is 2: a repeated
    // request returns the existing entry.
    EXPECT_EQ(driver->GetAttributeCache().size(), 2u); // entries stay, only invalid
}

// Counts the status clears that put_QueryInstrumentStatus asks for.
class CStatusCountingDriver : public CFakeDriver {
public:
    // Replaces the real clear with a count and a result the test can choose, so a failing
    // instrument can be imitated without any I/O.
    HRESULT ClearStatus() override
    {
        ++clears;
        return clearResult;
    }
    int clears = 0;
    HRESULT clearResult = S_OK;
};

TEST_F(CoreDriverTest, QueryInstrumentStatusOnClearsStatusUnlessSimulating)
{
    CComObject<CStatusCountingDriver>* raw = nullptr;
    ASSERT_EQ(CComObject<CStatusCountingDriver>::CreateInstance(&raw), S_OK);
    // CreateInstance hands out an object with a reference count of zero. This holder takes the
    // first reference and releases it at the end of the test, so the plain reference below is
    // valid only while the holder lives.
    CComPtr<IUnknown> holder(static_cast<ISupportErrorInfo*>(raw));
    CStatusCountingDriver& live = *raw;
    ASSERT_EQ(live.MarkInitialized(), S_OK);

    EXPECT_EQ(live.put_QueryInstrumentStatus(VARIANT_TRUE), S_OK);
    EXPECT_EQ(live.put_QueryInstrumentStatus(VARIANT_TRUE), S_OK); // again, also when already on
    EXPECT_EQ(live.clears, 2);
    EXPECT_EQ(live.put_QueryInstrumentStatus(VARIANT_FALSE), S_OK);
    EXPECT_EQ(live.clears, 2);

    // The third clear fails and its error becomes the result of the put. The flag is not rolled
    // back, so a caller that gets this error still has status queries switched on.
    live.clearResult = E_DORVEX_IO_TIMEOUT;
    EXPECT_EQ(live.put_QueryInstrumentStatus(VARIANT_TRUE), E_DORVEX_IO_TIMEOUT);
    EXPECT_TRUE(live.GetQueryInstrumentStatus()); // stored before the clear

    // Resets the flag directly, without going through the put. The next put then really turns it
    // on, and the count staying at 3 shows that simulation skips the clear.
    live.SetQueryInstrumentStatusFlag(false);
    ASSERT_EQ(live.put_Simulate(VARIANT_TRUE), S_OK);
    EXPECT_EQ(live.put_QueryInstrumentStatus(VARIANT_TRUE), S_OK);
    EXPECT_EQ(live.clears, 3);
    live.MarkClosed();
}

// The call fails but still writes its output: 99 becomes 0, so a caller that ignores the error
// does not go on with an old handle.
TEST_F(CoreDriverTest, NativeCHandleIsNotSupported)
{
    CFakeCall call(*driver, member);
    LONG handle = 99;
    EXPECT_EQ(static_cast<uint32_t>(driver->get_NativeCHandle(&handle)), 0x80047012u);
    EXPECT_EQ(handle, 0);
    EXPECT_EQ(ErrorInfoProbe::Take().description,
              "Dorvex: Does not support this class-compliant feature: property 'get_NativeCHandle'.");
}

TEST_F(CoreDriverTest, InitializedAndOperationProperties)
{
    // Starts with the opposite of the expected answer, so the getter has to write false itself.
    VARIANT_BOOL initialized = VARIANT_TRUE;
    EXPECT_EQ(driver->get_Initialized(&initialized), S_OK);
    EXPECT_EQ(initialized, VARIANT_FALSE);
    ASSERT_EQ(driver->MarkInitialized(), S_OK);
    EXPECT_EQ(driver->get_Initialized(&initialized), S_OK);
    EXPECT_EQ(initialized, VARIANT_TRUE);

    // Empty, but real strings (never null).
    BSTR value = nullptr;
    EXPECT_EQ(driver->get_LogicalName(&value), S_OK);
    // COM treats a null BSTR as an empty string too, so comparing the text alone might not tell
    // them apart; the pointer is checked first.
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(Take(value), "");
    EXPECT_EQ(driver->get_IoResourceDescriptor(&value), S_OK);
    EXPECT_EQ(Take(value), "");
    EXPECT_EQ(driver->get_DriverSetup(&value), S_OK);
    EXPECT_EQ(Take(value), "");
}

} // namespace
