// Another process creates the driver by its ProgID with nothing but the registry that DllRegisterServer wrote:
// comrt finds InprocServer32, loads the library, and the client calls members of two interfaces and reads the
// coclass's type information.

#include "ServerFixture.h"

#include <cstdio>
#include <memory>

namespace {

struct PipeCloser {
    void operator()(FILE* pipe) const { pclose(pipe); }
};

// Runs the client and returns what it printed; `status` gets its wait status.
std::string RunClient(int& status)
{
    std::unique_ptr<FILE, PipeCloser> pipe(popen(PROGID_CLIENT_PATH " 2>&1", "r"));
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
    ASSERT_EQ(registerServer(), S_OK);

    // The client inherits COMRT_REGISTRY_DIR, the registry just written.
    int status = -1;
    const std::string output = RunClient(status);
    EXPECT_EQ(status, 0) << output;
    EXPECT_EQ(output, "vendor=Brevalon\nsimulate=-1\nclass=Dorvex\n");
}

TEST_F(SecondProcess, FailsCleanlyWhenTheLibraryIsNotRegistered)
{
    int status = 0;
    EXPECT_EQ(RunClient(status), "failed=CLSIDFromProgID 0x800401F3\n"); // CO_E_CLASSSTRING
    EXPECT_NE(status, 0);
}

} // namespace
