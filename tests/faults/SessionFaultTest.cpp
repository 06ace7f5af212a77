// The instrument session against a meter that misbehaves: every fault ends in its error within
// the time-out, leaves no socket behind, and the next query works.
#include "FaultFixture.h"
#include "ScriptedPeer.h"
#include "TaggingMeter.h"

#include "sim/SimSignal.h"

#include <comlib/comlib.h>
#include <visacom/VisaComTypes.h>

#include <algorithm>
#include <functional>
#include <thread>

namespace {

// The time-out bounds a whole operation: a reply of megabytes needs one that its transfer fits in.
constexpr LONG kLargeReplyTimeoutMs = 60000;

class SessionFaults : public FaultFixture {
protected:
    void SetUp() override { ASSERT_EQ(S_OK, OpenOn(sim.ResourceName())); }

    // The next query must come back with a real reading.
    void ExpectReadingWorks()
    {
        double value = -99;
        EXPECT_EQ(S_OK, session.Queryf("READ?", "%lg", &value)) << ThreadErrorText();
        EXPECT_GT(value, -99);
    }
};

TEST_F(SessionFaults, SilenceEndsInTheTimeout)
{
    sim.SetSilent(true);
    double value = -99;
    const Stopwatch watch;
    EXPECT_EQ(VISA_E_TMO, session.Queryf("READ?", "%lg", &value));
    ExpectWithinTimeout(watch);
    EXPECT_EQ(-99, value);
    EXPECT_EQ(0, poller.polls); // a failed query does not poll

    sim.SetSilent(false);
    ExpectReadingWorks();
}

TEST_F(SessionFaults, ConnectionClosedInTheMiddleOfAReply)
{
    sim.CloseDuringNextReply(5); // "+1.23" of "+1.23456E+00\r\n"
    double value = -99;
    const Stopwatch watch;
    const HRESULT hr = session.Queryf("READ?", "%lg", &value);
    ExpectWithinTimeout(watch);
    // Half a reading is no reading.
    EXPECT_FAILED(hr);
    EXPECT_EQ(-99, value);
    // Every later call says what happened, at once: nothing will come on this connection.
    for (int i = 0; i < 3; ++i) {
        const Stopwatch again;
        EXPECT_EQ(RecordingErrorReporter::kStatus, session.Queryf("READ?", "%lg", &value));
        EXPECT_LT(again.Elapsed().count(), kFaultTimeoutMs / 2);
        EXPECT_EQ(MSG_IO_GENERAL, parts.reporter.Last().messageId);
        EXPECT_NE(parts.reporter.Last().text.find("closed the connection"), std::string::npos);
        EXPECT_NE(parts.reporter.Last().text.find("Initialize it again"), std::string::npos);
    }

    // The connection is gone: the session is opened again on the same resource.
    EXPECT_EQ(S_OK, session.Close());
    ASSERT_EQ(S_OK, OpenOn(sim.ResourceName()));
    ExpectReadingWorks();
}

TEST_F(SessionFaults, GarbageWhereANumberIsExpected)
{
    const struct {
        const char* reply;
        HRESULT expected;
    } cases[] = {{"GARBAGE", E_UNEXPECTED},      {"+", E_UNEXPECTED},
                 {"-.E", E_UNEXPECTED},          {"1E99999", E_UNEXPECTED},
                 {"\x01\x02\x7f", E_UNEXPECTED}, {"#H1F", E_UNEXPECTED}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.reply));
        sim.QueueReply(c.reply);
        double value = -99;
        const Stopwatch watch;
        EXPECT_EQ(c.expected, session.Queryf("READ?", "%lg", &value));
        ExpectWithinTimeout(watch);
        EXPECT_EQ(-99, value);
        // What is left of the bad reply is discarded by the next query.
        ExpectReadingWorks();
    }
}

TEST_F(SessionFaults, EmptyReplyIsAnUnexpectedResponse)
{
    sim.QueueReply("");
    double value = -99;
    EXPECT_EQ(E_UNEXPECTED, session.Queryf("READ?", "%lg", &value));
    EXPECT_EQ(-99, value);
    ExpectReadingWorks();
}

TEST_F(SessionFaults, ReplyOfSeveralMegabytes)
{
    const std::string list = dorvex::sim::ReadingList((4u << 20) + 1000);
    const auto elements = static_cast<LONG>(std::count(list.begin(), list.end(), ',') + 1);

    sim.QueueReply(list);
    SAFEARRAY* readings = nullptr;
    ASSERT_EQ(S_OK, session.QueryfWithTimeout("READ?", "%,$Slf", kLargeReplyTimeoutMs, &readings)) << ThreadErrorText();
    CComSafeArrayHolder held(readings);
    LONG upper = -1;
    ASSERT_EQ(S_OK, SafeArrayGetUBound(readings, 1, &upper));
    EXPECT_EQ(elements, upper + 1);

    sim.QueueReply(list);
    std::string text;
    ASSERT_EQ(S_OK, session.QueryString("READ?", text, kLargeReplyTimeoutMs));
    EXPECT_EQ(list.size(), text.size());
    EXPECT_TRUE(text == list);

    ExpectReadingWorks();
}

// The same at the size where the terminator comes in a read of its own (4096-byte reads).
TEST_F(SessionFaults, ReplyEndingAtAReadBoundary)
{
    sim.QueueReply(dorvex::sim::ReadingList(4u << 20));
    SAFEARRAY* readings = nullptr;
    EXPECT_EQ(S_OK, session.QueryfWithTimeout("READ?", "%,$Slf", kLargeReplyTimeoutMs, &readings)) << ThreadErrorText();
    CComSafeArrayHolder held(readings);
    ExpectReadingWorks();
}

// A peer that sends a reading and never its terminator: the read waits out the time-out, and
// after a device clear nothing of the cut reply is taken for the next one.
TEST(SessionFaultsScripted, ReplyWithoutTerminator)
{
    CScriptedPeer peer;
    peer.Answer("+1.23456E+00");
    peer.Answer("+2.5\r\n");
    FaultFixture::Parts parts;
    ASSERT_EQ(S_OK, parts.Open(peer.ResourceName()));

    double value = -99;
    const Stopwatch watch;
    EXPECT_EQ(VISA_E_TMO, parts.session.Queryf("READ?", "%lg", &value));
    ExpectWithinTimeout(watch);
    EXPECT_EQ(-99, value);

    EXPECT_EQ(S_OK, parts.session.Clear());
    EXPECT_EQ(S_OK, parts.session.Queryf("READ?", "%lg", &value)) << ThreadErrorText();
    EXPECT_EQ(2.5, value);
    EXPECT_EQ(S_OK, parts.session.Close());
}

// Whatever fault a session met, closing it gives back its socket.
// A query that timed out inside its reply ("+2.0" now, the rest after one and a half time-outs): no read of the
// session that follows, with nothing asked in between, hands out the rest as a reply of its own; the next query is
// back in step.
class SessionFaultsCutReply : public FaultFixture {
protected:
    CTaggingMeter meter;
};

TEST_F(SessionFaultsCutReply, NoReadHandsOutTheTailOfAReplyWhoseHeadWasDropped)
{
    struct Read {
        const char* name;
        std::function<HRESULT(CVisaComSession&, std::string&)> read;
    };
    const Read reads[] = {
        {"ReadStringNoPoll", [](CVisaComSession& s, std::string& got) { return s.ReadStringNoPoll(got, -2); }},
        {"ScanfWithTimeoutNoPoll",
         [](CVisaComSession& s, std::string& got) {
             double value = -1;
             const HRESULT hr = s.ScanfWithTimeoutNoPoll("%lg", -2, &value);
             got = std::to_string(value);
             return hr;
         }},
        {"ReadNumberNoPoll",
         [](CVisaComSession& s, std::string& got) {
             double value = -1;
             const HRESULT hr = s.ReadNumberNoPoll(&value, true, -2);
             got = std::to_string(value);
             return hr;
         }},
    };
    ASSERT_EQ(S_OK, OpenOn(meter.ResourceName()));
    for (const Read& r : reads) {
        SCOPED_TRACE(r.name);
        meter.CutReading(meter.ReadingsAsked() + 1, std::chrono::milliseconds(kFaultTimeoutMs * 3 / 2));
        std::string reply;
        EXPECT_FAILED(session.QueryStringNoPoll("READ?", reply, -2));
        std::this_thread::sleep_for(std::chrono::milliseconds(kFaultTimeoutMs));
        std::string got;
        EXPECT_FAILED(r.read(session, got)) << "the tail of the cut reply was read: " << got;
        double value = -1;
        ASSERT_EQ(S_OK, session.Queryf("READ?\n", "%lg", &value)) << ThreadErrorText();
        EXPECT_EQ(value, meter.ReadingsAsked());
    }
}

TEST(SessionFaultsResources, NoSocketIsLeft)
{
    const int before = OpenDescriptors();
    {
        dorvex::sim::Simulator sim;
        sim.Start();
        FaultFixture::Parts parts;
        ASSERT_EQ(S_OK, parts.Open(sim.ResourceName()));
        sim.SetSilent(true);
        double value = 0;
        EXPECT_FAILED(parts.session.Queryf("READ?", "%lg", &value));
        sim.SetSilent(false);
        sim.QueueReply("GARBAGE");
        EXPECT_FAILED(parts.session.Queryf("READ?", "%lg", &value));
        sim.CloseDuringNextReply();
        parts.session.Queryf("READ?", "%lg", &value);
        EXPECT_EQ(S_OK, parts.session.Close());
    }
    EXPECT_EQ(before, OpenDescriptors());
}

} // namespace
