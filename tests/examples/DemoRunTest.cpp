// The demo program run as a process, against its own simulator, a separate one and
// in simulation: exit status and the lines a user reads.

#include "examples/ProgramRun.h"
#include "sim/Simulator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>
#include <sys/wait.h>

namespace {

using DemoRun = ProgramRun;

// The demo writes its ProgID entry, into a registry folder of the run's own.
DemoRun RunDemo(const std::string& arguments)
{
    const RegistryFolder registry;
    if (registry.Path().empty())
        return {};
    return RunProgram("COMRT_REGISTRY_DIR='" + registry.Path() + "' '" + DORVEX_DEMO_PROGRAM + "' " + arguments);
}

void ExpectLines(const DemoRun& run, std::initializer_list<const char*> lines)
{
    for (const char* line : lines)
        EXPECT_NE(run.output.find(line), std::string::npos) << "missing: " << line << "\n--- output:\n" << run.output;
}

TEST(DemoRun, BuiltInSimulatorShowsIdentityReadingsAndAnInstrumentError)
{
    const DemoRun run = RunDemo("");
    ASSERT_EQ(run.status, 0) << run.output;
    ExpectLines(run,
                {"Manufacturer: Brevalon\n", "Model:        7452P\n", "Serial:       SN000001\n",
                 "Firmware:     1.00\n", "Dorvex: Instrument error detected.  Use ErrorQuery() to determine error(s).",
                 "ErrorQuery:   1, \"Unknown command.\"", "Close:        done"});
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
    EXPECT_NE(std::find(lines.begin(), lines.end(), "VDC 10V"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "EER?"), lines.end());
}

TEST(DemoRun, SimulationNeedsNoInstrument)
{
    const DemoRun run = RunDemo("--simulate");
    ASSERT_EQ(run.status, 0) << run.output;
    ExpectLines(run, {"Model:        7452P\n", "ErrorQuery:   0, \"No error.\"", "Close:        done"});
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

    const DemoRun wrongArgument = RunDemo("--resource");
    EXPECT_EQ(wrongArgument.status, 2) << wrongArgument.output;
    ExpectLines(wrongArgument, {"usage: dorvex_demo"});
}

} // namespace
