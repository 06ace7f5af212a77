// comrt-regsvr as a user runs it: which export it calls for each command line, what it prints, and its exit codes.

#include <comrt/registry.h>

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

struct PipeCloser {
    void operator()(FILE* pipe) const { pclose(pipe); }
};

struct ToolRun {
    int exitCode = -1;
    std::string output; // stdout and stderr
};

class Regsvr : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "comrt-regsvr-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        setenv("COMRT_REGISTRY_DIR", dir.c_str(), 1);
        unsetenv("REGSVR_PROBE_RESULT");
    }
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }

    static ToolRun Tool(const std::string& arguments)
    {
        ToolRun run;
        std::unique_ptr<FILE, PipeCloser> pipe(
            popen((std::string(REGSVR_PATH) + " " + arguments + " 2>&1").c_str(), "r"));
        EXPECT_TRUE(pipe);
        if (!pipe)
            return run;
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe.get()) != nullptr)
            run.output += buffer;
        const int status = pclose(pipe.release());
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return run;
    }

    static std::string LastCall()
    {
        std::string call;
        return ComRtRegGetString(HKEY_CURRENT_USER, "Software\\RegsvrProbe", "call", call) == ERROR_SUCCESS ? call
                                                                                                            : "(none)";
    }

    std::string dir;
};

TEST_F(Regsvr, EachCommandCallsItsExport)
{
    const std::string probe = PROBE_SERVER_PATH;
    const struct {
        std::string arguments;
        std::string call;
        std::string printed;
    } cases[] = {
        {"register " + probe, "DllRegisterServer", "registered " + probe + " in the registry folder " + dir + "\n"},
        {"unregister " + probe, "DllUnregisterServer",
         "unregistered " + probe + " in the registry folder " + dir + "\n"},
        {"--user register " + probe, "DllInstall 1 user",
         "registered " + probe + " for the current user in the registry folder " + dir + "\n"},
        {"unregister " + probe + " --user", "DllInstall 0 user",
         "unregistered " + probe + " for the current user in the registry folder " + dir + "\n"},
    };
    for (const auto& c : cases) {
        const ToolRun run = Tool(c.arguments);
        EXPECT_EQ(run.exitCode, 0) << c.arguments << "\n" << run.output;
        EXPECT_EQ(run.output, c.printed) << c.arguments;
        EXPECT_EQ(LastCall(), c.call) << c.arguments;
    }
}

TEST_F(Regsvr, FailuresHaveTheirOwnExitCodesAndMessages)
{
    // A failed call says what it most likely met, and in which registry folder.
    const struct {
        const char* result;
        const char* command;
        std::string printed;
    } failures[] = {
        {"8002801C", "unregister",
         "comrt-regsvr: DllUnregisterServer of " PROBE_SERVER_PATH " failed: 0x8002801C: the registry holds no "
         "registration of the library to remove; it is not registered in " + dir + " (already unregistered?)\n"},
        {"800703F4", "register",
         "comrt-regsvr: DllRegisterServer of " PROBE_SERVER_PATH " failed: 0x800703F4: the registry folder " + dir +
             " could not be read or written; make it a folder you may write, or set COMRT_REGISTRY_DIR to one\n"},
        {"8002801C", "register",
         "comrt-regsvr: DllRegisterServer of " PROBE_SERVER_PATH " failed: 0x8002801C: the registry folder " + dir +
             " could not be read or written; make it a folder you may write, or set COMRT_REGISTRY_DIR to one\n"},
        {"80004005", "register",
         "comrt-regsvr: DllRegisterServer of " PROBE_SERVER_PATH " failed: 0x80004005: the library refused; the "
         "registry folder was " + dir + "\n"},
    };
    ToolRun run;
    for (const auto& failure : failures) {
        setenv("REGSVR_PROBE_RESULT", failure.result, 1);
        run = Tool(std::string(failure.command) + " " + PROBE_SERVER_PATH);
        EXPECT_EQ(run.exitCode, 1) << failure.result;
        EXPECT_EQ(run.output, failure.printed);
    }

    run = Tool("register /nonexistent/libnothing.so");
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_NE(run.output.find("cannot load /nonexistent/libnothing.so"), std::string::npos) << run.output;

    // A library that loads but registers nothing of its own.
    run = Tool(std::string("register ") + NO_EXPORTS_PATH);
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_NE(run.output.find("has no DllRegisterServer"), std::string::npos) << run.output;
    EXPECT_EQ(LastCall(), "DllRegisterServer"); // only the probe's failed calls above reached a library
}

TEST_F(Regsvr, WrongArgumentsPrintTheUsage)
{
    for (const char* arguments : {"", "register", "install x.so", "register a.so b.so"}) {
        const ToolRun run = Tool(arguments);
        EXPECT_EQ(run.exitCode, 2) << arguments;
        EXPECT_NE(run.output.find("usage: comrt-regsvr"), std::string::npos) << arguments;
    }
    EXPECT_EQ(LastCall(), "(none)");
}

} // namespace
