// Initialize and Close on the driver test double, against a scripted session.

#include "InitFixture.h"

#include "core/trace/TraceLog.h"
#include "fakes/configstore/FakeConfigStore.h"

#include <cstdio>
#include <filesystem>
#include <functional>

namespace {

using Strings = std::vector<std::string>;

// Calls a string getter, expects it to succeed and returns the text. The CComBSTR takes over the
// string it receives and frees it. A failing getter is recorded but does not stop the test.
std::string Text(const std::function<HRESULT(BSTR*)>& get)
{
    CComBSTR value;
    EXPECT_EQ(get(&value), S_OK);
    return NarrowFromBstr(value);
}

class InitializeTest : public DriverSessionTest {
protected:
    // What a failed Initialize must leave: no session, not initialised, nothing cached.
    void ExpectCleanFailure()
    {
        EXPECT_FALSE(driver->IsInitialized());
        EXPECT_FALSE(session.IsOpen());
        EXPECT_TRUE(driver->GetAttributeCache().empty());
    }
};

// With status queries on, each command is followed by "*ESR?". The three replies must therefore be
// queued in exactly the order in which they are read: status, identity, status.
TEST_F(InitializeTest, OpensClearsIdentifiesAndSetsUpInOrder)
{
    session.io.QueueMessage("0\n");                                  // status after "*CLS"
    session.io.QueueMessage(" Brevalon , 7452P ,SN-0042, 1.07\r\n"); // identity
    session.io.QueueMessage("0\n");                                  // status after "*IDN?"

    ASSERT_EQ(Initialize("QueryInstrStatus=true", true), S_OK);

    EXPECT_EQ(session.calls.front(), std::string("Initialize ") + kResource);
    EXPECT_EQ(session.Commands(), (Strings{"*CLS", "*ESR?", "*IDN?", "*ESR?"}));
    CDriver& core = driver->Core();
    EXPECT_EQ(Text([&](BSTR* v) { return core.get_InstrumentManufacturer(v); }), "Brevalon");
    // The reply held " 7452P " with blanks around it; they are removed before the model is stored
    // and checked.
    EXPECT_EQ(Text([&](BSTR* v) { return core.get_InstrumentModel(v); }), "7452P");
    EXPECT_EQ(core.GetSerialNumber(), "SN-0042");
    EXPECT_EQ(Text([&](BSTR* v) { return core.get_InstrumentFirmwareRevision(v); }), "1.07");
    EXPECT_TRUE(driver->IsInitialized());
    EXPECT_EQ(driver->GetRoot(), static_cast<CNode*>(driver.p));
    EXPECT_EQ(driver->initializeStateCalls, 1);
    EXPECT_TRUE(session.IsOpen());
}

TEST_F(InitializeTest, WithoutStatusQueryOnlyTheIdentityIsAsked)
{
    ASSERT_EQ(InitializeWithReply("Brevalon,7452,1,2"), S_OK);
    // Without status queries "*CLS" is not sent either, so a single queued reply is enough.
    EXPECT_EQ(session.Commands(), (Strings{"*IDN?"}));
    // A reply left over here would be taken as the answer to the next query.
    EXPECT_TRUE(session.io.AllChunksRead());
}

// A model as the instrument reports it, whether the caller asks for the check, and the result to
// expect.
struct ModelCase {
    const char* model;
    bool idQuery;
    HRESULT expected;
};

class ModelCheckTest : public InitializeTest, public ::testing::WithParamInterface<ModelCase> {};

TEST_P(ModelCheckTest, RefusesUnsupportedModelsOnlyWhenAsked)
{
    const ModelCase& c = GetParam();
    // For "7453" the reply is "Brevalon,7453,1,2": refused when the check is requested, accepted
    // when it is not.
    EXPECT_EQ(InitializeWithReply(std::string("Brevalon,") + c.model + ",1,2", "", c.idQuery), c.expected);
    // Accepted models end here; the rest describes a refusal.
    if (c.expected == S_OK) {
        EXPECT_TRUE(driver->IsInitialized());
        return;
    }
    // The text quotes what the meter answered, so a stale line or a wrong instrument shows, and says what to do: no
    // session was opened, so none is to be closed.
    EXPECT_EQ(Description(), std::string("Dorvex: Instrument ID query failed.\r\nUnrecognized model: ") + c.model +
                                 ".\r\nReply to '*IDN?': 'Brevalon," + c.model +
                                 ",1,2'\r\nCheck the resource name and the instrument, then call Initialize again.");
    // The identity can be read only after the session was opened, so a refusal has to close it
    // again.
    EXPECT_EQ(session.calls.back(), "Close");
    ExpectCleanFailure();
    // What the instrument said stays readable.
    CComBSTR model;
    EXPECT_EQ(driver->Core().get_InstrumentModel(&model), S_OK);
    EXPECT_EQ(NarrowFromBstr(model), c.model);
}

// The comparison is exact: "7452P" is supported, while "7452p" and an empty model are not.
INSTANTIATE_TEST_SUITE_P(Models, ModelCheckTest,
                         ::testing::Values(ModelCase{"7452", true, S_OK}, ModelCase{"7452P", true, S_OK},
                                           ModelCase{"7453", true, kIdQueryFailed},
                                           ModelCase{"7452p", true, kIdQueryFailed},
                                           ModelCase{"", true, kIdQueryFailed}, ModelCase{"7453", false, S_OK}));

// An option string with the outcome and the model that the driver must then report.
struct SimulationCase {
    const char* options;
    bool idQuery;
    HRESULT expected;
    const char* model;
};

class SimulationTest : public InitializeTest, public ::testing::WithParamInterface<SimulationCase> {};

TEST_P(SimulationTest, TouchesNoInstrumentAndTakesTheConfiguredOrDefaultModel)
{
    const SimulationCase& c = GetParam();
    EXPECT_EQ(Initialize(c.options, c.idQuery), c.expected);
    // Not even an open or close may reach the session, and nothing may be written to it.
    EXPECT_TRUE(session.calls.empty());
    EXPECT_TRUE(session.io.writes.empty());
    CComBSTR model;
    EXPECT_EQ(driver->Core().get_InstrumentModel(&model), S_OK);
    EXPECT_EQ(NarrowFromBstr(model), c.model);
    // Simulation does not skip the model check: a configured model of 9999 is refused like one
    // read from an instrument.
    EXPECT_EQ(driver->IsInitialized(), c.expected == S_OK);
    // No "*IDN?" was sent, so no reply is quoted.
    if (c.expected == kIdQueryFailed) {
        EXPECT_EQ(Description(),
                  std::string("Dorvex: Instrument ID query failed.\r\nUnrecognized model: ") + c.model + ".");
    }
}

// Option names ignore case, and "true", "1" and "VI_TRUE" all switch a flag on. What follows
// "DriverSetup=" has its own "name=value" form, so "DriverSetup=Model=7452" sets the model to
// 7452. Without a model, 7452P is used. Asking for status queries sends nothing while simulating.
INSTANTIATE_TEST_SUITE_P(
    Options, SimulationTest,
    ::testing::Values(SimulationCase{"Simulate=true", true, S_OK, "7452P"},
                      SimulationCase{"simulate=1, DriverSetup=Model=7452", true, S_OK, "7452"},
                      SimulationCase{"Simulate=VI_TRUE,QueryInstrStatus=true", false, S_OK, "7452P"},
                      SimulationCase{"Simulate=true, DriverSetup=Model=9999", true, kIdQueryFailed, "9999"}));

TEST_F(InitializeTest, SimulatedSessionClosesWithoutIo)
{
    ASSERT_EQ(Initialize("Simulate=true"), S_OK);
    EXPECT_EQ(Close(), S_OK);
    // The session was never opened, so closing the driver must leave it alone.
    EXPECT_TRUE(session.calls.empty());
}

TEST_F(InitializeTest, RefusalsChangeNothing)
{
    // The resource name is required even though simulation would not use it. The message shows the
    // null pointer as '0'.
    EXPECT_EQ(Initialize("Simulate=true", false, false, nullptr), kInvalidValue);
    EXPECT_EQ(Description(), "Dorvex: Invalid value '0' for method 'Initialize', parameter 'ResourceName'.");
    EXPECT_FALSE(driver->IsInitialized());
    EXPECT_TRUE(session.calls.empty());

    ASSERT_EQ(InitializeWithReply("Brevalon,7452,1,2"), S_OK);
    // Remembered so that the refused second call can be shown to have made no session call.
    const std::size_t callsBefore = session.calls.size();
    EXPECT_EQ(Initialize("Simulate=true"), kAlreadyInitialized);
    EXPECT_EQ(Description(), "Dorvex: The driver is already initialized.");
    EXPECT_TRUE(driver->IsInitialized());
    // The refused call asked for simulation, but its options must not reach the running driver.
    EXPECT_FALSE(driver->GetSimulate());
    EXPECT_EQ(session.calls.size(), callsBefore);
    EXPECT_TRUE(session.IsOpen());
}

TEST_F(InitializeTest, InterchangeCheckIsRefusedBeforeAnyIo)
{
    // Options are checked before the session is opened, so there is nothing to close. The message
    // prints 'True' although the option was written "true".
    EXPECT_EQ(Initialize("InterchangeCheck=true"), kUnknownOptionValue);
    EXPECT_EQ(Description(), "Dorvex: The 'True' value in the option string is unknown.\r\n"
                             "Interchange checking is not supported by the driver.");
    EXPECT_TRUE(session.calls.empty());
    EXPECT_FALSE(driver->IsInitialized());
}

// Failures after the open: each closes the session again and leaves nothing behind.
struct LateFailure {
    // Becomes part of the test's name, so it may hold only letters and digits and must be unique
    // in the list.
    const char* name;
    // Prepares replies or hook results just before Initialize is called.
    std::function<void(DriverSessionTest&, ScriptedIoSession&, CInitTestDriver&)> arrange;
    bool reset;
    HRESULT expected; // S_OK: whatever the failing step reported
};

class LateFailureTest : public InitializeTest, public ::testing::WithParamInterface<LateFailure> {};

TEST_P(LateFailureTest, ClosesTheSessionAndEmptiesTheCache)
{
    const LateFailure& c = GetParam();
    c.arrange(*this, session, *driver);
    // No identity check is requested, so the failure has to come from the arranged step.
    const HRESULT hr = Initialize("", false, c.reset);
    EXPECT_TRUE(FAILED(hr));
    // For S_OK, failing at all is enough and the exact code is left open.
    if (c.expected != S_OK) {
        EXPECT_EQ(hr, c.expected);
    }
    EXPECT_EQ(session.calls.back(), "Close");
    ExpectCleanFailure();

    // The same object comes up on the next try, and sets its state up again.
    session.io.QueueMessage("Brevalon,7452,1,2\n");
    // Takes back the failure that one of the cases arranged; the others are not affected.
    driver->SetInitializeStateResult(S_OK);
    EXPECT_EQ(Initialize(""), S_OK);
    // InitializeState stores this entry and the failed attempt emptied the cache, so finding it
    // proves that the hook ran again.
    EXPECT_TRUE(driver->GetAttributeCache().count("IDorvex.PrimaryFunction"));
}

// The cases fail one step later each time. With nothing queued, "*IDN?" gets no answer. With an
// identity queued, either the initial state fails or, when a reset is asked for, its "*OPC?" finds
// no reply.
INSTANTIATE_TEST_SUITE_P(Steps, LateFailureTest,
                         ::testing::Values(LateFailure{"IdentityTimesOut", [](auto&, auto&, auto&) {}, false, S_OK},
                                           LateFailure{"InitialStateFails",
                                                       [](auto&, ScriptedIoSession& s, CInitTestDriver& d) {
                                                           s.io.QueueMessage("Brevalon,7452,1,2\n");
                                                           d.SetInitializeStateResult(E_ACCESSDENIED);
                                                       },
                                                       false, E_ACCESSDENIED},
                                           LateFailure{"ResetGetsNoReply",
                                                       [](auto&, ScriptedIoSession& s, auto&) {
                                                           s.io.QueueMessage("Brevalon,7452,1,2\n");
                                                       },
                                                       true, kResetFailed}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(InitializeTest, UnreportedFailureCarriesNoStaleDescription)
{
    // No configuration store here: that branch is taken silently.
    session.io.QueueMessage("Brevalon,7452,1,2\n");
    // This hook fails without reporting a text.
    driver->SetInitializeStateResult(E_ACCESSDENIED);
    EXPECT_EQ(Initialize(""), E_ACCESSDENIED);
    // The caller must then find no description at all, since one left from an inner step would
    // point to the wrong cause.
    EXPECT_FALSE(ErrorInfoProbe::Take().present);
}

TEST_F(InitializeTest, ResetAtInitializeIsANestedCallAndItsFailureIsReported)
{
    session.io.QueueMessage("Brevalon,7452,1,2\n");
    // Answers the "*OPC?" that is sent together with the reset.
    session.io.QueueMessage("1\n");
    ASSERT_EQ(Initialize("", false, true), S_OK);
    EXPECT_EQ(driver->nested, (Strings{"Reset"}));
    // Reset and completion query travel as one command, so they need just one reply.
    EXPECT_EQ(session.Commands(), (Strings{"*IDN?", "*RST;*OPC?"}));

    ASSERT_EQ(Close(), S_OK);
    session.io.QueueMessage("Brevalon,7452,1,2\n");
    // This time no answer to "*OPC?" is queued, so the reset step fails after the identity was
    // read.
    EXPECT_EQ(Initialize("", false, true), kResetFailed);
    EXPECT_EQ(Description(), "Dorvex: Instrument reset failed.");
}

TEST_F(InitializeTest, FailedOpenReturnsTheSessionErrorAndReleasesWhatItGot)
{
    // Lets the open itself fail, before any command could be written.
    session.initializeResult = E_FAIL; // the session reports "Failed to open VISA resource."
    const HRESULT hr = Initialize("");
    EXPECT_TRUE(FAILED(hr));
    EXPECT_EQ(hr, session.initializeReported);
    // Releasing what the open obtained leaves the session's own report in place.
    EXPECT_NE(Description().find("Failed to open VISA resource."), std::string::npos);
    // Close is called although the open failed, because a failed open may already have obtained
    // something.
    EXPECT_EQ(session.calls, (Strings{std::string("Initialize ") + kResource, "Close"}));
    EXPECT_FALSE(driver->IsInitialized());
    EXPECT_TRUE(session.io.writes.empty());
}

TEST_F(InitializeTest, FailedInitializeClosesTheTraceFileItOpened)
{
    const std::string dir = ::testing::TempDir() + "dorvex-init-trace";
    std::filesystem::create_directories(dir);
    // The comma after "Trace=true" does not end the driver setup: TraceName is read as part of it
    // too.
    const std::string options = "DriverSetup=Trace=true, TraceName=" + dir + "/run";
    // The trace log belongs to the driver object, so this reference stays good across both
    // attempts.
    CTraceLog& trace = *driver->GetTraceLog();

    session.initializeResult = E_FAIL;
    EXPECT_TRUE(FAILED(Initialize(options)));
    // A file left open here would stay behind with a driver that never came up.
    EXPECT_EQ(trace.GetState(), TraceStateClosed);

    session.initializeResult = S_OK;
    session.io.QueueMessage("Brevalon,7452,1,2\n");
    EXPECT_EQ(Initialize(options), S_OK);
    EXPECT_EQ(trace.GetState(), TraceStateOpen);
    // The extension is added to the configured name: "run" becomes "run.xml".
    EXPECT_EQ(trace.GetFilePath(), dir + "/run.xml");
    std::filesystem::remove_all(dir);
}

TEST_F(InitializeTest, CloseUndoesTheOpenAndRefusesASecondTime)
{
    ASSERT_EQ(InitializeWithReply("Brevalon,7452,1,2"), S_OK);
    // Makes sure there is something to empty, as the check after Close would otherwise prove
    // nothing.
    ASSERT_FALSE(driver->GetAttributeCache().empty());

    EXPECT_EQ(Close(), S_OK);
    EXPECT_EQ(session.calls.back(), "Close");
    EXPECT_FALSE(session.IsOpen());
    EXPECT_FALSE(driver->IsInitialized());
    EXPECT_TRUE(driver->GetAttributeCache().empty());
    EXPECT_EQ(driver->GetRoot(), nullptr);
    EXPECT_EQ(driver->closeStateCalls, 1);
    EXPECT_TRUE(driver->GetTraceLog()->IsCloseRequested());

    // The refusal comes before any work, so the close hook count stays at 1.
    EXPECT_EQ(Close(), kNotInitialized);
    EXPECT_EQ(Description(), "Dorvex: A connection to the instrument has not been established.");
    EXPECT_EQ(driver->closeStateCalls, 1);

    // The object can be used again after Close, even with another model.
    EXPECT_EQ(InitializeWithReply("Brevalon,7452P,2,3"), S_OK);
    EXPECT_EQ(driver->GetRoot(), static_cast<CNode*>(driver.p));
}

TEST_F(InitializeTest, CloseReleasesTheSessionAfterSimulationWasSwitchedOn)
{
    ASSERT_EQ(InitializeWithReply("Brevalon,7452,1,2"), S_OK);
    // The session was really opened before this switch. Close must therefore go by what was
    // opened, not by the current flag, or the connection would stay open.
    ASSERT_EQ(driver->Core().put_Simulate(VARIANT_TRUE), S_OK);
    EXPECT_EQ(Close(), S_OK);
    EXPECT_EQ(session.calls.back(), "Close");
    EXPECT_FALSE(session.IsOpen());
}

class ConfigStoreInitializeTest : public InitializeTest {
protected:
    // Created anew for each test, so entries added by one test are not seen by another.
    CComPtr<CFakeConfigStore> store = MakeFake<CFakeConfigStore>();
};

TEST_F(ConfigStoreInitializeTest, DriverSessionSuppliesResourceAndFlagsAndTheOptionStringWins)
{
    auto dmm = MakeFake<CFakeDriverSession>();
    dmm->name = u"BenchDmm";
    dmm->hardwareAsset = MakeFake<CFakeHardwareAsset>();
    dmm->hardwareAsset->ioResourceDescriptor = u"TCPIP::10.0.0.9::5025::SOCKET";
    // The store switches off both flags. The option string names only Cache, so Cache ends up on
    // while RangeCheck keeps the store's value.
    dmm->cache = VARIANT_FALSE;
    dmm->rangeCheck = VARIANT_FALSE;
    dmm->driverSetup = u"Model=7452";
    store->sessions.push_back(dmm);
    // A named object, so the registration lasts through Initialize to the end of the test.
    CFakeStoreRegistration registered(store);

    session.io.QueueMessage("Brevalon,7452,1,2\n");
    ASSERT_EQ(Initialize("Cache=true", true, false, "BenchDmm"), S_OK);

    // The session is opened with the address from the hardware asset, not with the name given to
    // Initialize.
    EXPECT_EQ(session.calls.front(), "Initialize TCPIP::10.0.0.9::5025::SOCKET");
    CDriver& core = driver->Core();
    // The name passed as the resource matched a driver session, so it is kept as the logical name.
    EXPECT_EQ(Text([&](BSTR* v) { return core.get_LogicalName(v); }), "BenchDmm");
    EXPECT_EQ(Text([&](BSTR* v) { return core.get_IoResourceDescriptor(v); }), "TCPIP::10.0.0.9::5025::SOCKET");
    EXPECT_EQ(Text([&](BSTR* v) { return core.get_DriverSetup(v); }), "Model=7452");
    EXPECT_TRUE(core.GetCache());
    EXPECT_FALSE(core.GetRangeCheck());
}

TEST_F(ConfigStoreInitializeTest, SimulatedDriverSessionTakesItsModel)
{
    auto dmm = MakeFake<CFakeDriverSession>();
    dmm->name = u"SimDmm";
    // Simulation is requested by the store alone; the option string is empty.
    dmm->simulate = VARIANT_TRUE;
    dmm->driverSetup = u"Model=7452";
    store->sessions.push_back(dmm);
    CFakeStoreRegistration registered(store);

    ASSERT_EQ(Initialize("", true, false, "SimDmm"), S_OK);
    EXPECT_TRUE(session.calls.empty());
    // The model comes from the session's driver setup and replaces the default of 7452P.
    EXPECT_EQ(driver->GetInstrumentModel(), "7452");
}

TEST_F(ConfigStoreInitializeTest, PlainResourceNeedsTheSoftwareModule)
{
    CFakeStoreRegistration registered(store);
    // The resource matches no driver session and the store has no software module. Initialize
    // fails for that reason even in simulation, where no instrument is needed.
    EXPECT_EQ(Initialize("Simulate=true"), kUnrecoverable);
    EXPECT_EQ(Description(), "Dorvex: Unrecoverable failure.\r\n"
                             "Software module could not be loaded from the IVI Configuration Store.");
    EXPECT_FALSE(driver->IsInitialized());

    auto module = MakeFake<CFakeSoftwareModule>();
    module->name = u"dorvex";
    // Added to the store that is already registered; the same driver object then succeeds.
    store->AddModule(module);
    EXPECT_EQ(Initialize("Simulate=true"), S_OK);
    // With no matching session, the resource string is kept just as the caller gave it.
    EXPECT_EQ(driver->Core().GetIoResourceDescriptor(), kResource);
}

} // namespace
