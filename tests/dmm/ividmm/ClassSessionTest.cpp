// IIviDmm on a driver with a session on the simulator: what a class-compliant client sees of the driver's recorded
// state, and a client's whole session through IIviDmm alone, with the commands on the wire.

#include "fakes/driver/ErrorInfoProbe.h"
#include "fakes/meter/MeterOnSimulator.h"

#include <ivi/dmm.h>

namespace {

using ClassSession = MeterOnSimulator;

constexpr uint32_t kInvalidValue = 0x80047010;

uint32_t Code(HRESULT hr)
{
    return static_cast<uint32_t>(hr);
}

TEST_F(ClassSession, AfterInitializeTheClassSeesDCVoltsOnAutoRange)
{
    ASSERT_EQ(Initialize(), S_OK) << LastError();
    const CComPtr<IIviDmm> dmm = As<IIviDmm>();
    IviDmmFunctionEnum function{};
    EXPECT_EQ(dmm->get_Function(&function), S_OK) << LastError();
    EXPECT_EQ(function, IviDmmFunctionDCVolts);
    double range = 0;
    EXPECT_EQ(dmm->get_Range(&range), S_OK) << LastError();
    EXPECT_EQ(range, -1.0);
    EXPECT_TRUE(Wire().empty());
}

TEST_F(ClassSession, AFunctionOnlyTheDriverKnowsIsNamedAndBlocksARangeChange)
{
    ASSERT_EQ(Initialize(), S_OK) << LastError();
    const CComPtr<IDorvex> dorvex = As<IDorvex>();
    ASSERT_EQ(dorvex->put_PrimaryFunction(DorvexIviDmmFunctionCapacitance), S_OK);
    ASSERT_EQ(dorvex->put_PrimaryRange(DorvexRange10nF), S_OK);

    const CComPtr<IIviDmm> dmm = As<IIviDmm>();
    IviDmmFunctionEnum function{};
    EXPECT_EQ(Code(dmm->get_Function(&function)), kInvalidValue);
    const std::string notInClass =
        "Dorvex: Invalid value 'DorvexIviDmmFunctionCapacitance not supported by IVI class.'";
    EXPECT_EQ(LastError(), notInClass + " for method 'get_Function', parameter 'val'.");
    EXPECT_EQ(Code(dmm->put_Range(1.0e-6)), kInvalidValue);
    EXPECT_EQ(LastError(), notInClass + " for method 'put_Range', parameter 'val'.");
    double range = 0;
    EXPECT_EQ(dmm->get_Range(&range), S_OK);
    EXPECT_EQ(range, 1.0e-8);
    EXPECT_TRUE(Wire().empty());
}

} // namespace
