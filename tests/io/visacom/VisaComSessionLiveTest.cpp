// The session over the real VISA-COM stand-in: an exchange with the simulated meter, and the resource given back
// after a failed open.
#include "VisaComSessionFixture.h"

#include "sim/Simulator.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <stdlib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

TEST(VisaComSessionLive, IdentityQueryWithTheSimulator)
{
    dorvex::sim::Simulator sim;
    sim.Start();
    FakePoller poller;
    RecordingErrorReporter reporter;
    NoEnumFormatter formatter;
    // The session is declared last, so it is destroyed first, while the poller, reporter and
    // formatter handed to Initialize are still alive.
    CVisaComSession session;
    ASSERT_EQ(S_OK, session.Initialize(sim.ResourceName(), &poller, &reporter, &formatter)) << ThreadErrorDescription();

    BYTE term = 0;
    bool termEnabled = false;
    ASSERT_EQ(S_OK, session.GetTerminationCharacter(&term));
    ASSERT_EQ(S_OK, session.GetTerminationCharacterEnabled(&termEnabled));
    EXPECT_EQ('\n', term);
    EXPECT_TRUE(termEnabled);

    ASSERT_EQ(S_OK, session.WriteString(std::string("*IDN?"), true, 2000));
    std::string reply;
    ASSERT_EQ(S_OK, session.ReadString(reply, 2000));
    // A result of 0 means the reply starts with this text. The field after the third comma is left
    // open.
    EXPECT_EQ(0u, reply.find("Brevalon,7452P,SN000001,")) << reply;
    // The total covers everything since Initialize, so one more poll in the open, the getters, the
    // write or the read changes it.
    EXPECT_EQ(2, poller.polls);
    EXPECT_TRUE(reporter.reports.empty());
    EXPECT_EQ(S_OK, session.Close());
}

TEST(VisaComSessionLive, QueryOverASerialLine)
{
    // The test plays the instrument on the master end of a pseudo-terminal and the session opens
    // the other end by name. grantpt and unlockpt have to succeed before that other end can be
    // opened.
    int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master, 0);
    ASSERT_EQ(0, ::grantpt(master));
    ASSERT_EQ(0, ::unlockpt(master));
    char name[128];
    ASSERT_EQ(0, ::ptsname_r(master, name, sizeof name));
    ::setenv("VISACOM_ASRL4", name, 1);

    FakePoller poller;
    RecordingErrorReporter reporter;
    NoEnumFormatter formatter;
    CVisaComSession session;
    ASSERT_EQ(S_OK, session.Initialize("ASRL4::INSTR", &poller, &reporter, &formatter)) << ThreadErrorDescription();
    ASSERT_EQ(S_OK, session.WriteString(std::string("MEAS:VOLT:DC?"), true, 2000));
    char sent[64] = {};
    pollfd p{master, POLLIN, 0};
    // Waiting at most two seconds here keeps the blocking read below from hanging the test when
    // nothing was sent.
    ASSERT_EQ(1, ::poll(&p, 1, 2000));
    EXPECT_EQ("MEAS:VOLT:DC?\n", std::string(sent, static_cast<size_t>(::read(master, sent, sizeof sent))));
    // The terminal buffers these six bytes, so the answer can be written before ReadNumber is
    // called and one thread is enough.
    ASSERT_EQ(6, ::write(master, "+1.25\n", 6));
    double value = 0;
    EXPECT_EQ(S_OK, session.ReadNumber(&value, true, 2000));
    EXPECT_DOUBLE_EQ(1.25, value);
    session.Close();
    ::close(master);
    ::unsetenv("VISACOM_ASRL4");
}

TEST(VisaComSessionLive, AFailedOpenFreesASingleClientSocket)
{
    int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port stays zero, so bind picks a free one. getsockname reads it back into the same
    // structure for the resource string.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(0, ::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a));
    ::listen(listener, 1);
    socklen_t len = sizeof a;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
    const std::string resource = "TCPIP0::127.0.0.1::" + std::to_string(ntohs(a.sin_port)) + "::SOCKET";

    FakePoller poller;
    RecordingErrorReporter reporter;
    NoEnumFormatter formatter;
    CVisaComSession session;
    {
        // The open itself succeeds; a later step fails.
        ScopedClassRegistration missing(CLSID_FormattedIO488, ScopedClassRegistration::Failing());
        EXPECT_EQ(REGDB_E_CLASSNOTREG, session.Initialize(resource, &poller, &reporter, &formatter));
    }
    // The connection was completed in the listen queue during Initialize, so it can be accepted
    // even though the session has given up its end.
    int first = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    ASSERT_GE(first, 0);
    pollfd p{first, POLLIN, 0};
    // A closed peer also makes the socket readable, and recv then returns 0 instead of waiting for
    // data.
    ASSERT_EQ(1, ::poll(&p, 1, 2000));
    char c;
    EXPECT_EQ(0, ::recv(first, &c, 1, 0)); // the session's connection is already closed
    ::close(first);

    // The same session object is used again, so the failed attempt must leave nothing behind that
    // blocks a new open.
    ASSERT_EQ(S_OK, session.Initialize(resource, &poller, &reporter, &formatter)); // and the retry works
    int second = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    EXPECT_GE(second, 0);
    session.Close();
    ::close(second);
    ::close(listener);
}

} // namespace
