// Message sessions over a serial line, played on a pseudo-terminal pair: the session opens the slave as
// ASRL<n>::INSTR through VISACOM_ASRL<n>, the test is the instrument on the master side.
#include "VisaComTestSupport.h"

#include <termios.h>

namespace {

class SerialSession : public ::testing::Test {
protected:
    void SetUp() override
    {
        master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        ASSERT_GE(master, 0);
        ASSERT_EQ(0, ::grantpt(master));
        ASSERT_EQ(0, ::unlockpt(master));
        char name[128];
        ASSERT_EQ(0, ::ptsname_r(master, name, sizeof name));
        ::setenv("VISACOM_ASRL7", name, 1);
        ASSERT_EQ(S_OK, OpenResource("ASRL7::INSTR", message));
        message->put_Timeout(1000);
        message->put_TerminationCharacterEnabled(VARIANT_TRUE);
    }
    void TearDown() override
    {
        message.Release();
        if (master >= 0)
            ::close(master);
        ::unsetenv("VISACOM_ASRL7");
    }
    void Send(const std::string& bytes)
    {
        ASSERT_EQ(static_cast<long>(bytes.size()), ::write(master, bytes.data(), bytes.size()));
    }
    std::string Receive()
    {
        std::string out;
        pollfd p{master, POLLIN, 0};
        int waitMs = 500;
        while (::poll(&p, 1, waitMs) > 0) {
            char buf[256];
            long n = ::read(master, buf, sizeof buf);
            if (n <= 0)
                break;
            out.append(buf, static_cast<size_t>(n));
            waitMs = 50;
        }
        return out;
    }

    int master = -1;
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
    EXPECT_EQ("4\n", text) << "the rest of the cut reply is dropped";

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
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master, 0);
    ASSERT_EQ(0, ::grantpt(master));
    ASSERT_EQ(0, ::unlockpt(master));
    char name[128];
    ASSERT_EQ(0, ::ptsname_r(master, name, sizeof name));
    const std::string resource = std::string("ASRL") + name + "::INSTR";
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
        ASSERT_EQ(3, ::write(master, "ok\n", 3));
        std::string reply;
        EXPECT_EQ(VISA_S_TERM_CHAR, ReadText(message, 100, reply));
        EXPECT_EQ("ok\n", reply);
    }
    ::close(master);
}

TEST(SerialDevice, OnlyTerminalsAreOpened)
{
    struct Case {
        const char* path;
        const char* descriptionPart;
    };
    const Case cases[] = {
        {"/dev/null", "not a serial terminal"},
        {"/tmp", "Cannot open"},
        {"/nonexistent/tty", "Cannot open"},
        {"relative/tty", "absolute"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ::setenv("VISACOM_ASRL9", c.path, 1);
        CComPtr<IMessage> message;
        EXPECT_EQ(VISA_E_RSRC_NFOUND, OpenResource("ASRL9::INSTR", message));
        EXPECT_NE(std::string::npos, ThreadErrorDescription().find(c.descriptionPart));
    }
    ::unsetenv("VISACOM_ASRL9");
}

} // namespace
