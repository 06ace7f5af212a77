// An initialised driver released without Close: its session is closed on the wire before the error reporter
// goes, and the caller's error information is left as it was.

#include "com/driver/Dorvex.h"
#include "fakes/driver/DorvexRegistration.h"
#include "fakes/driver/ErrorInfoProbe.h"
#include "fakes/meter/Descriptors.h"
#include "sim/Simulator.h"

#include <comlib/comlib.h>

#include <gtest/gtest.h>

namespace {

TEST(ReleaseWithoutClose, ClosesTheSessionQuietly)
{
    UseTemporaryRegistryWithDorvexProgId();
    dorvex::sim::Simulator sim;
    sim.Start();
    const int before = OpenDescriptors();
    {
        CComPtr<IIviDriver> driver;
        ASSERT_EQ(Dorvex::CreateInstance(&driver), S_OK);
        const CComBSTR resource(sim.ResourceName().c_str());
        const CComBSTR options("");
        ASSERT_EQ(driver->Initialize(resource, VARIANT_FALSE, VARIANT_FALSE, options), S_OK)
            << ErrorInfoProbe::Take().description;
        VARIANT_BOOL initialized = VARIANT_FALSE;
        EXPECT_EQ(driver->get_Initialized(&initialized), S_OK);
        EXPECT_EQ(initialized, VARIANT_TRUE);
        EXPECT_GT(OpenDescriptors(), before);
        SetThreadError("the caller's own");
    }
    EXPECT_TRUE(WaitForDescriptors(before)) << OpenDescriptors() << " descriptors, " << before << " before";
    EXPECT_EQ(ErrorInfoProbe::Take().description, "the caller's own");

    // The meter is free for the next session.
    CComPtr<IIviDriver> next;
    ASSERT_EQ(Dorvex::CreateInstance(&next), S_OK);
    const CComBSTR resource(sim.ResourceName().c_str());
    const CComBSTR options("");
    EXPECT_EQ(next->Initialize(resource, VARIANT_FALSE, VARIANT_FALSE, options), S_OK);
    EXPECT_EQ(next->Close(), S_OK);
}

} // namespace
