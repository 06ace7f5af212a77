// A driver object's session on the simulator: opened with the identity query, closed, opened again.

#include "fakes/meter/MeterOnSimulator.h"

namespace {

using Session = MeterOnSimulator;

TEST_F(Session, OpensWithTheIdentityQueryClosesAndOpensAgain)
{
    ASSERT_EQ(Initialize("", true), S_OK) << LastError();
    CComPtr<IIviDriver> driver = As<IIviDriver>();
    EXPECT_EQ(driver->Close(), S_OK) << LastError();
    VARIANT_BOOL initialized = VARIANT_TRUE;
    EXPECT_EQ(driver->get_Initialized(&initialized), S_OK);
    EXPECT_EQ(initialized, VARIANT_FALSE);
    ASSERT_EQ(Initialize(), S_OK) << LastError();
    EXPECT_EQ(driver->Close(), S_OK);
}

} // namespace
