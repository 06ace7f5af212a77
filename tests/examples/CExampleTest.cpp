// The C example run as a process, as a user would run it: against a registry that does not know the driver, and
// against the simulator with the library registered as the coclass's in-process server.
#include "com/identity/DorvexIds.h"
#include "examples/ProgramRun.h"
#include "sim/Simulator.h"

#include <comrt/inproc.h>
#include <comrt/registry.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

ProgramRun RunExample(const std::string& registry, const std::string& arguments)
{
    return RunProgram("COMRT_REGISTRY_DIR='" + registry + "' '" + DORVEX_C_EXAMPLE + "' " + arguments);
}

class CExample : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(folder.Path().empty()); }
    RegistryFolder folder;
    const std::string& registry = folder.Path();
};

TEST_F(CExample, ReportsAnUnregisteredDriverAndExits1)
{
    const ProgramRun run = RunExample(registry, "TCPIP::127.0.0.1::1::SOCKET");
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_EQ(run.output,
              "dorvex_InitWithOptions: status 0x80000000: Could not create the IVI-COM driver (result 0x80040154).\n");
    EXPECT_EQ(RunExample(registry, "").status, 2);
}

TEST_F(CExample, DrivesTheSimulatorThroughTheRegisteredLibrary)
{
    setenv("COMRT_REGISTRY_DIR", registry.c_str(), 1);
    ASSERT_EQ(
        ComRtRegSetString(HKEY_CLASSES_ROOT, ComRtClsidKey(CLSID_Dorvex) + "\\InprocServer32", "", DORVEX_LIBRARY_PATH),
        0);
    dorvex::sim::Simulator sim;
    sim.Start();
    const ProgramRun run = RunExample(registry, "'" + sim.ResourceName() + "'");
    sim.Stop();
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("model: 7452"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("reading: "), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("expected error: status 0xBFFA0010: Dorvex: Invalid value '5000'"), std::string::npos)
        << run.output;
}

} // namespace
