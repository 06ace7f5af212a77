/*
 * Gives a test a running simulator and a new driver object, with the temporary registry set up
 * once for the suite. Initialize connects the two through the simulator's resource name, and Wire
 * reads the lines the simulator has received since.
 */
#include "fakes/meter/MeterOnSimulator.h"

#include "fakes/driver/DorvexRegistration.h"
#include "fakes/driver/ErrorInfoProbe.h"

#include <chrono>

void MeterOnSimulator::SetUpTestSuite()
{
    UseTemporaryRegistryWithDorvexProgId();
}

void MeterOnSimulator::SetUp()
{
    sim.Start();
    ASSERT_EQ(Dorvex::CreateInstance(&object), S_OK);
}

void MeterOnSimulator::TearDown()
{
    // The object goes first, so that a connection it still holds is dropped while the simulator is
    // running.
    object.Release();
    sim.Stop();
}

HRESULT MeterOnSimulator::Initialize(const std::string& options, bool idQuery, bool reset)
{
    CComPtr<IIviDriver> driver = As<IIviDriver>();
    const CComBSTR resource(sim.ResourceName().c_str());
    const CComBSTR optionText(options.c_str());
    const HRESULT hr = driver->Initialize(resource, idQuery ? VARIANT_TRUE : VARIANT_FALSE,
                                          reset ? VARIANT_TRUE : VARIANT_FALSE, optionText);
    ClearWire();
    return hr;
}

HRESULT MeterOnSimulator::InitializeSimulated(const std::string& extraOptions)
{
    return Initialize(extraOptions.empty() ? "Simulate=true" : "Simulate=true, " + extraOptions);
}

MeterOnSimulator::Lines MeterOnSimulator::Wire(std::size_t atLeast) const
{
    // The wait ends after five seconds and its outcome is not checked, so fewer lines than asked
    // for can come back.
    if (atLeast > 0)
        sim.WaitForLines(atLeast, std::chrono::seconds(5));
    return sim.ReceivedLines();
}

std::string MeterOnSimulator::LastError()
{
    return ErrorInfoProbe::Take().description;
}
