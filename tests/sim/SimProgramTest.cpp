// The dorvex_sim program: options, where it listens on the first line of stdout, the log of what it receives, a
// failed bind that names the port, and a clean stop on SIGTERM.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "sim/SimClient.h"
#include "sim/Simulator.h"

extern char** environ;

namespace dorvex::sim {
namespace {

// Runs the program as a child process with stdout and stderr on one pipe, and kills it at the end
// of the scope if the test has not waited for it. A pid_ above 0 means a child still to be reaped.
class SimProgram {
public:
    // Takes args by value because it puts the program's path in front and argv points into these
    // strings, which must live until posix_spawn returns. When the pipe or the spawn fails, pid_
    // is -1 and NextLine gives empty text rather than hang.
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
        // Both streams go into the same pipe, so NextLine finds a message whichever of the two it
        // was written to.
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
        // The write end is closed in the parent too: with it open, a read after the child's exit
        // would wait for ever instead of meeting the end of the file.
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        stdout_ = ::fdopen(out[0], "r");
    }
    ~SimProgram()
    {
        // A test that stops early on a failed ASSERT leaves the child running. SIGKILL cannot be
        // ignored, so the Wait that follows does not hang on a program that will not stop.
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            Wait();
        }
        if (stdout_)
            std::fclose(stdout_);
    }

    // The next line of stdout and stderr, without its line feed.
    std::string NextLine()
    {
        // Blocks until a line or the end of the output comes. One call takes at most 255 bytes,
        // line feed included; the rest of a longer line is left for the next call.
        char line[256] = {};
        if (!stdout_ || !std::fgets(line, sizeof line, stdout_))
            return {};
        std::string text(line);
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        return text;
    }

    // Call it before Wait: afterwards pid_ is -1, which kill takes to mean every process it may
    // signal.
    void Signal(int signal) { ::kill(pid_, signal); }

    // Blocks until the child ends and returns the raw wait status, to be taken apart with
    // WIFEXITED and WEXITSTATUS. Call it once per program, since waitpid with -1 would wait for
    // any child.
    int Wait()
    {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        // Once reaped, the pid may be given to another process, so the destructor must not signal
        // it.
        pid_ = -1;
        return status;
    }

private:
    pid_t pid_ = -1;
    std::FILE* stdout_ = nullptr;
};

// The port of the first line, "dorvex_sim: <model> listening on 127.0.0.1 port <n>, resource <resource>", checked
// against the resource that ends it; 0 when the line is not of that form.
std::uint16_t ListeningPort(const std::string& line, const std::string& model)
{
    const std::string head = "dorvex_sim: " + model + " listening on 127.0.0.1 port ";
    if (line.rfind(head, 0) != 0)
        return 0;
    // The port is the text up to the first comma. Without a comma the count is too large and
    // substr takes the rest of the line, so the tail compared next is empty and the result is 0.
    const std::string port = line.substr(head.size(), line.find(',') - head.size());
    if (line.substr(head.size() + port.size()) != ", resource TCPIP::127.0.0.1::" + port + "::SOCKET")
        return 0;
    return static_cast<std::uint16_t>(std::stoi(port));
}

TEST(SimProgram, SaysWhereItListensServesTheConfiguredIdentityAndStopsOnSigterm)
{
    // Port 0 lets the system pick a free port, which the first line then tells. In
    // --reply=READ2?=x=1 the command ends at the second '=', which leaves x=1 as the reply. The
    // lower-case read? must also answer READ?.
    SimProgram program({"--port", "0", "--model", "7452", "--serial=S9", "--firmware", "4.5", "--seed", "3", "--reply",
                        "read?=OVLOAD", "--reply=READ2?=x=1"});
    const std::string line = program.NextLine();
    const std::uint16_t port = ListeningPort(line, "7452");
    ASSERT_NE(port, 0) << line;
    testing::SimClient client(port);
    EXPECT_EQ(client.Query("*IDN?"), "Brevalon,7452,S9,4.5");
    EXPECT_EQ(client.Query("READ?"), "OVLOAD");
    EXPECT_EQ(client.Query("READ2?;*ESR?"), "x=1;0");
    program.Signal(SIGTERM);
    const int status = program.Wait();
    // WIFEXITED is false for a process that a signal killed, so this holds only when the program
    // handles SIGTERM and exits by itself.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(SimProgram, LogsWhatItReceivesAndWhatItAnswersOnRequest)
{
    SimProgram program({"--log", "--model=7452P"});
    const std::string line = program.NextLine();
    const std::uint16_t port = ListeningPort(line, "7452P");
    ASSERT_NE(port, 0) << line;
    testing::SimClient client(port);
    EXPECT_EQ(client.Query("*IDN?"), "Brevalon,7452P,SN000001,1.00");
    client.Send("VDC 10V\x01\n");
    EXPECT_EQ(program.NextLine(), "received: *IDN?");
    EXPECT_EQ(program.NextLine(), "replied:  Brevalon,7452P,SN000001,1.00");
    EXPECT_EQ(program.NextLine(), "received: VDC 10V\\x01");
}

TEST(SimProgram, APortInUseIsNamedInTheFailure)
{
    Simulator holder;
    holder.Start();
    const std::string port = std::to_string(holder.Port());
    SimProgram program({"--port", port});
    const std::string line = program.NextLine();
    EXPECT_NE(line.find("127.0.0.1 port " + port), std::string::npos) << line;
    EXPECT_NE(line.find("in use"), std::string::npos) << line;
    const int status = program.Wait();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
}

TEST(SimProgram, AnswersVersionAndHelpAndExits)
{
    const struct {
        const char* option;
        std::string firstLine;
    } cases[] = {
        {"--version", "dorvex_sim " DORVEX_VERSION},
        {"--help", "usage: dorvex_sim [--port N] [--model TEXT] [--seed N] [--serial TEXT] [--firmware TEXT]"},
    };
    for (const auto& c : cases) {
        SimProgram program({c.option});
        EXPECT_EQ(program.NextLine(), c.firstLine) << c.option;
        const int status = program.Wait();
        ASSERT_TRUE(WIFEXITED(status)) << c.option;
        EXPECT_EQ(WEXITSTATUS(status), 0) << c.option;
    }
}

// Each bad option exits with 2 and a first line that says what is wrong; a misspelt option is named as unknown even
// where it stands last.
TEST(SimProgram, RefusesBadOptions)
{
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"--port", "70000"}, "invalid port"},
        {{"--seed", "-1"}, "invalid seed"},
        {{"--model", "74,52"}, "--model must be non-empty, without commas or control characters"},
        {{"--serial", ""}, "--serial must be non-empty, without commas or control characters"},
        {{"--colour", "red"}, "unknown option --colour"},
        {{"--verison"}, "unknown option --verison"},
        {{"--log", "--verison=1"}, "unknown option --verison"},
        {{"--log=yes"}, "--log takes no value"},
        {{"--port"}, "--port needs a value"},
        {{"--reply", "READ?"}, "--reply needs COMMAND=TEXT, without control characters"},
        {{"--reply", "=1"}, "--reply needs COMMAND=TEXT, without control characters"},
        {{"--reply", "READ?=1\r\n2"}, "--reply needs COMMAND=TEXT, without control characters"}};
    for (const auto& c : cases) {
        SimProgram program(c.args);
        EXPECT_EQ(program.NextLine(), "dorvex_sim: " + c.message) << c.args[0];
        const int status = program.Wait();
        ASSERT_TRUE(WIFEXITED(status)) << c.args[0];
        EXPECT_EQ(WEXITSTATUS(status), 2) << c.args[0];
    }
}

// The program serves 16 clients at once and tells the 17th so, in its log too.
TEST(SimProgram, RefusesTheSeventeenthClientWithTheLimit)
{
    SimProgram program({"--log"});
    const std::uint16_t port = ListeningPort(program.NextLine(), "7452P");
    ASSERT_NE(port, 0);
    std::vector<std::unique_ptr<testing::SimClient>> served;
    for (int i = 0; i < 16; ++i) {
        served.push_back(std::make_unique<testing::SimClient>(port));
        // Waiting for each answer makes sure that this client is being served before the next one
        // connects, and fixes the order of the log lines read below.
        ASSERT_EQ(served.back()->Query("*OPC?"), "1") << "client " << i + 1;
    }
    testing::SimClient refused(port);
    ASSERT_TRUE(refused.Send("*IDN?\n"));
    EXPECT_EQ(refused.ReadToEnd(), std::string(kRefusalPrefix) + " 16 clients at once\r\n");
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(program.NextLine(), "received: *OPC?");
        EXPECT_EQ(program.NextLine(), "replied:  1");
    }
    EXPECT_EQ(program.NextLine(), "refused:  a connection past 16 clients at once");
}

} // namespace
} // namespace dorvex::sim
