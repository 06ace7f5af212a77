// Another process creates the driver by its ProgID with nothing but the registry that the registration program
// wrote: comrt finds InprocServer32, loads the library, and the client calls members of two interfaces and reads the
// coclass's type information.

#include "ServerFixture.h"

#include <cstdio>
#include <fstream>
#include <memory>
#include <vector>

namespace {

struct PipeCloser {
    void operator()(FILE* pipe) const { pclose(pipe); }
};

// Runs a program and returns what it printed; `status` gets its wait status.
std::string RunProgram(const std::string& commandLine, int& status)
{
    std::unique_ptr<FILE, PipeCloser> pipe(popen((commandLine + " 2>&1").c_str(), "r"));
    EXPECT_TRUE(pipe);
    std::string output;
    char buffer[512];
    while (pipe && std::fgets(buffer, sizeof buffer, pipe.get()) != nullptr)
        output += buffer;
    status = pipe ? pclose(pipe.release()) : -1;
    return output;
}

using SecondProcess = ServerLibrary;

TEST_F(SecondProcess, CreatesTheDriverByProgIdThroughTheRegistryAlone)
{
    // Both programs inherit COMRT_REGISTRY_DIR, this test's registry.
    int status = -1;
    const std::string registered = RunProgram(std::string(REGSVR_PATH) + " register " + DORVEX_LIBRARY_PATH, status);
    ASSERT_EQ(status, 0) << registered;
    const std::string output = RunProgram(PROGID_CLIENT_PATH, status);
    EXPECT_EQ(status, 0) << output;
    EXPECT_EQ(output, "vendor=Brevalon\nsimulate=-1\nclass=Dorvex\n");
}

// A registration is one change of the registry: processes that create the class while the library is registered
// again and again always find it, old entries or new.
TEST_F(SecondProcess, CreationsNeverFailWhileTheLibraryIsRegisteredAgain)
{
    constexpr int kClients = 2;
    constexpr int kRegistrations = 200;
    ASSERT_EQ(registerServer(), S_OK);
    const std::string stop = registries.back() + "/stop";
    std::vector<std::unique_ptr<FILE, PipeCloser>> clients;
    for (int i = 0; i < kClients; ++i) {
        clients.emplace_back(popen((std::string(PROGID_CLIENT_PATH) + " --until " + stop + " 2>&1").c_str(), "r"));
        ASSERT_TRUE(clients.back());
    }
    // Made on every way out, before the clients are waited for.
    struct StopFile {
        std::string path;
        ~StopFile() { std::ofstream(path).put('x'); }
    } stopFile{stop};
    char line[256];
    for (auto& client : clients) {
        ASSERT_NE(std::fgets(line, sizeof line, client.get()), nullptr);
        EXPECT_STREQ(line, "started\n");
    }
    for (int i = 0; i < kRegistrations; ++i)
        ASSERT_EQ(registerServer(), S_OK) << i;
    std::ofstream(stop).put('x');
    for (auto& client : clients) {
        std::string output;
        while (std::fgets(line, sizeof line, client.get()) != nullptr)
            output += line;
        EXPECT_EQ(output, "created>0=1 failed=0 first=0x00000000\n");
        EXPECT_EQ(pclose(client.release()), 0);
    }
}

TEST_F(SecondProcess, FailsCleanlyWhenTheLibraryIsNotRegistered)
{
    int status = 0;
    EXPECT_EQ(RunProgram(PROGID_CLIENT_PATH, status), "failed=CLSIDFromProgID 0x800401F3\n"); // CO_E_CLASSSTRING
    EXPECT_NE(status, 0);
}

} // namespace
