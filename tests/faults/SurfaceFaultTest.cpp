// A misbehaving meter met through the coclass's interfaces, as a client meets it: the connection closed in the middle
// of a reading, a meter gone silent, a meter restarted, garbage for the identity, and a session left open at exit.
// Each leaves no descriptor behind.

#include "fakes/meter/MeterOnSimulator.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <thread>

namespace {

int OpenDescriptors()
{
    return static_cast<int>(
        std::distance(std::filesystem::directory_iterator("/proc/self/fd"), std::filesystem::directory_iterator()));
}

// The simulator closes its end on its own thread.
bool DescriptorsBackTo(int count)
{
    for (int i = 0; i < 300 && OpenDescriptors() != count; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return OpenDescriptors() == count;
}

class SurfaceFaults : public MeterOnSimulator {
protected:
    void SetUp() override
    {
        MeterOnSimulator::SetUp();
        descriptors = OpenDescriptors();
    }

    HRESULT Read(double& value) { return As<IDorvexMeasurement>()->Read(1000, &value); }

    int descriptors = 0;
};

TEST_F(SurfaceFaults, ConnectionClosedInTheMiddleOfAReading)
{
    ASSERT_EQ(Initialize("QueryInstrStatus=false"), S_OK) << LastError();
    sim.CloseDuringNextReply();
    double value = 0;
    EXPECT_TRUE(FAILED(Read(value)));
    EXPECT_FALSE(LastError().empty());
    EXPECT_EQ(As<IIviDriver>()->Close(), S_OK);
    EXPECT_TRUE(DescriptorsBackTo(descriptors));
}

TEST_F(SurfaceFaults, SilentMeterFailsWithinTheTimeOutAndSaysSo)
{
    ASSERT_EQ(Initialize("QueryInstrStatus=false"), S_OK) << LastError();
    LONG timeout = 0;
    ASSERT_EQ(As<IDorvexSystem>()->get_IOTimeout(&timeout), S_OK) << LastError();
    sim.SetSilent(true);
    double value = 0;
    const auto began = std::chrono::steady_clock::now();
    EXPECT_TRUE(FAILED(Read(value)));
    const std::string error = LastError();
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::milliseconds(timeout) + std::chrono::seconds(5));
    EXPECT_NE(error.find("imeout"), std::string::npos) << error;
    sim.SetSilent(false);
    EXPECT_EQ(As<IIviDriver>()->Close(), S_OK);
    EXPECT_TRUE(DescriptorsBackTo(descriptors));
}

TEST_F(SurfaceFaults, RestartedMeterTakesANewSession)
{
    ASSERT_EQ(Initialize("QueryInstrStatus=false"), S_OK) << LastError();
    sim.DisconnectClients();
    double value = 0;
    EXPECT_TRUE(FAILED(Read(value)));
    EXPECT_EQ(As<IIviDriver>()->Close(), S_OK);
    ASSERT_EQ(Initialize("QueryInstrStatus=false"), S_OK) << LastError();
    EXPECT_EQ(Read(value), S_OK) << LastError();
    EXPECT_EQ(As<IIviDriver>()->Close(), S_OK);
    EXPECT_TRUE(DescriptorsBackTo(descriptors));
}

TEST_F(SurfaceFaults, GarbageIdentityWithTheModelCheckOn)
{
    sim.SetCannedReply("*IDN?", "\x01garbage without fields");
    EXPECT_TRUE(FAILED(Initialize("", true)));
    EXPECT_FALSE(LastError().empty());
    VARIANT_BOOL initialized = VARIANT_TRUE;
    EXPECT_EQ(As<IIviDriver>()->get_Initialized(&initialized), S_OK);
    EXPECT_EQ(initialized, VARIANT_FALSE);
    EXPECT_TRUE(DescriptorsBackTo(descriptors));
}

using SurfaceFaultsDeathTest = MeterOnSimulator;

TEST_F(SurfaceFaultsDeathTest, SessionLeftOpenAtExit)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            if (SUCCEEDED(Initialize("QueryInstrStatus=false"))) {
                // Never closed: released by the static's destructor at exit, after main.
                static CComPtr<IUnknown> leftOpen;
                leftOpen = object;
                std::exit(0);
            }
            std::exit(3);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
