// Message sessions over a serial line, played on a pseudo-terminal pair: the session opens the slave as
// ASRL<n>::INSTR through VISACOM_ASRL<n>, the test is the instrument on the master side.
#include "VisaComTestSupport.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>

namespace {

// A pseudo-terminal pair: the test holds the master side, the session opens the slave by its name.
struct PseudoTerminal {
    PseudoTerminal()
    {
        master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        char name[128];
        if (master >= 0 && ::grantpt(master) == 0 && ::unlockpt(master) == 0 &&
            ::ptsname_r(master, name, sizeof name) == 0)
            slave = name;
    }
    ~PseudoTerminal()
    {
        if (master >= 0)
            ::close(master);
    }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    int master = -1;
    std::string slave; // empty when the pair could not be made
};

class SerialSession : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(pty.slave.empty());
        ::setenv("VISACOM_ASRL7", pty.slave.c_str(), 1);
        ASSERT_EQ(S_OK, OpenResource("ASRL7::INSTR", message));
        message->put_Timeout(1000);
        message->put_TerminationCharacterEnabled(VARIANT_TRUE);
    }
    void TearDown() override
    {
        message.Release();
        ::unsetenv("VISACOM_ASRL7");
    }
    void Send(const std::string& bytes)
    {
        ASSERT_EQ(static_cast<long>(bytes.size()), ::write(pty.master, bytes.data(), bytes.size()));
    }
    std::string Receive()
    {
        std::string out;
        pollfd p{pty.master, POLLIN, 0};
        int waitMs = 500;
        while (::poll(&p, 1, waitMs) > 0) {
            char buf[256];
            long n = ::read(pty.master, buf, sizeof buf);
            if (n <= 0)
                break;
            out.append(buf, static_cast<size_t>(n));
            waitMs = 50;
        }
        return out;
    }

    PseudoTerminal pty;
    CComPtr<IMessage> message;
};

TEST_F(SerialSession, ReadsEndAtTheTermCharAndKeepTheRest)
{
    Send("+1.5E+00\n+2.5E+00\n");
    std::string text;
    EXPECT_EQ(VISA_S_TERM_CHAR, ReadText(message, 100, text));
    EXPECT_EQ("+1.5E+00\n", text);
    EXPECT_EQ(VISA_S_MAX_CNT, ReadText(message, 4, text));
    EXPECT_EQ("+2.5", text);
    EXPECT_EQ(VISA_S_TERM_CHAR, ReadText(message, 100, text));
    EXPECT_EQ("E+00\n", text);
}

TEST_F(SerialSession, LongReplyWrittenInManyPiecesArrivesInOrder)
{
    std::string reply;
    for (int i = 0; reply.size() < 6000; ++i)
        reply += std::to_string(i * 7) + ",";
    reply += "\n";
    std::thread instrument([&] {
        for (size_t at = 0; at < reply.size(); at += 512) {
            Send(reply.substr(at, 512));
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    std::string all, text;
    HRESULT hr = VISA_S_MAX_CNT;
    while (hr == VISA_S_MAX_CNT) {
        hr = ReadText(message, 4096, text);
        all += text;
    }
    instrument.join();
    EXPECT_EQ(VISA_S_TERM_CHAR, hr);
    EXPECT_EQ(reply, all);
}

TEST_F(SerialSession, WritesReachTheLineUnchanged)
{
    LONG written = 0;
    EXPECT_EQ(S_OK, message->WriteString(Bstr("MEAS:VOLT:DC?\r\n"), &written));
    EXPECT_EQ("MEAS:VOLT:DC?\r\n", Receive()); // raw mode: no CR/LF translation
}

TEST_F(SerialSession, TimeoutDropsPartialInputAndClearDropsStaleInput)
{
    message->put_Timeout(100);
    Send("12");
    std::string text;
    EXPECT_EQ(VISA_E_TMO, ReadText(message, 100, text));
    Send("3\n4\n");
    EXPECT_EQ(VISA_S_TERM_CHAR, ReadText(message, 100, text));
    EXPECT_EQ("3\n", text) << "the stand-in moves bytes: the rest of the cut reply is the next read's";
    EXPECT_EQ(VISA_S_TERM_CHAR, ReadText(message, 100, text));
    EXPECT_EQ("4\n", text);

    Send("stale\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(S_OK, message->Clear());
    Send("fresh\n");
    EXPECT_EQ(VISA_S_TERM_CHAR, ReadText(message, 100, text));
    EXPECT_EQ("fresh\n", text);
}

TEST_F(SerialSession, DescribesItselfAsASerialInstrument)
{
    CComBSTR text;
    message->get_ResourceName(&text);
    EXPECT_EQ("ASRL7::INSTR", Narrow(text));
    SHORT type = 0, number = 0;
    message->get_HardwareInterfaceType(&type);
    message->get_HardwareInterfaceNumber(&number);
    EXPECT_EQ(INTF_ASRL, type);
    EXPECT_EQ(7, number);
    CComVariant baud(static_cast<LONG>(115200));
    EXPECT_EQ(S_OK, message->SetAttribute(VISA_ATTR_ASRL_BAUD, baud));
    CComVariant odd(static_cast<LONG>(12345));
    EXPECT_EQ(VISA_E_NSUP_ATTR_STATE, message->SetAttribute(VISA_ATTR_ASRL_BAUD, odd));
}

// The device-path form that pyvisa-py users write: the slave side of the pair named in the resource itself.
TEST(SerialDevice, OpensTheDeviceNamedInTheResource)
{
    PseudoTerminal pty;
    ASSERT_FALSE(pty.slave.empty());
    const std::string resource = "ASRL" + pty.slave + "::INSTR";
    {
        CComPtr<IMessage> message;
        ASSERT_EQ(S_OK, OpenResource(resource, message)) << ThreadErrorDescription();
        message->put_Timeout(1000);
        message->put_TerminationCharacterEnabled(VARIANT_TRUE);
        CComBSTR text;
        message->get_ResourceName(&text);
        EXPECT_EQ(resource, Narrow(text));
        SHORT type = 0;
        message->get_HardwareInterfaceType(&type);
        EXPECT_EQ(INTF_ASRL, type);
        ASSERT_EQ(3, ::write(pty.master, "ok\n", 3));
        std::string reply;
        EXPECT_EQ(VISA_S_TERM_CHAR, ReadText(message, 100, reply));
        EXPECT_EQ("ok\n", reply);
    }
}

// Nothing but a terminal is opened for I/O, not even for a moment: a FIFO's reader never sees a writer come and go.
TEST(SerialDevice, OnlyTerminalsAreOpened)
{
    std::string folder = (std::filesystem::temp_directory_path() / "visacom-serial-XXXXXX").string();
    ASSERT_NE(::mkdtemp(folder.data()), nullptr);
    const std::string fifo = folder + "/fifo", file = folder + "/file";
    ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600));
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    { std::ofstream(file) << "data"; }
    const std::string noTerminal = " is not opened: it is a character device but not a terminal.",
                      noDevice = " is not opened: it is not a character device.";
    struct Case {
        std::string path;
        std::string description;
    };
    const Case cases[] = {
        {"/dev/null", "Serial device /dev/null for ASRL9::INSTR" + noTerminal},
        {"/tmp", "Serial device /tmp for ASRL9::INSTR" + noDevice},
        {fifo, "Serial device " + fifo + " for ASRL9::INSTR" + noDevice},
        {file, "Serial device " + file + " for ASRL9::INSTR" + noDevice},
        {"/nonexistent/tty", "Cannot open serial device /nonexistent/tty for ASRL9::INSTR: No such file or directory. "
                             "Set VISACOM_ASRL9 to the device"},
        {"relative/tty", "VISACOM_ASRL9 must hold an absolute device path."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ::setenv("VISACOM_ASRL9", c.path.c_str(), 1);
        CComPtr<IMessage> message;
        EXPECT_EQ(VISA_E_RSRC_NFOUND, OpenResource("ASRL9::INSTR", message));
        const std::string description = ThreadErrorDescription();
        EXPECT_EQ(0u, description.find(c.description)) << description;
    }
    ::unsetenv("VISACOM_ASRL9");
    pollfd p{reader, POLLIN, 0};
    EXPECT_EQ(0, ::poll(&p, 1, 0)) << "the FIFO was opened for writing (events " << p.revents << ")";
    ::close(reader);
    std::filesystem::remove_all(folder);
}

// A terminal this user may not open: the text names the group that may, and how to join it.
TEST(SerialDevice, PermissionDeniedNamesTheDevicesGroup)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root opens any device";
    PseudoTerminal pty;
    ASSERT_FALSE(pty.slave.empty());
    const char* name = pty.slave.c_str();
    struct stat st {};
    ASSERT_EQ(0, ::stat(name, &st));
    const group* owner = ::getgrgid(st.st_gid);
    const std::string group = owner ? owner->gr_name : std::to_string(st.st_gid);
    const std::string denied = "Cannot open serial device " + std::string(name) + " for ASRL9::INSTR: Permission denied. ";
    const struct {
        mode_t mode;
        std::string description;
    } cases[] = {
        // The owner's bits apply to the owner: the group's members may open it, the owner may not.
        {0060, denied + "The device belongs to the group '" + group + "', whose members may open it: add your user to "
                        "that group (sudo usermod -aG " + group + " $USER), then log out and in again."},
        {0000, denied + "Its mode (0000) lets not even its group '" + group + "' open it"},
    };
    ::setenv("VISACOM_ASRL9", name, 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        ASSERT_EQ(0, ::chmod(name, c.mode));
        CComPtr<IMessage> message;
        EXPECT_EQ(VISA_E_RSRC_NFOUND, OpenResource("ASRL9::INSTR", message));
        const std::string description = ThreadErrorDescription();
        EXPECT_EQ(0u, description.find(c.description)) << description;
        EXPECT_EQ(std::string::npos, description.find("VISACOM_ASRL")) << description;
    }
    ::unsetenv("VISACOM_ASRL9");
}

// The line's lock as a user who is not root meets it: root opens a line that another holds exclusively, so as root
// the probe runs in a child that has become `nobody` (65534), to whom the pair's slave is handed first.
constexpr uid_t kNobody = 65534;

bool LetNobodyOpen(const std::string& slave)
{
    if (::geteuid() != 0)
        return true;
    const int fd = ::open(slave.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool handed = ::fchown(fd, kNobody, kNobody) == 0 && ::fchmod(fd, 0600) == 0;
    ::close(fd);
    return handed;
}

// What the probe reports when a user who is not root runs it.
std::string AsUnprivilegedUser(const std::function<std::string()>& probe)
{
    if (::geteuid() != 0)
        return probe();
    int channel[2];
    if (::pipe2(channel, O_CLOEXEC) != 0)
        return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        const bool dropped = ::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0;
        const std::string report = dropped ? probe() : "could not become nobody";
        const bool sent = ::write(channel[1], report.data(), report.size()) == static_cast<ssize_t>(report.size());
        ::_exit(dropped && sent ? 0 : 1);
    }
    ::close(channel[1]);
    std::string report;
    char buffer[512];
    for (ssize_t n; child > 0 && (n = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        report.append(buffer, static_cast<size_t>(n));
    ::close(channel[0]);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "the unprivileged child failed: " + report;
    return report;
}

// "opened", or why a plain open of the device failed.
std::string PlainOpen(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::strerror(errno);
    ::close(fd);
    return "opened";
}

// "opened", or the status and text of a failed session open.
std::string SessionOpen(const std::string& resource)
{
    CComPtr<IMessage> message;
    const HRESULT hr = OpenResource(resource, message);
    if (hr == S_OK)
        return "opened";
    char status[16];
    std::snprintf(status, sizeof status, "%08X ", static_cast<unsigned>(hr));
    return status + ThreadErrorDescription();
}

// On a pseudo-terminal the lock outlives every descriptor: however the session ends, the line must be free again
// for a plain open and for a new session alike.
TEST(SerialLine, IsFreeAgainOnceTheSessionEnds)
{
    PseudoTerminal pty;
    ASSERT_FALSE(pty.slave.empty());
    ASSERT_TRUE(LetNobodyOpen(pty.slave));
    const std::string resource = "ASRL" + pty.slave + "::INSTR";
    const struct {
        const char* end;
        bool close;
    } ends[] = {{"Close", true}, {"the last release", false}};
    for (const auto& e : ends) {
        SCOPED_TRACE(e.end);
        CComPtr<IMessage> message;
        ASSERT_EQ(S_OK, OpenResource(resource, message)) << ThreadErrorDescription();
        if (e.close) {
            EXPECT_EQ(S_OK, message->Close());
        }
        message.Release();
        EXPECT_EQ("opened", AsUnprivilegedUser([&] { return PlainOpen(pty.slave); }));
        EXPECT_EQ("opened", AsUnprivilegedUser([&] { return SessionOpen(resource); }));
    }
}

// While a session holds the line nobody else opens it, and the refusal says why. A second session, which root may
// open regardless, must not take the first one's lock away when it closes.
TEST(SerialLine, IsHeldWhileTheSessionIsOpen)
{
    PseudoTerminal pty;
    ASSERT_FALSE(pty.slave.empty());
    ASSERT_TRUE(LetNobodyOpen(pty.slave));
    ::setenv("VISACOM_ASRL9", pty.slave.c_str(), 1);
    CComPtr<IMessage> holder;
    ASSERT_EQ(S_OK, OpenResource("ASRL9::INSTR", holder)) << ThreadErrorDescription();
    if (::geteuid() == 0) {
        CComPtr<IMessage> second;
        ASSERT_EQ(S_OK, OpenResource("ASRL9::INSTR", second)) << ThreadErrorDescription();
        EXPECT_EQ(S_OK, second->Close());
    }
    EXPECT_EQ(std::strerror(EBUSY), AsUnprivilegedUser([&] { return PlainOpen(pty.slave); }));
    const std::string refused = AsUnprivilegedUser([] { return SessionOpen("ASRL9::INSTR"); });
    EXPECT_EQ(0u, refused.find("8004000F Serial device " + pty.slave +
                               " for ASRL9::INSTR is busy: another program holds the line"))
        << refused;
    EXPECT_EQ(std::string::npos, refused.find("VISACOM_ASRL")) << "it is the right device: " << refused;
    ::unsetenv("VISACOM_ASRL9");
}

} // namespace
