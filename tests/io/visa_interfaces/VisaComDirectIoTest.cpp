// Direct I/O: whole-message reads straight from IMessage (over TCP to the simulated meter, and scripted), the
// writes that add nothing, and the pointer getters.
#include "VisaComSessionFixture.h"

#include "io/format/IIoBuffer.h"

#include <chrono>
#include <functional>
#include "sim/Simulator.h"

namespace {

std::string BytesOf(SAFEARRAY* psa)
{
    return std::string(static_cast<const char*>(psa->pvData), psa->rgsabound[0].cElements);
}

// ---- over TCP ----

class VisaComDirectIoLive : public ::testing::Test {
protected:
    void SetUp() override
    {
        sim.Start();
        ASSERT_EQ(S_OK, session.Initialize(sim.ResourceName(), &poller, &reporter, &formatter))
            << ThreadErrorDescription();
    }
    void TearDown() override { session.Close(); }
    IVisaComDirectIo& Direct() { return *session.get_DirectIo(); }
    HRESULT Ask(const char* command)
    {
        CComBSTR text(command);
        return Direct().WriteStringDirect(static_cast<BSTR>(text));
    }

    dorvex::sim::Simulator sim;
    FakePoller poller;
    RecordingErrorReporter reporter;
    NoEnumFormatter formatter;
    CVisaComSession session;
};

TEST_F(VisaComDirectIoLive, ReadBytesReturnsWholeRepliesAroundTheReadSize)
{
    // The meter ends each reply with "\r\n": these replies are 12, 4096, 4097 and 10002 bytes long, then longer and
    // shorter than the one before, past the first reservation and the read-ahead piece.
    for (size_t length : {10u, 4094u, 4095u, 10000u, 300000u, 10u, 700000u, 5000u}) {
        SCOPED_TRACE(length);
        std::string reply(length, 'x');
        for (size_t i = 0; i < length; i += 97) {
            reply[i] = static_cast<char>('A' + i % 26); // so that order matters
        }
        sim.SetCannedReply("DATA?", reply);
        ASSERT_EQ(S_OK, Ask("DATA?\n"));
        CComSafeArrayHolder data;
        ASSERT_EQ(S_OK, Direct().ReadWholeBytesDirect(&data));
        ASSERT_NE(nullptr, data.Get());
        EXPECT_EQ(reply + "\r\n", BytesOf(data));
    }
    EXPECT_EQ(0, poller.polls);
    EXPECT_TRUE(reporter.reports.empty());
}

TEST_F(VisaComDirectIoLive, ReadStringReturnsAWholeLongReply)
{
    // Longer and shorter than the reply before.
    for (size_t length : {9000u, 300000u, 20u, 9000u}) {
        SCOPED_TRACE(length);
        std::string reply(length, '7');
        reply[length / 2] = 'M';
        sim.SetCannedReply("DATA?", reply);
        ASSERT_EQ(S_OK, Ask("DATA?\n"));
        CComBSTR text;
        ASSERT_EQ(S_OK, Direct().ReadWholeStringDirect(&text));
        EXPECT_EQ(reply + "\r\n", NarrowFromBstr(text));
    }
}

TEST_F(VisaComDirectIoLive, StringObjectFormsGoThroughTheBufferAndPoll)
{
    ASSERT_EQ(S_OK, Direct().WriteBufferedPolled(std::string("*IDN?")));
    std::string reply;
    ASSERT_EQ(S_OK, Direct().ReadBufferedPolled(reply));
    EXPECT_EQ(0u, reply.find("Brevalon,7452P,")) << reply;
    EXPECT_EQ(std::string::npos, reply.find('\n')); // the read terminator is the buffer's to hide
    EXPECT_EQ(2, poller.polls);
}

// ---- scripted ----

class VisaComDirectIo : public VisaComRegisterSessionFixture {
protected:
    IVisaComDirectIo& Direct() { return *session.get_DirectIo(); }
};

TEST_F(VisaComDirectIo, ReadsMapTheLastStatusAndKeepReadingAtTheCount)
{
    struct Case {
        HRESULT last;
        HRESULT expected;
    };
    for (const Case c : {Case{S_OK, S_OK}, Case{VISA_S_TERM_CHAR, S_OK}}) {
        visa->readCounts.clear();
        visa->replies = {{"ab", VISA_S_MAX_CNT}, {"cd", VISA_S_MAX_CNT}, {"e\n", c.last}};
        CComSafeArrayHolder data;
        EXPECT_EQ(c.expected, Direct().ReadWholeBytesDirect(&data));
        EXPECT_EQ("abcde\n", BytesOf(data));
        EXPECT_EQ(3u, visa->readCounts.size());
    }
    visa->replies = {{"ab", VISA_S_MAX_CNT}, {"e\n", VISA_S_TERM_CHAR}};
    CComBSTR text;
    EXPECT_EQ(S_OK, Direct().ReadWholeStringDirect(&text));
    EXPECT_EQ("abe\n", NarrowFromBstr(text));
}

TEST_F(VisaComDirectIo, AFailedChunkDropsWhatWasCollected)
{
    // The time-out keeps VISA's status and says what was dropped.
    const auto timedOut = [&] {
        const auto report = reporter.Last();
        return report.messageId == 0 && report.status == VISA_E_TMO &&
               report.text.find("what had arrived of it was dropped") != std::string::npos;
    };
    visa->replies = {{"ab", VISA_S_MAX_CNT}}; // then the read times out
    SAFEARRAY* data = reinterpret_cast<SAFEARRAY*>(0x1);
    EXPECT_TRUE(FAILED(Direct().ReadWholeBytesDirect(&data)));
    EXPECT_EQ(nullptr, data);
    EXPECT_TRUE(timedOut());
    // Out of step with nothing of the program's owed: the next read fails at once and takes nothing, since what
    // would come may be the rest of the reply given up.
    visa->replies = {{"cd\n", VISA_S_TERM_CHAR}};
    BSTR text = reinterpret_cast<BSTR>(0x1);
    EXPECT_TRUE(FAILED(Direct().ReadWholeStringDirect(&text)));
    EXPECT_EQ(nullptr, text);
    EXPECT_NE(std::string::npos, reporter.Last().text.find("nothing was read")) << reporter.Last().text;
    EXPECT_EQ(1u, visa->replies.size());
}

// The time-out's text says what happens to the reply, however much of it had arrived (a chunk that times out drops
// its own bytes, so no count would be right).
TEST_F(VisaComDirectIo, ATimeOutTellsWhatIsDropped)
{
    const std::vector<std::pair<std::string, HRESULT>> cases[] = {{}, {{"a", VISA_S_MAX_CNT}}, {{"abc", VISA_S_MAX_CNT}}};
    for (const auto& replies : cases) {
        session.Close();
        ASSERT_EQ(S_OK, Open());
        visa->replies.clear();
        for (const auto& [bytes, status] : replies)
            visa->replies.push_back({bytes, status});
        SAFEARRAY* data = nullptr;
        EXPECT_TRUE(FAILED(Direct().ReadWholeBytesDirect(&data)));
        const auto report = reporter.Last();
        EXPECT_EQ(VISA_E_TMO, report.status);
        EXPECT_TRUE(report.text.ends_with(" ms; what had arrived of it was dropped, and the session proves it is in "
                                          "step with the instrument before its next query."))
            << report.text;
    }
}

// A reply still coming when the operation's deadline passes: the chunk that came at its edge is the last one read,
// and the read ends with VISA's own time-out status, as when the channel itself times out.
TEST_F(VisaComDirectIo, AReplyStillComingAtTheDeadlineEndsWithVisasTimeOut)
{
    using std::chrono::milliseconds;
    const std::pair<const char*, std::function<HRESULT()>> reads[] = {
        {"ReadBytes", [&] { CComSafeArrayHolder data; return Direct().ReadWholeBytesDirect(&data); }},
        {"ReadString", [&] { CComBSTR text; return Direct().ReadWholeStringDirect(&text); }},
        {"a part of a block", [&] {
             BYTE part[64];
             LONG read = 0;
             return session.ReadPart(part, sizeof part, &read);
         }},
    };
    for (const auto& [name, read] : reads) {
        SCOPED_TRACE(name);
        session.Close();
        ASSERT_EQ(S_OK, Open());
        ASSERT_EQ(S_OK, session.SetTimeout(40));
        // A block whose message ended inside its data: every read reads on to its stated length.
        visa->replies = {{"#16ab", S_OK, milliseconds(80)}, {"cdef\n", S_OK}};
        visa->calls.clear();
        EXPECT_EQ(VISA_E_TMO, read());
        EXPECT_NE(std::string::npos, reporter.Last().text.find("time-out of 40 ms")) << reporter.Last().text;
        EXPECT_EQ(1u, visa->replies.size()) << "nothing is read once the deadline has passed";
        EXPECT_FALSE(visa->Called("put_Timeout")) << "each transfer is handed what is left of the time-out";
    }
}

TEST_F(VisaComDirectIo, AnEmptyChunkAtTheCountEndsTheLoop)
{
    visa->replies = {{"ab", VISA_S_MAX_CNT}, {"", VISA_S_MAX_CNT}, {"never read", S_OK}};
    CComSafeArrayHolder data;
    EXPECT_EQ(IO_S_MORE_DATA, Direct().ReadWholeBytesDirect(&data));
    EXPECT_EQ("ab", BytesOf(data));
    EXPECT_EQ(1u, visa->replies.size());
}

TEST_F(VisaComDirectIo, AnEmptyStringReplyIsANullString)
{
    visa->replies = {{"", S_OK}};
    BSTR text = reinterpret_cast<BSTR>(0x1);
    EXPECT_EQ(S_OK, Direct().ReadWholeStringDirect(&text));
    EXPECT_EQ(nullptr, text);
}

TEST_F(VisaComDirectIo, WritesAddNothing)
{
    CComBSTR idn("*IDN?");
    EXPECT_EQ(S_OK, Direct().WriteStringDirect(static_cast<BSTR>(idn)));
    EXPECT_EQ(S_OK, Direct().WriteBufferedPolled(std::string("*IDN?")));
    // The direct write goes out as given. The session's own write then ends that line first, so that nothing joins
    // it, and, its reply still owed, proves step before its own query.
    EXPECT_EQ((std::vector<std::string>{"*IDN?", "\n", "*OPC?;*OPC?\n", "*IDN?\n"}), visa->writes);
    EXPECT_EQ(1, poller.polls);
    EXPECT_EQ(RecordingErrorReporter::kStatus, Direct().WriteStringDirect(static_cast<BSTR>(nullptr)));
    EXPECT_EQ("Dorvex: Null pointer passed for method 'WriteString', parameter 'bstrData'.", reporter.Last().text);
}

TEST_F(VisaComDirectIo, WriteBytesSendsEveryElementOfAByteVector)
{
    SAFEARRAYBOUND bound{3, 5}; // lower bound 5
    CComSafeArrayHolder data(SafeArrayCreate(VT_UI1, 1, &bound));
    std::memcpy(data->pvData, "A\0B", 3);
    LONGLONG sent = 0;
    SAFEARRAY* psa = data;
    EXPECT_EQ(S_OK, Direct().WriteBytesDirect(&psa, &sent));
    EXPECT_EQ(3, sent);
    ASSERT_EQ(1u, visa->writes.size());
    EXPECT_EQ(std::string("A\0B", 3), visa->writes[0]);

    SAFEARRAYBOUND square[2] = {{2, 0}, {2, 0}};
    CComSafeArrayHolder matrix(SafeArrayCreate(VT_UI1, 2, square));
    CComSafeArrayHolder longs(SafeArrayCreateVector(VT_I4, 0, 2));
    for (SAFEARRAY* wrong : {matrix.Get(), longs.Get()}) {
        sent = -1;
        EXPECT_EQ(RecordingErrorReporter::kStatus, Direct().WriteBytesDirect(&wrong, &sent));
        EXPECT_EQ(MSG_INVALID_VALUE, reporter.Last().messageId);
        EXPECT_EQ(-1, sent);
    }
    SAFEARRAY* none = nullptr;
    EXPECT_EQ(RecordingErrorReporter::kStatus, Direct().WriteBytesDirect(&none, &sent));
    EXPECT_EQ("Dorvex: Null pointer passed for method 'WriteBytes', parameter 'ppsaData'.", reporter.Last().text);
    EXPECT_EQ(RecordingErrorReporter::kStatus, Direct().WriteBytesDirect(&psa, nullptr));
    EXPECT_EQ("Dorvex: Null pointer passed for method 'WriteBytes', parameter 'pcbActual'.", reporter.Last().text);
    EXPECT_EQ(1u, visa->writes.size());
}

TEST_F(VisaComDirectIo, PointersAreHandedOutWithAReferenceThatOutlivesClose)
{
    CComPtr<IFormattedIO488> formatted;
    CComPtr<IRegister> registers;
    CComPtr<IMessage> message;
    ASSERT_EQ(S_OK, Direct().GetIFormattedIO488Pointer(&formatted));
    ASSERT_EQ(S_OK, Direct().GetIRegisterPointer(&registers));
    ASSERT_EQ(S_OK, Direct().GetIMessagePointer(&message));
    EXPECT_TRUE(formatted);
    EXPECT_TRUE(registers);
    session.Close();
    CComPtr<IMessage> bound;
    EXPECT_EQ(S_OK, formatted->get_IO(&bound));
    EXPECT_EQ(message.p, bound.p);

    CComPtr<IVisaSession> closed;
    EXPECT_EQ(S_OK, Direct().GetIVisaSessionPointer(&closed));
    EXPECT_FALSE(closed);
    EXPECT_TRUE(FAILED(Direct().GetIEventManagerPointer(nullptr)));
}

} // namespace
