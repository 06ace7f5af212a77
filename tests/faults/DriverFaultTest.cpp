// The driver core (on the test double of the driver class) with a real VISA-COM session on the
// simulated meter: Initialize against a meter that does not answer, and error bits after a command.
#include "FaultFixture.h"

#include "fakes/driver/DorvexRegistration.h"
#include "fakes/driver/ErrorInfoProbe.h"
#include "fakes/driver/FakeDriver.h"
#include "fakes/driver/TestCallContext.h"

#include <visacom/VisaComTypes.h>

namespace {

constexpr IID kInitializeIid = MakeGuid("{47ED5186-A398-11D4-BA58-000064657374}");
constexpr HRESULT kInstrumentError = COMRT_HR(0x80047001); // message 3
constexpr HRESULT kIoTimeout = COMRT_HR(0x80044215);

class DriverFaults : public ::testing::Test {
protected:
    static void SetUpTestSuite() { UseTemporaryRegistryWithDorvexProgId(); }
    void SetUp() override
    {
        sim.Start();
        ASSERT_EQ(S_OK, CFakeDriver::Create(&driver));
        driver->SetIoSession(&session);
        call.emplace(*driver, context);
    }
    void TearDown() override
    {
        driver->Close();
        call.reset();
        driver.Release();
        SetErrorInfo(0, nullptr);
    }

    HRESULT Initialize(const char* options)
    {
        const CComBSTR resource(sim.ResourceName().c_str());
        const CComBSTR optionText(options);
        HRESULT hr = driver->Initialize(resource, VARIANT_FALSE, VARIANT_FALSE, optionText);
        if (SUCCEEDED(hr)) {
            // As the driver class sets up the session for this meter.
            session.SetReadTerminator("\r\n");
            session.SetTimeout(kFaultTimeoutMs);
        }
        return hr;
    }

    bool Initialized()
    {
        VARIANT_BOOL flag = VARIANT_TRUE;
        EXPECT_EQ(S_OK, driver->get_Initialized(&flag));
        return flag != VARIANT_FALSE;
    }

    dorvex::sim::Simulator sim;
    CVisaComSession session; // outlives the driver that uses it
    CComPtr<CFakeDriver> driver;
    const CTestCallContext context{kInitializeIid, "IIviDriver", "Initialize"};
    std::optional<CFakeCall> call;
};

TEST_F(DriverFaults, SilentMeterAtInitialize)
{
    sim.SetSilent(true);
    LONG timeout = 0;
    const Stopwatch watch;
    // The driver's timeout, naming the query and the time-out, and what to do: no session was opened.
    EXPECT_EQ(kIoTimeout, Initialize(""));
    ExpectWithinTimeout(watch, 5000);
    EXPECT_EQ(ErrorInfoProbe::Take().description,
              "Dorvex: I/O timeout error: The instrument did not answer \"*IDN?\" within the time-out of 2000 ms.\r\n"
              "Check the resource name and the instrument, then call Initialize again.");
    EXPECT_FALSE(Initialized());
    // The session was closed again: the resource is free and nothing can be sent on it.
    EXPECT_FAILED(session.GetTimeout(&timeout));

    sim.SetSilent(false);
    ASSERT_EQ(S_OK, Initialize("")) << ErrorInfoProbe::Take().description;
    EXPECT_TRUE(Initialized());
}

TEST_F(DriverFaults, ErrorBitsAfterACommand)
{
    ASSERT_EQ(S_OK, Initialize("QueryInstrStatus=true")) << ErrorInfoProbe::Take().description;

    // Bits the meter raised by itself, an unknown command, a parameter out of range.
    const struct {
        const char* command;
        uint8_t bits;
    } cases[] = {{"NULLOFF", 0x04}, {"FROB", 0}, {"SPEED WARP", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        sim.SetErrorBits(c.bits);
        const Stopwatch watch;
        EXPECT_EQ(kInstrumentError, session.WriteString(std::string(c.command), true, -2));
        ExpectWithinTimeout(watch);
        const ErrorInfoProbe error = ErrorInfoProbe::Take();
        EXPECT_NE(std::string::npos, error.description.find("Instrument error detected")) << error.description;

        // The poll read the status register, which clears it: the next command goes through.
        EXPECT_EQ(S_OK, session.WriteString(std::string("NULLOFF"), true, -2)) << ThreadErrorText();
        double reading = -99;
        EXPECT_EQ(S_OK, session.Queryf("READ?", "%lg", &reading)) << ThreadErrorText();
        EXPECT_GT(reading, -99);
    }
}

} // namespace
