// comrt-regsvr as a user runs it: which export it calls for each command line, what it prints, its exit codes, and
// where the registry keeps a machine-wide registration and a user's own.

#include <comrt/registry.h>

#include "platform/comrt_services/runpath_layout.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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

    // comrt-regsvr with `arguments`, run after `environment` (a command such as "env -u X").
    static ToolRun Tool(const std::string& arguments, const std::string& environment = "")
    {
        return Run(environment + " " + REGSVR_PATH + " " + arguments);
    }
    static ToolRun Run(const std::string& command)
    {
        ToolRun run;
        std::unique_ptr<FILE, PipeCloser> pipe(popen((command + " 2>&1").c_str(), "r"));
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

    static std::string LastCall(HKEY hive = HKEY_LOCAL_MACHINE)
    {
        std::string call;
        return ComRtRegGetString(hive, "Software\\RegsvrProbe", "call", call) == ERROR_SUCCESS ? call : "(none)";
    }

    std::string dir;
};

TEST_F(Regsvr, EachCommandCallsItsExport)
{
    const std::string probe = PROBE_SERVER_PATH;
    const struct {
        std::string arguments;
        HKEY hive;
        std::string call;
        std::string printed;
    } cases[] = {
        {"register " + probe, HKEY_LOCAL_MACHINE, "DllRegisterServer",
         "registered " + probe + " in the registry folder " + dir + "\n"},
        {"unregister " + probe, HKEY_LOCAL_MACHINE, "DllUnregisterServer",
         "unregistered " + probe + " in the registry folder " + dir + "\n"},
        {"--user register " + probe, HKEY_CURRENT_USER, "DllInstall 1 user",
         "registered " + probe + " for the current user in the registry folder " + dir + "\n"},
        {"unregister " + probe + " --user", HKEY_CURRENT_USER, "DllInstall 0 user",
         "unregistered " + probe + " for the current user in the registry folder " + dir + "\n"},
    };
    for (const auto& c : cases) {
        const ToolRun run = Tool(c.arguments);
        EXPECT_EQ(run.exitCode, 0) << c.arguments << "\n" << run.output;
        EXPECT_EQ(run.output, c.printed) << c.arguments;
        EXPECT_EQ(LastCall(c.hive), c.call) << c.arguments;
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
         "comrt-regsvr: DllUnregisterServer of " PROBE_SERVER_PATH " failed: TYPE_E_REGISTRYACCESS (0x8002801C): "
         "the registry holds no registration of the library to remove; it is not registered in " + dir + " (already unregistered?)\n"},
        {"800703F4", "register",
         "comrt-regsvr: DllRegisterServer of " PROBE_SERVER_PATH " failed: 0x800703F4: the registry folder " + dir +
             " could not be read or written; make it a folder you may write, or set COMRT_REGISTRY_DIR to one\n"},
        {"8002801C", "register",
         "comrt-regsvr: DllRegisterServer of " PROBE_SERVER_PATH " failed: TYPE_E_REGISTRYACCESS (0x8002801C): "
         "the registry folder " + dir +
             " could not be read or written; make it a folder you may write, or set COMRT_REGISTRY_DIR to one\n"},
        {"80004005", "register",
         "comrt-regsvr: DllRegisterServer of " PROBE_SERVER_PATH " failed: E_FAIL (0x80004005): the library refused; the "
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
    // A library that another user could replace is not even loaded; a relative path names a file below the current
    // folder only.
    const std::string shared = dir + "/shared", own = dir + "/own";
    std::filesystem::create_directories(shared);
    std::filesystem::create_directories(own);
    std::filesystem::copy_file(PROBE_SERVER_PATH, shared + "/libprobe.so");
    std::filesystem::copy_file(PROBE_SERVER_PATH, own + "/libprobe.so");
    ::chmod(shared.c_str(), 0777);
    run = Tool("register " + shared + "/libprobe.so");
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_EQ(run.output, "comrt-regsvr: cannot load " + shared + "/libprobe.so: the folder '" + shared +
                              "' may be written by its group or by others (mode 0777), so another user could replace "
                              "or change the file: make it and every folder above it belong to root or to this user "
                              "and writable by its owner alone (chown, chmod go-w)\n");
    run = Run("cd " + dir + " && " + REGSVR_PATH + " register libprobe.so");
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_EQ(run.output, "comrt-regsvr: cannot load " + dir + "/libprobe.so: No such file or directory\n");
    EXPECT_EQ(LastCall(), "DllRegisterServer"); // only the probe's failed calls above reached a library
    unsetenv("REGSVR_PROBE_RESULT");
    run = Run("cd " + own + " && " + REGSVR_PATH + " unregister libprobe.so");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(LastCall(), "DllUnregisterServer");

    // A damaged hive: the registry's own account of it, not a guess that blames the library.
    const std::string hive = dir + "/HKEY_LOCAL_MACHINE.hive";
    std::ofstream(hive) << "comrt-registry-hive 1\nnot a record\n";
    run = Tool(std::string("register ") + PROBE_SERVER_PATH);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.output, "comrt-regsvr: DllRegisterServer of " PROBE_SERVER_PATH " failed: 0x800703F1: The registry "
                          "file '" + hive + "' is damaged (it is no well-formed hive file): every call that needs this "
                          "hive fails until it is replaced. The registry never overwrites it: move it aside and "
                          "register the drivers again.\n");
    std::filesystem::remove(hive);
}

// What the library loads through its run path is checked before it is loaded: a folder there that others may write
// stops the registration, named; the same layout with its folders as made registers.
TEST_F(Regsvr, ALibraryThatWouldLoadWhatOthersCouldChangeIsNotRegistered)
{
    for (const bool absolute : {false, true}) {
        SCOPED_TRACE(absolute ? "build tree" : "installed");
        const RunPathLayout layout = LayRunPath(dir + (absolute ? "/b" : "/i"), absolute, RUNPATH_SERVER_PATH,
                                                RUNPATH_DEP_PATH, RUNPATH_LEAF_PATH);
        ASSERT_FALSE(layout.server.empty());
        ::chmod(layout.deps.c_str(), 0777);
        ToolRun run = Tool("register " + layout.server);
        EXPECT_EQ(run.exitCode, 3);
        EXPECT_EQ(run.output, "comrt-regsvr: cannot load " + layout.server + ": the library '" + layout.server +
                                  "' loads libraries from '" + layout.deps + "' (its run path), and the folder '" +
                                  layout.deps +
                                  "' may be written by its group or by others (mode 0777), so another user could "
                                  "replace or change the file: make it and every folder above it belong to root or to "
                                  "this user and writable by its owner alone (chown, chmod go-w)\n");
        ::chmod(layout.deps.c_str(), 0755);
        run = Tool("register " + layout.server);
        EXPECT_EQ(run.exitCode, 0) << run.output;
    }
}

// The first line names the argument that was wrong; the usage follows.
TEST_F(Regsvr, WrongArgumentsAreNamedBeforeTheUsage)
{
    const struct {
        const char* arguments;
        const char* named;
    } cases[] = {
        {"", "no command: give register or unregister, and the library"},
        {"register", "no library: give the library to register after 'register'"},
        {"install x.so", "unknown command 'install': give register or unregister"},
        {"install", "unknown command 'install': give register or unregister"},
        {"register a.so b.so", "one library at a time: 'b.so' is one argument too many"},
        {"--usr register x.so", "unknown option '--usr'"},
    };
    for (const auto& c : cases) {
        const ToolRun run = Tool(c.arguments);
        EXPECT_EQ(run.exitCode, 2) << c.arguments;
        EXPECT_EQ(run.output.rfind(std::string("comrt-regsvr: ") + c.named + "\nusage: comrt-regsvr", 0), 0u)
            << c.arguments << ":\n" << run.output;
    }
    EXPECT_EQ(LastCall(HKEY_LOCAL_MACHINE), "(none)");
    EXPECT_EQ(LastCall(HKEY_CURRENT_USER), "(none)");
}

TEST_F(Regsvr, HelpNamesTheFoldersAndVersionTheProjectsVersion)
{
    ToolRun run = Tool("--version");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, "comrt-regsvr " PROJECT_VERSION "\n");
    run = Tool("--help");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output.rfind("usage: comrt-regsvr", 0), 0u) << run.output;
    EXPECT_NE(run.output.find("machine-wide entries (HKEY_LOCAL_MACHINE), for every user: " +
                              ComRtDefaultRegistryDirectory(HKEY_LOCAL_MACHINE) + "\n"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("COMRT_REGISTRY_DIR, when set, names one folder for both (set now: " + dir + ").\n"),
              std::string::npos)
        << run.output;
    // The exit codes the other tests pin, as the usage states them.
    EXPECT_NE(run.output.find("Exit status:\n  0  done\n  1  the library's registration function failed (the message "
                              "says why)\n  2  wrong arguments\n  3  the library, or its registration function, could "
                              "not be loaded\n"),
              std::string::npos)
        << run.output;
}

// Without COMRT_REGISTRY_DIR, an install's library keeps the machine's hive in the folder below its prefix, whoever
// runs it: one home's machine-wide registration serves every other, and each home's own registration stays its own.
// The "install" here is a copy of libcomrt placed as the install places it, which the programs load first.
TEST_F(Regsvr, AMachineWideRegistrationServesEveryHome)
{
    if (std::string(MACHINE_REGISTRY_DIR).front() == '/')
        GTEST_SKIP() << "the build configures the absolute machine folder " MACHINE_REGISTRY_DIR;
    const std::string prefix = std::filesystem::canonical(dir).string() + "/prefix";
    const std::string libdir = prefix + "/" COMRT_LIBDIR;
    std::filesystem::create_directories(libdir);
    std::filesystem::copy_file(COMRT_FILE, libdir + "/" COMRT_SONAME);
    const std::string machine = prefix + "/" MACHINE_REGISTRY_DIR;
    const std::string probe = PROBE_SERVER_PATH;
    // A home of its own, with or without XDG_DATA_HOME; the umask that leaves group write bits, which the registry's
    // folders and hives are made without all the same.
    const auto as = [&](const std::string& home, const std::string& xdg) {
        return "umask 002 && env -u COMRT_REGISTRY_DIR -u XDG_DATA_HOME LD_LIBRARY_PATH='" + libdir + "' HOME='" +
               prefix + "/" + home + "'" + (xdg.empty() ? "" : " XDG_DATA_HOME='" + prefix + "/" + xdg + "'");
    };
    const std::string first = as("home1", ""), second = as("home2", "xdg2");

    ToolRun run = Tool("--help", first);
    EXPECT_NE(run.output.find("(HKEY_LOCAL_MACHINE), for every user: " + machine + "\n"), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("(HKEY_CURRENT_USER):        " + prefix + "/home1/.local/share/comrt-registry\n"),
              std::string::npos)
        << run.output;

    run = Tool("register " + probe, first);
    EXPECT_EQ(run.output, "registered " + probe + " in the registry folder " + machine + "\n");
    EXPECT_EQ(Run(second + " " READER_PATH).output, "machine: DllRegisterServer\nuser: error 2\n");

    run = Tool("--user register " + probe, second);
    EXPECT_EQ(run.output,
              "registered " + probe + " for the current user in the registry folder " + prefix + "/xdg2/comrt-registry\n");
    EXPECT_EQ(Run(second + " " READER_PATH).output, "machine: DllRegisterServer\nuser: DllInstall 1 user\n");
    EXPECT_EQ(Run(first + " " READER_PATH).output, "machine: DllRegisterServer\nuser: error 2\n");

    // Every user reads the machine's folder and hive; a user's own folder is for that user alone.
    const auto mode = [](const std::string& path) {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0u;
    };
    EXPECT_EQ(mode(machine), 0755u);
    EXPECT_EQ(mode(std::filesystem::path(machine).parent_path().string()), 0755u); // made by the registration too
    EXPECT_EQ(mode(machine + "/HKEY_LOCAL_MACHINE.hive"), 0644u);
    EXPECT_EQ(mode(prefix + "/xdg2/comrt-registry"), 0700u);
    EXPECT_EQ(mode(prefix + "/home1/.local/share/comrt-registry"), 0u); // the first home registered nothing its own
}

} // namespace
