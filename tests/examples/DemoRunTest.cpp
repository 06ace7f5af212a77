// The demo program run as a process, against its own simulator, a separate one and in simulation: exit status, the
// lines a user reads and the registry it registered the driver in.

#include "examples/ProgramRun.h"
#include "sim/Simulator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

namespace {

using DemoRun = ProgramRun;

// Runs the demo with the environment settings given (a shell prefix such as "COMRT_REGISTRY_DIR='/x'").
DemoRun RunDemoIn(const std::string& environment, const std::string& arguments)
{
    return RunProgram(environment + " '" + DORVEX_DEMO_PROGRAM + "' " + arguments);
}

DemoRun RunDemo(const std::string& arguments, const std::string& registry)
{
    return RunDemoIn("COMRT_REGISTRY_DIR='" + registry + "'", arguments);
}

DemoRun RunDemo(const std::string& arguments)
{
    const RegistryFolder registry;
    return registry.Path().empty() ? DemoRun{} : RunDemo(arguments, registry.Path());
}

// The per-machine hive of a registry folder, as text.
std::string MachineHive(const std::string& registry)
{
    std::ifstream file(registry + "/HKEY_LOCAL_MACHINE.hive", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void ExpectLines(const DemoRun& run, std::initializer_list<const char*> lines)
{
    for (const char* line : lines)
        EXPECT_NE(run.output.find(line), std::string::npos) << "missing: " << line << "\n--- output:\n" << run.output;
}

TEST(DemoRun, BuiltInSimulatorShowsIdentityReadingsAndAnInstrumentError)
{
    const RegistryFolder registry;
    ASSERT_FALSE(registry.Path().empty());
    const DemoRun run = RunDemo("", registry.Path());
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string registered = std::string("Registered:   ") + DORVEX_SONAME_PATH + " in " + registry.Path();
    ExpectLines(run, {registered.c_str(),
                      "Created:      Dorvex.Dorvex {BA6CAE24-71AA-445D-8A18-AC7C563FEADB} through InprocServer32\n",
                      "Manufacturer: Brevalon\n", "Model:        7452P\n", "Serial:       SN000001\n",
                      "Firmware:     1.00\n", "  HRESULT 0x80047001:\n",
                      "Dorvex: Instrument error detected.  Use ErrorQuery() to determine error(s).",
                      "ErrorQuery:   3, \"Instrument error 3.\"", "Close:        done"});
    // The class entry went to the folder the demo was given, naming the library it loaded by its SONAME link, which
    // an upgrade moves, not by the release's own file.
    EXPECT_NE(MachineHive(registry.Path()).find(DORVEX_SONAME_PATH), std::string::npos);
    EXPECT_EQ(MachineHive(registry.Path()).find(DORVEX_LIBRARY_PATH), std::string::npos);
    // Three readings, each a number in volts.
    const std::regex reading(R"(Reading [1-3]: +[-+]?[0-9]+\.[0-9]+ V\n)");
    EXPECT_EQ(
        std::distance(std::sregex_iterator(run.output.begin(), run.output.end(), reading), std::sregex_iterator()), 3)
        << run.output;
}

TEST(DemoRun, ResourceOptionTalksToThatInstrument)
{
    dorvex::sim::Simulator simulator;
    simulator.Start();
    simulator.SetModel("7452");
    simulator.SetInput(dorvex::sim::Quantity::DcVolts, 2.5);

    const DemoRun run = RunDemo("--resource " + simulator.ResourceName());
    ASSERT_EQ(run.status, 0) << run.output;
    ExpectLines(run, {"Model:        7452\n"});
    std::smatch first;
    ASSERT_TRUE(std::regex_search(run.output, first, std::regex(R"(Reading 1: +([-+0-9.]+) V)"))) << run.output;
    const std::string text = first[1].str();
    double volts = 0;
    ASSERT_EQ(std::from_chars(text.data(), text.data() + text.size(), volts).ec, std::errc()) << text;
    EXPECT_NEAR(volts, 2.5, 1e-3); // the input, within the meter's noise
    const std::vector<std::string> lines = simulator.ReceivedLines();
    for (const char* sent : {"VDC 10V", "VDC 10MA", "EER?"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), sent), lines.end()) << sent;
}

// Without COMRT_REGISTRY_DIR the demo registers into registry/ beside the program, never into the user's own.
TEST(DemoRun, SimulationNeedsNoInstrumentNorARegistryFolder)
{
    const DemoRun run = RunDemoIn("env -u COMRT_REGISTRY_DIR", "--simulate");
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string besideProgram = (std::filesystem::path(DORVEX_DEMO_PROGRAM).parent_path() / "registry").string();
    const std::string registered = std::string("Registered:   ") + DORVEX_SONAME_PATH + " in " + besideProgram;
    ExpectLines(run, {registered.c_str(), "Model:        7452P\n", "Reading 3:    1.234000 V\n",
                      "ErrorQuery:   0, \"No error.\"", "Close:        done"});
}

TEST(DemoRun, FailuresExitNonZeroWithAMessage)
{
    dorvex::sim::Simulator simulator;
    simulator.Start();
    const std::string unreachable = simulator.ResourceName();
    simulator.Stop();

    const DemoRun closed = RunDemo("--resource " + unreachable);
    EXPECT_EQ(closed.status, 1) << closed.output;
    ExpectLines(closed, {"Initialize failed", "Failed to open VISA resource."});

    // A registry folder that is a file: the library's own registration fails.
    const RegistryFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    const std::string notAFolder = folder.Path() + "/file";
    std::ofstream(notAFolder) << "x";
    const DemoRun unregistered = RunDemo("--simulate", notAFolder);
    EXPECT_EQ(unregistered.status, 1) << unregistered.output;
    ExpectLines(unregistered, {"DllRegisterServer of", "failed\n  HRESULT 0x8"});
    EXPECT_EQ(unregistered.output.find("Created:"), std::string::npos) << unregistered.output;

    const DemoRun wrongArgument = RunDemo("--resource");
    EXPECT_EQ(wrongArgument.status, 2) << wrongArgument.output;
    ExpectLines(wrongArgument, {"usage: dorvex_demo"});
}

} // namespace
