// IIviDriver's life cycle through the coclass: Initialize once, Close once, the flags back at their defaults for
// every new session, the session closed whatever Simulate says by then, and the shared members' failures named
// after IIviDriver whichever root interface was used.

#include "fakes/driver/ErrorInfoProbe.h"
#include "fakes/meter/Descriptors.h"
#include "fakes/meter/MeterOnSimulator.h"
#include "sim/SimClient.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdlib.h>
#include <string>
#include <vector>

namespace {

using LifeCycle = MeterOnSimulator;

constexpr uint32_t kAlreadyInitialized = 0x80047061;

// Starts from 7, which is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so a getter that
// returns S_OK without writing fails the caller's comparison.
VARIANT_BOOL Flag(IIviDriverOperation* operation, HRESULT (IIviDriverOperation::*get)(VARIANT_BOOL*))
{
    VARIANT_BOOL value = 7;
    EXPECT_EQ((operation->*get)(&value), S_OK);
    return value;
}

TEST_F(LifeCycle, InitializeTwiceIsRefusedThroughEveryRootAndChangesNothing)
{
    // The first session differs from the refused calls in every setting checked below: it is
    // simulated, has the cache on and names a model. Any part of a second Initialize that took
    // effect would show in a flag, the model or the wire.
    ASSERT_EQ(InitializeSimulated("DriverSetup=Model=7452"), S_OK) << LastError();
    const CComPtr<IIviDriver> driver = As<IIviDriver>();
    const CComPtr<IIviDmm> dmm = As<IIviDmm>();
    const CComPtr<IDorvex> dorvex = As<IDorvex>();
    const CComBSTR resource(sim.ResourceName().c_str());
    const CComBSTR options("Simulate=false, Cache=false");
    // All three interfaces derive from IIviDriver, so each cast selects another inherited copy of
    // the same Initialize. The smart pointers above keep the raw pointers in this list valid.
    for (IIviDriver* root : {driver.p, static_cast<IIviDriver*>(dmm.p), static_cast<IIviDriver*>(dorvex.p)}) {
        EXPECT_EQ(static_cast<uint32_t>(root->Initialize(resource, VARIANT_TRUE, VARIANT_TRUE, options)),
                  kAlreadyInitialized);
        // Taken directly after the call, before another call can replace the thread's error
        // information. One probe gives both the text and the interface.
        const ErrorInfoProbe info = ErrorInfoProbe::Take();
        EXPECT_EQ(info.description, "Dorvex: The driver is already initialized.");
        EXPECT_EQ(info.iid, IID_IIviDriver);
    }
    const CComPtr<IIviDriverOperation> operation = As<IIviDriverOperation>();
    EXPECT_EQ(Flag(operation, &IIviDriverOperation::get_Simulate), VARIANT_TRUE);
    EXPECT_EQ(Flag(operation, &IIviDriverOperation::get_Cache), VARIANT_TRUE);
    CComBSTR model;
    EXPECT_EQ(As<IIviDriverIdentity>()->get_InstrumentModel(&model), S_OK);
    EXPECT_EQ(NarrowFromBstr(model), "7452");
    EXPECT_TRUE(Wire().empty());
}

// With every client place of the simulator taken, Initialize fails, and its text quotes the simulator's refusal,
// which names the limit, whatever Initialize sends first: the identity query, or "*CLS" and the status poll.
TEST_F(LifeCycle, ASimulatorAtItsClientLimitIsNamedInTheInitializeFailure)
{
    // Each client occupies one place for as long as it lives, so the vector keeps the simulator
    // full until an element is removed.
    std::vector<std::unique_ptr<dorvex::sim::testing::SimClient>> holders;
    for (int i = 0; i < 16; ++i) {
        holders.push_back(std::make_unique<dorvex::sim::testing::SimClient>(sim.Port()));
        // Waiting for a reply proves that the simulator is serving this client, which a completed
        // connect alone would not. The loop count has to match the limit of 16 quoted in the
        // expected text.
        ASSERT_EQ(holders.back()->Query("*OPC?"), "1");
    }
    // Two option strings by two query settings give four combinations; one is skipped, so three
    // failing attempts are made.
    for (const char* options : {"", "QueryInstrStatus=true"}) {
        for (const bool idQuery : {true, false}) {
            SCOPED_TRACE(std::string(options) + (idQuery ? ", identity query" : ""));
            if (!idQuery && std::string(options).empty())
                continue; // nothing is sent before the first call
            EXPECT_TRUE(FAILED(Initialize(options, idQuery)));
            const std::string text = LastError();
            // Searches for the simulator's sentence only, since the driver's text around it may
            // depend on which message failed first.
            EXPECT_NE(text.find("serves at most 16 clients at once"), std::string::npos) << text;
        }
    }
    // Freeing a single place is enough for Initialize to succeed. That shows the limit caused the
    // failures and that none of the failed attempts still holds a place.
    holders.pop_back();
    EXPECT_EQ(Initialize("", true), S_OK) << LastError();
}

TEST_F(LifeCycle, NullResourceNameIsAnInvalidValue)
{
    // Simulation opens no connection, yet a resource name is still required.
    const CComBSTR options("Simulate=true");
    EXPECT_EQ(static_cast<uint32_t>(As<IIviDriver>()->Initialize(nullptr, VARIANT_FALSE, VARIANT_FALSE, options)),
              0x80047010u);
    // A null string is shown as '0' in the message.
    EXPECT_EQ(LastError(), "Dorvex: Invalid value '0' for method 'Initialize', parameter 'ResourceName'.");
    // Starts at the opposite of the expected value, so the check also proves that the getter wrote
    // its result.
    VARIANT_BOOL initialized = VARIANT_TRUE;
    EXPECT_EQ(As<IIviDriver>()->get_Initialized(&initialized), S_OK);
    EXPECT_EQ(initialized, VARIANT_FALSE);
}

// A trace file that cannot be created fails Initialize with the file error and a text that names the file and why:
// another session writing it, or a missing folder.
TEST_F(LifeCycle, ATraceFileThatCannotBeCreatedIsNamedWithItsCause)
{
    std::string dir = ::testing::TempDir() + "dorvex-lifecycle-trace-XXXXXX";
    // mkdtemp replaces the six X characters in the string's own buffer, so dir holds the real
    // folder name only after this call. The paths below must be built later than this.
    ASSERT_NE(::mkdtemp(dir.data()), nullptr);
    const std::string shared = "DriverSetup=Trace=true, TraceName=" + dir + "/shared";
    // This session stays open through the loop below and so keeps the shared trace file in use.
    ASSERT_EQ(InitializeSimulated(shared), S_OK) << LastError();

    CComPtr<IUnknown> second;
    // A second object in the same process: the conflict over the file arises between two sessions,
    // not only between two processes.
    ASSERT_EQ(Dorvex::CreateInstance(&second), S_OK);
    CComPtr<IIviDriver> driver;
    ASSERT_EQ(second->QueryInterface(IID_IIviDriver, reinterpret_cast<void**>(&driver)), S_OK);
    const CComBSTR resource(sim.ResourceName().c_str());
    // The first row repeats the trace name of the open session, the second points into a folder
    // that does not exist. The driver appends ".xml" to the name, as the texts show. Both rows
    // simulate, so the meter plays no part in the failure.
    const struct {
        std::string options;
        HRESULT expected;
        std::string text;
    } cases[] = {
        {"Simulate=true, " + shared, HRESULT_FROM_WIN32(ERROR_SHARING_VIOLATION),
         "Dorvex: Cannot create the trace file '" + dir + "/shared.xml': another writer holds it."},
        {"Simulate=true, DriverSetup=Trace=true, TraceName=" + dir + "/missing/run",
         HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND),
         "Dorvex: Cannot create the trace file '" + dir + "/missing/run.xml': No such file or directory."},
    };
    for (const auto& c : cases) {
        const CComBSTR options(c.options.c_str());
        // The same object is used for both rows. The second gets its own file error and not
        // "already initialized", so a failed Initialize must leave the object without a session.
        EXPECT_EQ(driver->Initialize(resource, VARIANT_FALSE, VARIANT_FALSE, options), c.expected) << c.options;
        EXPECT_EQ(LastError(), c.text);
    }
    // Both pointers refer to the second object, and object holds the first with its open session.
    // All are released before the folder is removed, so that the trace file is no longer in use by
    // then.
    driver.Release();
    second.Release();
    object.Release();
    std::filesystem::remove_all(dir);
}

TEST_F(LifeCycle, IdentityQueryRefusesAModelTheDriverDoesNotSupport)
{
    // 7450 is not among the supported models, 7452P and 7452. The change is made before Initialize
    // so that the identity query sees it.
    sim.SetModel("7450");
    EXPECT_EQ(static_cast<uint32_t>(Initialize("", true)), 0x8004705Eu) << LastError();
    EXPECT_EQ(LastError(), "Dorvex: Instrument ID query failed.\r\nUnrecognized model: 7450.\r\nReply to '*IDN?': "
                           "'Brevalon,7450,SN000001,1.00'\r\nCheck the resource name and the instrument, then call "
                           "Initialize again.");
    VARIANT_BOOL initialized = VARIANT_TRUE;
    EXPECT_EQ(As<IIviDriver>()->get_Initialized(&initialized), S_OK);
    EXPECT_EQ(initialized, VARIANT_FALSE);

    // Without the identity check the model is taken as the meter gives it.
    ASSERT_EQ(Initialize(), S_OK) << LastError();
    CComBSTR model;
    EXPECT_EQ(As<IIviDriverIdentity>()->get_InstrumentModel(&model), S_OK);
    EXPECT_EQ(NarrowFromBstr(model), "7450");
}

TEST_F(LifeCycle, CloseTwiceAndInitializeAfterCloseStartsFromTheDefaultFlags)
{
    // These four flags are set to the opposite of their defaults, so any value carried into the
    // next session would show. The other two, InterchangeCheck and Simulate, already have their
    // defaults here.
    ASSERT_EQ(Initialize("Cache=false, RangeCheck=false, RecordCoercions=true, QueryInstrStatus=true"), S_OK)
        << LastError();
    const CComPtr<IIviDriver> driver = As<IIviDriver>();
    EXPECT_EQ(driver->Close(), S_OK);
    // A second Close fails like any other call without a session; it is not quietly accepted.
    EXPECT_EQ(static_cast<uint32_t>(driver->Close()), 0x8004701Du);
    EXPECT_EQ(LastError(), "Dorvex: A connection to the instrument has not been established.");

    // Opens the same object again with no options, so nothing but the defaults can supply the
    // values checked below.
    ASSERT_EQ(Initialize(), S_OK) << LastError();
    const CComPtr<IIviDriverOperation> operation = As<IIviDriverOperation>();
    const struct {
        HRESULT (IIviDriverOperation::*get)(VARIANT_BOOL*);
        VARIANT_BOOL value;
    } defaults[] = {
        {&IIviDriverOperation::get_Cache, VARIANT_TRUE},
        {&IIviDriverOperation::get_InterchangeCheck, VARIANT_FALSE},
        {&IIviDriverOperation::get_QueryInstrumentStatus, VARIANT_FALSE},
        {&IIviDriverOperation::get_RangeCheck, VARIANT_TRUE},
        {&IIviDriverOperation::get_RecordCoercions, VARIANT_FALSE},
        {&IIviDriverOperation::get_Simulate, VARIANT_FALSE},
    };
    for (const auto& flag : defaults)
        EXPECT_EQ(Flag(operation, flag.get), flag.value);
    EXPECT_EQ(driver->Close(), S_OK);
}

TEST_F(LifeCycle, CloseEndsTheSessionOpenedEvenWhenSimulatingSince)
{
    // Counted before the session opens; the simulator is already running, so its own descriptors
    // are part of the baseline.
    const int before = OpenDescriptors();
    ASSERT_EQ(Initialize(), S_OK) << LastError();
    // Proves that the session really opened descriptors. Without this, the waits below could pass
    // although nothing had been opened or closed.
    ASSERT_GT(OpenDescriptors(), before);
    // The current flag now says simulated, but the connection is real. Close has to go by what
    // Initialize opened; deciding by the flag would leave the connection open.
    ASSERT_EQ(As<IIviDriverOperation>()->put_Simulate(VARIANT_TRUE), S_OK);
    EXPECT_EQ(As<IIviDriver>()->Close(), S_OK);
    // Waits for the count to return to the baseline, since it may take a moment to fall after
    // Close has returned.
    EXPECT_TRUE(WaitForDescriptors(before)) << OpenDescriptors() << " descriptors, " << before << " before";

    // Likewise when the object is released without Close.
    ASSERT_EQ(Initialize(), S_OK) << LastError();
    ASSERT_EQ(As<IIviDriverOperation>()->put_Simulate(VARIANT_TRUE), S_OK);
    // No smart pointer from the calls above is still alive here, so this drops the last reference
    // and the object's teardown must close the session.
    object.Release();
    EXPECT_TRUE(WaitForDescriptors(before)) << OpenDescriptors() << " descriptors, " << before << " before";
}

// Calls Initialize directly because the reset argument, the third one, is not offered by the
// fixture's helper. The first half checks the order of the messages, the second a reset that
// fails.
TEST_F(LifeCycle, ResetOnInitializeResetsTheMeterAndItsFailureEndsTheSession)
{
    const int before = OpenDescriptors();
    const CComBSTR resource(sim.ResourceName().c_str());
    const CComBSTR options("");
    const CComPtr<IIviDriver> driver = As<IIviDriver>();
    ASSERT_EQ(driver->Initialize(resource, VARIANT_TRUE, VARIANT_TRUE, options), S_OK) << LastError();
    const Lines wire = Wire(2);
    const auto identity = std::find(wire.begin(), wire.end(), "*IDN?");
    // The search starts at the identity query, so the reset must come after it. If "*IDN?" was not
    // sent, the range is empty and the check fails as well.
    EXPECT_NE(std::find(identity, wire.end(), "*RST;*OPC?"), wire.end());
    ASSERT_EQ(driver->Close(), S_OK);

    // The reset waits for the answer to "*OPC?". With "#x" in place of the expected reply, it
    // cannot be confirmed, and Initialize must fail.
    sim.SetCannedReply("*OPC?", "#x");
    EXPECT_EQ(static_cast<uint32_t>(driver->Initialize(resource, VARIANT_TRUE, VARIANT_TRUE, options)), 0x8004705Fu);
    EXPECT_EQ(LastError(), "Dorvex: Instrument reset failed.");
    VARIANT_BOOL initialized = VARIANT_TRUE;
    EXPECT_EQ(driver->get_Initialized(&initialized), S_OK);
    EXPECT_EQ(initialized, VARIANT_FALSE);
    // The connection was already open when the reset failed, so Initialize has to close it again
    // before returning.
    EXPECT_TRUE(WaitForDescriptors(before)) << OpenDescriptors() << " descriptors, " << before << " before";
}

} // namespace
