// The dorvex_sim program: options, the port on the first line of stdout, and a clean stop on SIGTERM.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "sim/SimClient.h"

extern char** environ;

namespace dorvex::sim {
namespace {

class SimProgram {
public:
    explicit SimProgram(std::vector<std::string> args)
    {
        args.insert(args.begin(), DORVEX_SIM_EXE);
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        int out[2];
        if (::pipe(out) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        stdout_ = ::fdopen(out[0], "r");
    }
    ~SimProgram()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            Wait();
        }
        if (stdout_)
            std::fclose(stdout_);
    }

    std::string FirstLine()
    {
        char line[64] = {};
        if (!stdout_ || !std::fgets(line, sizeof line, stdout_))
            return {};
        std::string text(line);
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        return text;
    }

    void Signal(int signal) { ::kill(pid_, signal); }

    int Wait()
    {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return status;
    }

private:
    pid_t pid_ = -1;
    std::FILE* stdout_ = nullptr;
};

TEST(SimProgram, PrintsItsPortServesTheConfiguredIdentityAndStopsOnSigterm)
{
    SimProgram program({"--port", "0", "--model", "7452", "--serial=S9", "--firmware", "4.5", "--seed", "3", "--reply",
                        "read?=OVLOAD", "--reply=READ2?=x=1"});
    const std::string port = program.FirstLine();
    ASSERT_FALSE(port.empty());
    testing::SimClient client(static_cast<std::uint16_t>(std::stoi(port)));
    EXPECT_EQ(client.Query("*IDN?"), "Brevalon,7452,S9,4.5");
    EXPECT_EQ(client.Query("READ?"), "OVLOAD");
    EXPECT_EQ(client.Query("READ2?;*ESR?"), "x=1;0");
    program.Signal(SIGTERM);
    const int status = program.Wait();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(SimProgram, RefusesBadOptions)
{
    const std::vector<std::vector<std::string>> cases{
        {"--port", "70000"},  {"--seed", "-1"},    {"--model", "74,52"},
        {"--serial", ""},     {"--colour", "red"}, {"--port"},
        {"--reply", "READ?"}, {"--reply", "=1"},   {"--reply", "READ?=1\r\n2"}};
    for (const auto& args : cases) {
        SimProgram program(args);
        const int status = program.Wait();
        ASSERT_TRUE(WIFEXITED(status)) << args[0];
        EXPECT_EQ(WEXITSTATUS(status), 2) << args[0];
    }
}

} // namespace
} // namespace dorvex::sim
