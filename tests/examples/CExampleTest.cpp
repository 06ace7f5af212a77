// The C and C++ examples run as processes, as a user would run them: against a registry that does not know the
// driver, and against the simulator with the library registered as the coclass's in-process server. Beside them, a
// C client that passes every enumerated argument by its dorvex.h name, checked by what the meter received, and a C++
// client of the installed headers that queries the meter through the formatted-I/O object of direct I/O.
#include "com/identity/DorvexIds.h"
#include "examples/ProgramRun.h"
#include "sim/Simulator.h"

#include <comrt/inproc.h>
#include <comrt/registry.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A shell word in single quotes (resource names hold no quote).
std::string Quoted(const std::string& word)
{
    std::string quoted = "'";
    quoted += word;
    quoted += '\'';
    return quoted;
}

ProgramRun RunIn(const char* program, const std::string& registry, const std::string& arguments)
{
    return RunProgram("COMRT_REGISTRY_DIR='" + registry + "' '" + program + "' " + arguments);
}

class Examples : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(folder.Path().empty()); }
    void Register()
    {
        setenv("COMRT_REGISTRY_DIR", registry.c_str(), 1);
        ASSERT_EQ(ComRtRegSetString(HKEY_CLASSES_ROOT, ComRtClsidKey(CLSID_Dorvex) + "\\InprocServer32", "",
                                    DORVEX_LIBRARY_PATH),
                  0);
        // The ProgID, for the C++ example, which creates the driver by it.
        ASSERT_EQ(
            ComRtRegSetString(HKEY_CLASSES_ROOT, "Dorvex.Dorvex\\CLSID", "", ComRtClsidKey(CLSID_Dorvex).substr(6)),
            0);
    }
    // `program` against the simulator, which is stopped when the program has ended.
    ProgramRun RunOn(dorvex::sim::Simulator& sim, const char* program)
    {
        sim.Start();
        const ProgramRun run = RunIn(program, registry, Quoted(sim.ResourceName()));
        sim.Stop();
        return run;
    }
    RegistryFolder folder;
    const std::string& registry = folder.Path();
};

// What each example prints when the class is not registered, when the range it sets is refused, and beside its
// readings, with the command that the C example's automatic range sends.
struct Example {
    const char* program;
    const char* unregistered;
    const char* refused;
    std::vector<std::string> readings;
    std::vector<std::string> sent;
};
const Example kExamples[] = {
    {DORVEX_C_EXAMPLE,
     "dorvex_InitWithOptions: status 0x80000000: Could not create the IVI-COM driver (result REGDB_E_CLASSNOTREG "
     "(0x80040154)): the class Dorvex.Dorvex is not registered in the registry folder '",
     "expected error: status 0xBFFA0010: Dorvex: Invalid value '5000'",
     {"reading: ", "reading in auto range: "},
     {"VDC 10V", "VDC ;"}},
    {DORVEX_CPP_EXAMPLE,
     "CLSIDFromProgID: HRESULT 0x800401F3",
     "expected error: HRESULT 0x80047010:",
     {"reading: "},
     {}},
};

TEST_F(Examples, ReportAnUnregisteredDriverAndExit1)
{
    for (const Example& example : kExamples) {
        SCOPED_TRACE(example.program);
        const ProgramRun run = RunIn(example.program, registry, "TCPIP::127.0.0.1::1::SOCKET");
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_EQ(run.output.rfind(example.unregistered, 0), 0u) << run.output;
        EXPECT_EQ(RunIn(example.program, registry, "").status, 2);
    }
    // The C example's text names the folder searched and what to do.
    const ProgramRun run = RunIn(DORVEX_C_EXAMPLE, registry, "TCPIP::127.0.0.1::1::SOCKET");
    EXPECT_EQ(run.output, std::string(kExamples[0].unregistered) + registry +
                              "'. Register libdorvex.so there with 'comrt-regsvr register libdorvex.so', or set "
                              "COMRT_REGISTRY_DIR to the folder where it is registered.\n");
}

// --help answers on stdout and exits 0, with nothing created; wrong arguments print the same and exit 2.
TEST_F(Examples, TheCppExampleExplainsItsArguments)
{
    const char* usage = "usage: dorvex_client <VISA resource> [option string]\n";
    for (const char* help : {"--help", "-h"}) {
        const ProgramRun run = RunIn(DORVEX_CPP_EXAMPLE, registry, help);
        EXPECT_EQ(run.status, 0) << help;
        EXPECT_EQ(run.output.rfind(usage, 0), 0u) << run.output;
        EXPECT_NE(run.output.find("comrt-regsvr register"), std::string::npos) << run.output;
    }
    const ProgramRun wrong = RunIn(DORVEX_CPP_EXAMPLE, registry, "a b c");
    EXPECT_EQ(wrong.status, 2);
    EXPECT_EQ(wrong.output.rfind(usage, 0), 0u) << wrong.output;
}

TEST_F(Examples, DriveTheSimulatorThroughTheRegisteredLibrary)
{
    Register();
    for (const Example& example : kExamples) {
        SCOPED_TRACE(example.program);
        dorvex::sim::Simulator sim;
        const ProgramRun run = RunOn(sim, example.program);
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_NE(run.output.find("model: 7452"), std::string::npos) << run.output;
        for (const std::string& reading : example.readings)
            EXPECT_NE(run.output.find("\n" + reading), std::string::npos) << run.output;
        const std::vector<std::string> lines = sim.ReceivedLines();
        for (const std::string& command : example.sent)
            EXPECT_NE(std::find(lines.begin(), lines.end(), command), lines.end()) << command;
        EXPECT_NE(run.output.find(example.refused), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("Invalid value '5000'"), std::string::npos) << run.output;
    }
}

// An over-range reading is said as such by both examples, never printed as a number.
TEST_F(Examples, SayAnOverRangeReadingIsOverRange)
{
    Register();
    for (const Example& example : kExamples) {
        SCOPED_TRACE(example.program);
        dorvex::sim::Simulator sim;
        sim.SetCannedReply("READ?", "OVLOAD");
        const ProgramRun run = RunOn(sim, example.program);
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_NE(run.output.find("\nreading: over range\n"), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("nan"), std::string::npos) << run.output;
    }
}

// The C++ example hints at registering only where that helps: a registry folder refused for its permissions is no
// missing entry, and its own text says what to fix.
TEST_F(Examples, TheCppExampleHintsAtRegisteringOnlyForAMissingEntry)
{
    const char* hint = "Is the driver registered in this registry?";
    const ProgramRun missing = RunIn(DORVEX_CPP_EXAMPLE, registry, "TCPIP::127.0.0.1::1::SOCKET");
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.output.find(hint), std::string::npos) << missing.output;

    Register();
    ASSERT_EQ(chmod(registry.c_str(), 0777), 0); // writable by others: the registry refuses it
    const ProgramRun refused = RunIn(DORVEX_CPP_EXAMPLE, registry, "TCPIP::127.0.0.1::1::SOCKET");
    chmod(registry.c_str(), 0700);
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.output.rfind("CLSIDFromProgID: HRESULT 0x80040150: ", 0), 0u) << refused.output;
    EXPECT_EQ(refused.output.find(hint), std::string::npos) << refused.output;
}

TEST_F(Examples, ValueNamesOfDorvexHReachTheMeterAsTheirCommands)
{
    Register();
    dorvex::sim::Simulator sim;
    const ProgramRun run = RunOn(sim, DORVEX_VALUE_NAMES_PROGRAM);
    EXPECT_EQ(run.status, 0) << run.output;
    const std::vector<std::string> expected = {"IDC 10MA",   "VACDC 750V", "4WOHMS 10K",     "CAP 1UF", "FREQ 100KHZ",
                                               "SPEED FAST", "VAC ;",      "IDC ;",          "IDC ;",   "VDC ;",
                                               "IAC2 100MA", "DB 600",     "4WTEMP PT3196 F"};
    // The program may end before the meter has taken its last command off the line.
    std::vector<std::string> lines = sim.ReceivedLines();
    for (int wait = 0; wait < 200 && std::find(lines.begin(), lines.end(), expected.back()) == lines.end(); ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        lines = sim.ReceivedLines();
    }
    auto at = lines.begin();
    for (const std::string& command : expected) {
        at = std::find(at, lines.end(), command);
        ASSERT_NE(at, lines.end()) << "no \"" << command << "\" in order among " << ::testing::PrintToString(lines);
    }
}

// The formatted-I/O object is usable from the public headers alone: written, read and released, so the driver lets
// the session close.
TEST_F(Examples, TheDirectIoObjectQueriesTheMeterFromThePublicHeaders)
{
    Register();
    dorvex::sim::Simulator sim;
    const ProgramRun run = RunOn(sim, DORVEX_DIRECT_IO_CLIENT);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.rfind("Brevalon,7452P,", 0), 0u) << run.output;
    const std::vector<std::string> lines = sim.ReceivedLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "*IDN?"), lines.end()) << ::testing::PrintToString(lines);
}

} // namespace
