// One table of meter behaviours, each met by the real session through both surfaces (the coclass through the COM
// runtime, and the C functions), over a loopback port and, where the line makes a difference, a pseudo-terminal. The
// meter tags its n-th READ? reply with n, so every reading shows which query it answers.
// What every row keeps: no call returns a value another command asked for; every call ends within its time-out and a
// little; a failure says what happened; the session comes back by itself within a few calls once the meter behaves;
// and traffic a meter may send (LF CR, blank lines, one reply per line) never fails.
#include "MeterReaders.h"
#include "TaggingMeter.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using std::chrono::milliseconds;
using Line = CTaggingMeter::Line;

// What a call may take beyond its time-out. ThreadSanitizer runs the driver's own work (dropping the reply given up)
// several times slower; that is the tool's cost, not a second time-out.
#ifdef __SANITIZE_THREAD__
constexpr milliseconds kSlack(400);
#else
constexpr milliseconds kSlack(100);
#endif

bool Holds(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

// The meter, the way of reading it, and the checks every row makes on each call.
class Bench {
public:
    Bench(Line line, const Way& way) : meter(line), reader(way.make()) {}
    ~Bench()
    {
        reader.reset();
        if (m_held >= 0)
            ::close(m_held);
    }
    Bench(const Bench&) = delete;
    Bench& operator=(const Bench&) = delete;

    // A call of the driver: it ends within `limit` and a little, and a failure leaves a text.
    template <class Call>
    bool Timed(LONG limit, const char* what, Call call)
    {
        const auto start = std::chrono::steady_clock::now();
        const bool ok = call();
        EXPECT_LT(Since(start), milliseconds(limit) + kSlack) << what << " ends within its time-out";
        if (!ok) {
            lastError = reader->Error();
            EXPECT_FALSE(lastError.empty()) << what << " says why it failed";
        }
        return ok;
    }
    // A reading; one that succeeds answers the last READ? sent, unless the row lets it be another's.
    bool Read(double& value, bool ownOnly = true)
    {
        value = -1;
        const bool ok = Timed(kTimeoutMs, "Read", [&] { return reader->Read(value); });
        if (ok && ownOnly) {
            EXPECT_EQ(value, meter.ReadingsAsked()) << "a reading is its own query's";
        }
        return ok;
    }
    bool Reset() { return Timed(kResetTimeoutMs, "Reset", [&] { return reader->Reset(); }); }
    bool ErrorQuery(long& code) { return Timed(kTimeoutMs, "ErrorQuery", [&] { return reader->ErrorQuery(code); }); }

    void ExpectOwnReadings(int count, const char* what)
    {
        for (int i = 0; i < count; ++i) {
            double value = -1;
            EXPECT_TRUE(Read(value)) << what << ": " << lastError;
        }
    }
    void ExpectReadFails(const char* what)
    {
        double value = -1;
        EXPECT_FALSE(Read(value)) << what << " returned " << value;
    }
    // Within `calls` readings one succeeds, and it is its own.
    void ExpectBackInStepWithin(int calls)
    {
        for (int i = 0; i < calls; ++i) {
            double value = -1;
            if (Read(value))
                return;
        }
        ADD_FAILURE() << "no reading within " << calls << " calls: " << lastError;
    }
    // What a meter may send, and every call works on it.
    void ExpectGoodTraffic()
    {
        ExpectOwnReadings(10, "good traffic");
        long code = -1;
        EXPECT_TRUE(ErrorQuery(code)) << lastError;
        EXPECT_EQ(code, 0);
        EXPECT_TRUE(Reset()) << lastError;
        ExpectOwnReadings(5, "after the reset");
    }
    // The pseudo-terminal held open, raw, so that what the meter sends before the driver opens it stays on the line.
    void HoldLine()
    {
        const std::string resource = meter.ResourceName();
        const std::string device = resource.substr(4, resource.size() - 4 - 7); // ASRL...::INSTR
        m_held = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        ASSERT_GE(m_held, 0) << device;
        termios raw{};
        ::tcgetattr(m_held, &raw);
        ::cfmakeraw(&raw);
        ::tcsetattr(m_held, TCSANOW, &raw);
    }

    CTaggingMeter meter;
    std::unique_ptr<Reader> reader;
    std::string lastError;

private:
    int m_held = -1;
};

// ---- the rows ----

void LateReply(Bench& b)
{
    b.ExpectOwnReadings(1, "before");
    for (int late = 1; late <= 3; ++late) {
        SCOPED_TRACE("time-outs late: " + std::to_string(late));
        b.meter.DelayReading(b.meter.ReadingsAsked() + 1, milliseconds(kTimeoutMs * late + kTimeoutMs / 2));
        b.ExpectReadFails("the late reading");
        // The calls after it fail while the meter is busy, and none of them takes another query's reply.
        b.ExpectBackInStepWithin(late + 3);
        b.ExpectOwnReadings(5, "after");
    }
}

void ReplyRepeated(Bench& b)
{
    b.ExpectOwnReadings(1, "before");
    // In the reply's own send: the call cannot know which is its own, so it returns neither.
    b.meter.RepeatReading(b.meter.ReadingsAsked() + 1, milliseconds(0));
    b.ExpectReadFails("the reading sent twice");
    EXPECT_TRUE(Holds(b.lastError, "followed by more input")) << b.lastError;
    b.ExpectOwnReadings(20, "after the repeat in the same send");

    // Again 50 ms later, while the program does something else.
    b.meter.RepeatReading(b.meter.ReadingsAsked() + 1, milliseconds(50));
    b.ExpectOwnReadings(1, "the reading sent again later");
    std::this_thread::sleep_for(milliseconds(150));
    b.ExpectOwnReadings(20, "after the late repeat");

    // The same while the program reads on at once: the second reply comes just before the next reading's own, which
    // no driver can tell from it. That one reading is the last one's (or fails); the session finds the own reply
    // behind it before the following query, and no reading after it stays behind. A loaded machine can hold the
    // meter's own reply back past the next query, as a slow meter would, so a round that stays behind is followed by
    // a pause and tried again.
    const auto roundStaysInStep = [&] {
        b.meter.RepeatReading(b.meter.ReadingsAsked() + 1, milliseconds(50));
        b.ExpectOwnReadings(1, "the reading sent again later, read on at once");
        const int repeated = b.meter.ReadingsAsked();
        double value = -1;
        if (b.Read(value, false)) {
            EXPECT_TRUE(value == repeated || value == b.meter.ReadingsAsked()) << value;
        }
        int behind = 0;
        int failed = 0;
        for (int i = 0; i < 22; ++i) {
            if (!b.Read(value, false))
                ++failed;
            else if (value != b.meter.ReadingsAsked())
                ++behind;
        }
        return behind == 0 && failed <= 2;
    };
    bool inStep = false;
    for (int round = 0; round < 3 && !inStep; ++round) {
        inStep = roundStaysInStep();
        if (!inStep) {
            std::this_thread::sleep_for(milliseconds(150));
            b.ExpectBackInStepWithin(2);
        }
    }
    EXPECT_TRUE(inStep) << "every round left readings one behind";
    b.ExpectOwnReadings(20, "after the late repeat read on at once");
}

// The marker's reply "1;1" sent twice, the second 1 ms later: it proves step once, and is never a reading.
void MarkerReplyRepeated(Bench& b)
{
    b.ExpectOwnReadings(2, "before"); // so that no reading of its own is 1
    b.meter.LoseReading(b.meter.ReadingsAsked() + 1);
    b.ExpectReadFails("the lost reading");
    b.meter.RepeatLine("*OPC?;*OPC?", milliseconds(1));
    for (int i = 0; i < 5; ++i) {
        double value = -1;
        if (b.Read(value)) {
            EXPECT_NE(value, 1.0);
        }
    }
    b.ExpectOwnReadings(20, "after the repeated marker");
}

void Silent(Bench& b)
{
    b.ExpectOwnReadings(1, "before");
    b.meter.SetDeaf(true);
    for (int i = 0; i < 3; ++i) {
        b.ExpectReadFails("a reading of a silent meter");
        EXPECT_TRUE(Holds(b.lastError, "Timeout") || Holds(b.lastError, "did not answer")) << b.lastError;
        // The first time-out is VISA's own (unmapped in C); the calls after it, which find no proof of step, the
        // driver's (DORVEX_ERROR_IO_TIMEOUT in C).
        const auto status = static_cast<unsigned long>(b.reader->Status()) & 0xFFFFFFFFul;
        if (i == 0) {
            EXPECT_TRUE(status == 0x80040015ul || status == 0x80000000ul) << std::hex << status;
        } else {
            EXPECT_TRUE(status == 0x80044215ul ||
                        status == (static_cast<unsigned long>(DORVEX_ERROR_IO_TIMEOUT) & 0xFFFFFFFFul))
                << std::hex << status;
        }
    }
    // The error query's own status, with the time-out as its cause.
    long code = -1;
    EXPECT_FALSE(b.ErrorQuery(code));
    const auto status = static_cast<unsigned long>(b.reader->Status()) & 0xFFFFFFFFul;
    EXPECT_TRUE(status == 0x80047059ul ||
                status == (static_cast<unsigned long>(IVI_ERROR_UNEXPECTED_RESPONSE) & 0xFFFFFFFFul))
        << std::hex << status;
    EXPECT_TRUE(Holds(b.lastError, "I/O timeout error")) << b.lastError;
    EXPECT_FALSE(b.Reset());
}

void StoppedForTenTimeOuts(Bench& b)
{
    b.ExpectOwnReadings(1, "before");
    b.meter.DelayReading(b.meter.ReadingsAsked() + 1, milliseconds(kTimeoutMs * 10));
    b.ExpectBackInStepWithin(20);
    b.ExpectOwnReadings(20, "after the stop");
}

// The statuses are the README's (Troubleshooting, "Lost connection or time-out"): the I/O error's, and the error
// query's own, whose text tells the cause.
void ClosedConnection(Bench& b)
{
    b.ExpectOwnReadings(1, "before");
    b.meter.CloseConnection();
    // The error query, too, says why it got no reply.
    const auto expectClosedAtOnce = [&](const char* what, unsigned long comStatus, unsigned long cStatus, auto call) {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(call()) << what;
        EXPECT_LT(Since(start), milliseconds(kTimeoutMs / 2)) << what << ": nothing is waited for";
        const std::string error = b.reader->Error();
        EXPECT_FALSE(error.empty()) << what;
        EXPECT_TRUE(Holds(error, "closed the connection")) << what << ": " << error;
        EXPECT_TRUE(Holds(error, "Close the session and Initialize it again")) << what << ": " << error;
        EXPECT_EQ(error.find("Dorvex:", 1), std::string::npos) << what << ": one heading: " << error;
        const auto status = static_cast<unsigned long>(b.reader->Status()) & 0xFFFFFFFFul;
        EXPECT_TRUE(status == comStatus || status == cStatus) << what << ": " << std::hex << status;
    };
    const auto c = [](long status) { return static_cast<unsigned long>(status) & 0xFFFFFFFFul; };
    for (int i = 0; i < 3; ++i) {
        double value = -1;
        expectClosedAtOnce("Read", 0x80044214ul, c(DORVEX_ERROR_IO_GENERAL), [&] { return b.reader->Read(value); });
    }
    expectClosedAtOnce("Reset", 0x80044214ul, c(DORVEX_ERROR_IO_GENERAL), [&] { return b.reader->Reset(); });
    long code = -1;
    expectClosedAtOnce("ErrorQuery", 0x80047059ul, c(IVI_ERROR_UNEXPECTED_RESPONSE),
                       [&] { return b.reader->ErrorQuery(code); });
}

void TricklingReply(Bench& b)
{
    b.meter.StreamReading(1, "+1", std::uint64_t{1} << 30, milliseconds(20));
    b.ExpectReadFails("a trickling reading");
    b.meter.StopStream();
    b.ExpectBackInStepWithin(3);
    b.ExpectOwnReadings(5, "after");
}

void EndlessReply(Bench& b)
{
    const long before = MaxResidentKb();
    b.meter.StreamReading(1, "+1.0", std::uint64_t{256} << 20);
    b.ExpectReadFails("an endless reading");
    b.meter.StopStream();
    // Half the stream: a reply kept whole would cost all of it, and a sanitizer's quarantine needs room.
    EXPECT_LT(MaxResidentKb() - before, 128 * 1024) << "kilobytes";
    b.ExpectBackInStepWithin(3);
    b.ExpectOwnReadings(5, "after");
}

// A line left over from an earlier program: on the serial line before the driver opens it, on a connection as soon as
// it is made. On a connection it races the driver's first query ("*IDN?"): when it comes after the drain, it is taken
// for that reply, which no driver can tell. The own reply behind it then fails Initialize with a text when it is
// already there, and otherwise the next query, which the session then proves step for.
void StaleLineAtOpen(Bench& b)
{
    if (b.meter.ResourceName().rfind("TCPIP", 0) == 0)
        b.ExpectBackInStepWithin(2);
    b.ExpectOwnReadings(5, "after a stale line at open");
}

void CutReplyWhoseRestNeverComes(Bench& b)
{
    b.ExpectOwnReadings(1, "before");
    b.meter.CutReading(b.meter.ReadingsAsked() + 1, CTaggingMeter::kNever);
    b.ExpectReadFails("the cut reading");
    // The meter went on with the next command, and its reply is the next call's own.
    b.ExpectOwnReadings(20, "after the cut reply");
}

void GoodTraffic(Bench& b)
{
    b.ExpectGoodTraffic();
}

void OneReplyPerLine(Bench& b)
{
    b.ExpectGoodTraffic();
    b.meter.DelayReading(b.meter.ReadingsAsked() + 1, milliseconds(kTimeoutMs * 3 / 2));
    b.ExpectReadFails("the late reading");
    b.ExpectOwnReadings(20, "after the late reply");
}

// Drops every line for six calls, then answers: the session comes back by itself, and a Reset as the first call
// after works.
void DeafForSixCalls(Bench& b)
{
    b.ExpectOwnReadings(1, "before");
    for (const bool resetFirst : {false, true}) {
        SCOPED_TRACE(resetFirst ? "reset first" : "readings first");
        b.meter.SetDeaf(true);
        for (int i = 0; i < 6; ++i)
            b.ExpectReadFails("a reading of a deaf meter");
        b.meter.SetDeaf(false);
        if (resetFirst)
            EXPECT_TRUE(b.Reset()) << b.lastError;
        else
            b.ExpectBackInStepWithin(3);
        b.ExpectOwnReadings(10, "once the meter answers");
    }
}

// The error query answered "1" after its time-out: the reset that follows waits for its own reply, not that one.
void LateOneBeforeReset(Bench& b)
{
    b.ExpectOwnReadings(2, "before");
    b.meter.AnswerWith("EER?", "1");
    b.meter.DelayLine("EER?", milliseconds(600));
    // The reset's own reply comes late too: a reset that took the error query's "1" would end before it.
    b.meter.DelayLine("*RST;*OPC?", milliseconds(300));
    long code = -1;
    EXPECT_FALSE(b.ErrorQuery(code));
    ASSERT_TRUE(b.Reset()) << b.lastError;
    const std::vector<std::string> log = b.meter.Log();
    ASSERT_GE(log.size(), 2U);
    EXPECT_EQ(log[log.size() - 2], "> *RST;*OPC?");
    EXPECT_EQ(log.back(), "< 1") << "the reset ended on its own reply";
    b.ExpectOwnReadings(10, "after the reset");
}

// A query written past the driver and never read: its reply is dropped, and the reading is the driver's own. The
// user's reply comes at once, or after the driver's query has gone out.
void DirectQueryLeftUnread(Bench& b)
{
    b.ExpectOwnReadings(1, "before");
    for (const int late : {0, 100}) {
        SCOPED_TRACE("the user's reply late by ms: " + std::to_string(late));
        b.meter.DelayReading(b.meter.ReadingsAsked() + 1, milliseconds(late));
        ASSERT_TRUE(b.reader->WriteDirect("READ?\n")) << b.reader->Error();
        b.ExpectOwnReadings(5, "after the direct query");
    }
}

void MoreAfterTheNumber(Bench& b)
{
    b.ExpectOwnReadings(1, "before");
    for (const char* reply : {"+1.23456U+03", "+1.25E+00garbage"}) {
        SCOPED_TRACE(reply);
        b.meter.ReplaceReading(b.meter.ReadingsAsked() + 1, reply);
        b.ExpectReadFails("a reading with more after its number");
        b.ExpectOwnReadings(3, "after");
    }
}

// One reply lost, then the marker's and the reading's replies each most of a time-out late: the call that proves step
// and reads ends within its one deadline, whatever it returns.
void ResyncWithinOneDeadline(Bench& b)
{
    b.ExpectOwnReadings(1, "before");
    b.meter.LoseReading(b.meter.ReadingsAsked() + 1);
    b.ExpectReadFails("the lost reading");
    b.meter.DelayLine("*OPC?;*OPC?", milliseconds(320));
    b.meter.DelayReading(b.meter.ReadingsAsked() + 1, milliseconds(320));
    double value = -1;
    b.Read(value);
    b.ExpectBackInStepWithin(3);
    b.ExpectOwnReadings(10, "after");
}

// ---- the table ----

enum Lines { Tcp = 1, Pty = 2, Both = Tcp | Pty };

struct Row {
    const char* name;
    Lines lines;
    void (*run)(Bench&);
    void (*setUp)(Bench&) = nullptr; // before the driver opens the session
    // Initialize may fail once, with this in its text; the next one works.
    const char* openMayFailWith = nullptr;
};

const Row kRows[] = {
    {"LateReply", Tcp, LateReply},
    {"ReplyRepeated", Tcp, ReplyRepeated},
    {"MarkerReplyRepeated", Tcp, MarkerReplyRepeated},
    {"Silent", Tcp, Silent},
    {"StoppedForTenTimeOuts", Tcp, StoppedForTenTimeOuts},
    {"ClosedConnection", Tcp, ClosedConnection},
    {"TricklingReply", Tcp, TricklingReply},
    {"EndlessReply", Tcp, EndlessReply},
    {"StaleLineAtOpen", Both, StaleLineAtOpen,
     [](Bench& b) {
         constexpr const char* kStale = "+9.000000E+00\r\n";
         if (b.meter.ResourceName().rfind("ASRL", 0) == 0) {
             b.HoldLine();
             b.meter.SendUnasked(kStale);
             std::this_thread::sleep_for(milliseconds(50));
         } else {
             b.meter.GreetWith(kStale);
         }
     },
     "followed by more input"},
    {"CutReplyWhoseRestNeverComes", Both, CutReplyWhoseRestNeverComes},
    {"RepliesEndingLfCr", Both, GoodTraffic, [](Bench& b) { b.meter.EndRepliesWith("\n\r"); }},
    {"BlankLineAfterEachReply", Both, GoodTraffic, [](Bench& b) { b.meter.EndRepliesWith("\r\n\r\n"); }},
    {"OneReplyPerLine", Both, OneReplyPerLine, [](Bench& b) { b.meter.AnswerOnePerLine(); }},
    {"DeafForSixCalls", Tcp, DeafForSixCalls},
    {"LateOneBeforeReset", Tcp, LateOneBeforeReset},
    {"DirectQueryLeftUnread", Tcp, DirectQueryLeftUnread},
    {"MoreAfterTheNumber", Tcp, MoreAfterTheNumber},
    {"ResyncWithinOneDeadline", Tcp, ResyncWithinOneDeadline},
};

struct Case {
    const Row* row;
    const Way* way;
    Line line;
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.row->name << " " << c.way->name << (c.line == Line::Serial ? " pty" : " tcp");
}

std::vector<Case> Cases()
{
    std::vector<Case> cases;
    for (const Row& row : kRows)
        for (const Way& way : kWays) {
            if ((row.lines & Tcp) != 0)
                cases.push_back({&row, &way, Line::Socket});
            if ((row.lines & Pty) != 0)
                cases.push_back({&row, &way, Line::Serial});
        }
    return cases;
}

class MeterTable : public ::testing::TestWithParam<Case> {
protected:
    DorvexClassRegistration<QuickDorvex> registration;
};

TEST_P(MeterTable, KeepsItsGuarantees)
{
    const Case& c = GetParam();
    Bench bench(c.line, *c.way);
    if (c.row->setUp != nullptr)
        c.row->setUp(bench);
    ASSERT_FALSE(HasFatalFailure());
    if (!bench.reader->Open(bench.meter.ResourceName())) {
        const std::string error = bench.reader->Error();
        ASSERT_TRUE(c.row->openMayFailWith != nullptr && Holds(error, c.row->openMayFailWith)) << error;
        bench.reader = c.way->make();
        ASSERT_TRUE(bench.reader->Open(bench.meter.ResourceName())) << bench.reader->Error();
    }
    bench.meter.ClearLog();
    c.row->run(bench);
}

INSTANTIATE_TEST_SUITE_P(Rows, MeterTable, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             const Case& c = info.param;
                             return std::string(c.row->name) + "_" + c.way->name +
                                    (c.line == Line::Serial ? "_Pty" : "_Tcp");
                         });

} // namespace
