// Initialize and Close of the driver test double over TCP, through the VISA-COM session, against the simulator.

#include "InitFixture.h"

#include "io/visacom/VisaComSession.h"
#include "sim/Simulator.h"
#include "fakes/driver/TestCallContext.h"

namespace {

using Strings = std::vector<std::string>;

// Runs Initialize, Disable and Close of a driver against the simulator through a real VISA session
// and checks result codes, error descriptions and the lines the simulator received. SetUp clears
// the thread's COM error info and starts the simulator before the driver gets its session. The
// Initialize and Close helpers make the core call inside a CFakeCall; tests that call the core
// directly open one themselves. Simulator settings such as a canned reply or silence must be in
// place before the call they are meant to affect.
class SimulatorInitializeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { UseTemporaryRegistryWithDorvexProgId(); }
    void SetUp() override
    {
        SetErrorInfo(0, nullptr);
        simulator.Start();
        ASSERT_EQ(CInitTestDriver::Create(&driver), S_OK);
        driver->SetIoSession(&session);
    }

    HRESULT Initialize(bool idQuery, bool reset, const std::string& options)
    {
        CFakeCall call(*driver, kInitializeContext);
        const CComBSTR resource(simulator.ResourceName());
        const CComBSTR optionString(options);
        return driver->Core().Initialize(resource, idQuery ? VARIANT_TRUE : VARIANT_FALSE,
                                         reset ? VARIANT_TRUE : VARIANT_FALSE, optionString);
    }

    HRESULT Close()
    {
        CFakeCall call(*driver, kInitializeContext);
        return driver->Core().Close();
    }

    const CTestCallContext kInitializeContext{IID_IIviDriverUtility, "IIviDriver", "Initialize"};
    // Members are destroyed in reverse order, so the driver reference goes first, then the session
    // it was given by plain pointer, then the simulator.
    dorvex::sim::Simulator simulator;
    CVisaComSession session;
    CComPtr<CInitTestDriver> driver;
};

TEST_F(SimulatorInitializeTest, CommandsReachTheInstrumentInOrder)
{
    ASSERT_EQ(Initialize(true, true, "QueryInstrStatus=true"), S_OK);
    // With QueryInstrStatus=true the clear, the identity query and the reset are each followed by
    // their own "*ESR?" poll.
    EXPECT_EQ(simulator.ReceivedLines(), (Strings{"*CLS", "*ESR?", "*IDN?", "*ESR?", "*RST;*OPC?", "*ESR?"}));
    EXPECT_EQ(driver->GetInstrumentModel(), "7452P");
    EXPECT_EQ(driver->Core().GetSerialNumber(), "SN000001");
    EXPECT_EQ(Close(), S_OK);
}

TEST_F(SimulatorInitializeTest, StatusErrorAtInitializeClosesTheSession)
{
    // 32 is bit 5, the command error of the IEEE 488.2 event status register. The reply stays in
    // place for the second Initialize, which passes because it does not poll.
    simulator.SetCannedReply("*ESR?", "32");
    EXPECT_EQ(Initialize(false, false, "QueryInstrStatus=true"), kInstrumentError);
    EXPECT_FALSE(driver->IsInitialized());
    // The first failed poll ends the sequence, so nothing follows it on the wire.
    EXPECT_EQ(simulator.ReceivedLines(), (Strings{"*CLS", "*ESR?"}));

    // Without the status query the same object comes up on the next try.
    EXPECT_EQ(Initialize(true, false, ""), S_OK);
}

// A meter that never answers: the instrument-error message, under it what the status query met, and what to do
// first, since no session is left to ask for errors.
TEST_F(SimulatorInitializeTest, SilentMeterNamesTheStatusQueryThatGotNoAnswer)
{
    simulator.SetSilent(true);
    EXPECT_EQ(Initialize(false, false, "QueryInstrStatus=true"), kInstrumentError);
    EXPECT_EQ(ErrorInfoProbe::Take().description,
              "Dorvex: Instrument error detected.  Use ErrorQuery() to determine error(s).\r\n"
              "The status query '*ESR?' got no answer within 2000 ms.\r\n"
              "Check the resource name and the instrument, then call Initialize again.");
    EXPECT_FALSE(driver->IsInitialized());
}

TEST_F(SimulatorInitializeTest, ErrorBitsFailThePolledOperation)
{
    ASSERT_EQ(Initialize(true, false, "QueryInstrStatus=true"), S_OK);
    // Set only after Initialize, whose own polls would otherwise fail. 0x10 is bit 4, the
    // execution error.
    simulator.SetErrorBits(0x10);
    {
        CFakeCall call(*driver, kInitializeContext);
        EXPECT_EQ(driver->Core().Disable(), kInstrumentError);
    }
    EXPECT_EQ(ErrorInfoProbe::Take().description,
              "Dorvex: Instrument error detected.  Use ErrorQuery() to determine error(s).");
    EXPECT_EQ(Close(), S_OK);
}

TEST_F(SimulatorInitializeTest, UnreachableInstrumentLeavesTheDriverClosed)
{
    // Read while the simulator is still running, so the name belongs to an endpoint that existed
    // until Stop.
    const std::string resource = simulator.ResourceName();
    simulator.Stop();
    {
        CFakeCall call(*driver, kInitializeContext);
        EXPECT_TRUE(FAILED(driver->Core().Initialize(CComBSTR(resource), VARIANT_TRUE, VARIANT_FALSE, nullptr)));
    }
    EXPECT_NE(ErrorInfoProbe::Take().description.find("Failed to open VISA resource."), std::string::npos);
    EXPECT_FALSE(driver->IsInitialized());
}

TEST_F(SimulatorInitializeTest, UnsupportedModelIsRefused)
{
    simulator.SetModel("7460");
    // The ID query has to be on here: the refusal comes from the model in the identity reply.
    EXPECT_EQ(Initialize(true, false, ""), kIdQueryFailed);
    EXPECT_FALSE(driver->IsInitialized());
}

} // namespace
