// One table of meter behaviours, each met by the real session through both surfaces (the coclass through the COM
// runtime, and the C functions), over a loopback port and, where the line makes a difference, a pseudo-terminal (as
// fast as it goes, or paced at 9600 baud). The meter tags its n-th READ? reply with n, so every reading shows which
// query it answers.
// What every row keeps: no call returns a value another command asked for; every call ends within the sum of its
// operations' time-outs and a little; a failure says what happened; the session comes back by itself within a few
// calls once the meter behaves, up to the bound of unanswered proofs; and traffic a meter may send (LF CR, blank lines)
// never fails.
#include "MeterReaders.h"
#include "TaggingMeter.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using std::chrono::milliseconds;
using Line = CTaggingMeter::Line;

// What a call may take beyond its time-outs, for each operation: the sanitizers run the driver's own work (dropping the
// reply given up) several times slower.
#ifdef __SANITIZE_THREAD__
constexpr milliseconds kSlack(400);
#elif defined(__SANITIZE_ADDRESS__)
constexpr milliseconds kSlack(250);
#else
constexpr milliseconds kSlack(100);
#endif

// What a call may take beyond the sum of its operations' time-outs: the slack above, or, when that is less, nine
// tenths of the session's time-out. A machine whose cores the other tests keep busy wakes the waiting thread and runs
// the work around the waits late, by a part of a second; the margin grows with the time-out and stays below one more
// of it, so a call that waits any of its time-outs twice still fails.
milliseconds Margin(LONG timeoutMs, int operations)
{
    return std::max(kSlack * (operations + 1), milliseconds(timeoutMs * 9 / 10));
}

bool Holds(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

bool StartsWith(const std::string& text, const std::string& start)
{
    return text.rfind(start, 0) == 0;
}

// A time-out for the rows that make forty calls of a silent meter, so that they stay short.
constexpr LONG kBriskTimeoutMs = 200;
// The time-out of the rows whose meter answers every proof late, or stalls on a slow line.
constexpr LONG kLateProofTimeoutMs = 150;
// The most bytes a proof line may take: a meter's input buffer is small.
constexpr std::size_t kLongestProofLine = 256;

// The driver class with the row's time-out, registered for as long as the result lives.
template <LONG... Timeouts>
std::shared_ptr<void> RegisterDriverClass(LONG timeoutMs)
{
    std::shared_ptr<void> registration;
    ((timeoutMs == Timeouts ? void(registration = std::make_shared<DorvexClassRegistration<TimedDorvex<Timeouts>>>())
                            : void()),
     ...);
    return registration;
}

// What a session does once it has given up on proofs the meter never answered.
constexpr const char* kStartAgain = "close the session and Initialize it again";
constexpr const char* kOnePerLine = "one reply per line";
// The start of the meter's identity.
constexpr const char* kIdentity = "BREVALON,";
// The status poll's text for an error the meter's status register holds.
constexpr const char* kInstrumentError = "Instrument error detected";

// How the bench opens the session.
struct Opening {
    const char* options = kNoPoll;
    bool reset = false;
    LONG timeoutMs = kTimeoutMs; // the session's time-out after Initialize
};

// The meter, the way of reading it, and the checks every row makes on each call.
class Bench {
public:
    Bench(Line line, int baud, const Way& way, const Opening& opening)
        : meter(line, baud), reader(way.make()), timeoutMs(opening.timeoutMs), baud(baud), m_way(way),
          m_opening(opening)
    {
    }
    ~Bench()
    {
        reader.reset();
        if (m_held >= 0)
            ::close(m_held);
    }
    Bench(const Bench&) = delete;
    Bench& operator=(const Bench&) = delete;

    // A call of the driver: it ends within `limit`, the sum of its operations' time-outs, the time-out of a proof of
    // step it may make first, and a little for each operation; a failure leaves a text.
    template <class Call>
    bool Timed(LONG limit, const char* what, Call call, int operations = 1)
    {
        const auto start = std::chrono::steady_clock::now();
        const bool ok = call();
        EXPECT_LT(Since(start), milliseconds(limit + timeoutMs) + Margin(timeoutMs, operations))
            << what << " ends within its time-out";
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
        const bool ok = Timed(timeoutMs, "Read", [&] { return reader->Read(value); });
        if (ok && ownOnly) {
            EXPECT_EQ(value, meter.ReadingsAsked()) << "a reading is its own query's";
        }
        return ok;
    }
    // A member with the status poll takes its own operation's time-out and then the poll's, the session's.
    LONG PollTime() const { return Polled() ? timeoutMs : 0; }
    int Operations() const { return Polled() ? 2 : 1; }
    bool Reset()
    {
        return Timed(kResetTimeoutMs + PollTime(), "Reset", [&] { return reader->Reset(); }, Operations());
    }
    bool Disable()
    {
        return Timed(kResetTimeoutMs + PollTime(), "Disable", [&] { return reader->Disable(); }, Operations());
    }
    bool ReadingRate()
    {
        return Timed(timeoutMs + PollTime(), "ReadingRate", [&] { return reader->ReadingRate(); }, Operations());
    }
    bool ErrorQuery(long& code) { return Timed(timeoutMs, "ErrorQuery", [&] { return reader->ErrorQuery(code); }); }
    bool WriteDirect(const DirectWay& way, const std::string& text)
    {
        return Timed(timeoutMs, way.name, [&] { return way.write(text); });
    }
    bool ReadDirect(const DirectWay& way, std::string& reply)
    {
        return Timed(timeoutMs, way.name, [&] { return way.read(reply); });
    }
    // A direct "*IDN?": the identity, or a failure, never another command's reply.
    void ExpectIdentityOrFailure(const DirectWay& way)
    {
        std::string reply;
        if (WriteDirect(way, "*IDN?\n") && ReadDirect(way, reply)) {
            EXPECT_TRUE(StartsWith(reply, kIdentity)) << way.name << " returned another's reply: " << reply;
        }
    }
    // A direct "*IDN?" that must work: the identity as a reply of its own.
    void ExpectIdentity(const DirectWay& way)
    {
        std::string reply;
        ASSERT_TRUE(WriteDirect(way, "*IDN?\n")) << lastError;
        EXPECT_TRUE(ReadDirect(way, reply)) << lastError;
        EXPECT_TRUE(StartsWith(reply, kIdentity)) << "the direct query returned another's reply: " << reply;
    }
    // The calls a program makes, in turn: a reading, the error query, a direct "*IDN?". None returns another
    // command's reply: a reading is its own, the error query's code 0, the identity the identity.
    void AnyCall(int turn)
    {
        if (turn % 3 == 0) {
            double value = -1;
            Read(value);
        } else if (turn % 3 == 1) {
            long code = -1;
            if (ErrorQuery(code)) {
                EXPECT_EQ(code, 0) << "the error query's code with success";
            }
        } else {
            ExpectIdentityOrFailure(reader->DirectWays().front());
        }
    }
    // Closed and opened again as the text of a session that gave up tells.
    void Reopen()
    {
        reader.reset();
        reader = m_way.make();
        ASSERT_TRUE(reader->Open(meter.ResourceName(), m_opening.options)) << reader->Error();
    }
    bool Polled() const { return std::string(m_opening.options) == kPolled; }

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
    const LONG timeoutMs;
    const int baud; // of a paced line; 0 otherwise

private:
    const Way& m_way;
    Opening m_opening;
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

    // Again 50 ms later, while the next reading waits: the copy comes before that reading's own reply, which no
    // driver can tell from it, so that one reading is the repeated one's, or fails if it sees its own reply behind.
    // The meter answers at once: its own reply is there before the following query (the pause lets a loaded
    // machine's meter get there too), which finds it and proves step, so every reading after it is its own.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("read on at once, round " + std::to_string(round));
        b.meter.RepeatReading(b.meter.ReadingsAsked() + 1, milliseconds(50));
        b.ExpectOwnReadings(1, "the reading sent again later");
        const int repeated = b.meter.ReadingsAsked();
        double value = -1;
        if (b.Read(value, false)) {
            EXPECT_TRUE(value == repeated || value == b.meter.ReadingsAsked()) << value;
        }
        std::this_thread::sleep_for(milliseconds(50));
        b.ExpectOwnReadings(10, "after the one reading the copy may take");
    }
}

// A meter slower than the program's calls (5 ms a reading) that sends one reading twice, 2 ms apart, read on at once:
// each own reply then comes after the next query has gone out, and nothing that has arrived shows it, so readings may
// stay one behind with success; never further, never ahead. A call that fails (here on a reply the driver refuses)
// brings the session back, and so does a reply found waiting before a query (Reset, then a pause).
void SlowMeterReplyRepeated(Bench& b)
{
    b.meter.SlowLinesHolding("READ?", milliseconds(5));
    b.ExpectOwnReadings(3, "before"); // so that no reading passes for the marker's or the reset's "1"
    const auto repeatAndReadOnAtOnce = [&] {
        b.meter.RepeatReading(b.meter.ReadingsAsked() + 1, milliseconds(2));
        for (int i = 0; i < 20; ++i) {
            double value = -1;
            if (!b.Read(value, false))
                continue; // a loaded machine may catch it
            const int asked = b.meter.ReadingsAsked();
            EXPECT_TRUE(value == asked || value == asked - 1) << value << " for reading " << asked;
        }
    };

    repeatAndReadOnAtOnce();
    // Two on: while one behind, the meter may not yet have counted the query it works on. The reading that takes it
    // fails, one of the next three.
    b.meter.ReplaceReading(b.meter.ReadingsAsked() + 2, "+1.25E+00garbage");
    int failed = 0;
    for (int i = 0; i < 3; ++i) {
        double value = -1;
        failed += b.Read(value, false) ? 0 : 1;
    }
    EXPECT_GE(failed, 1) << "the refused reply failed no reading";
    b.ExpectOwnReadings(10, "after the failed call");

    repeatAndReadOnAtOnce();
    // Any number answers the reset, the late reading too; its own reply then waits for the next query.
    b.Reset();
    std::this_thread::sleep_for(milliseconds(50));
    b.ExpectOwnReadings(10, "after Reset and a pause");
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
    EXPECT_TRUE(Holds(b.lastError, "time-out") || Holds(b.lastError, "Timeout")) << b.lastError;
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
        EXPECT_TRUE(Holds(error, "close the session and Initialize it again")) << what << ": " << error;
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

// A meter that answers a line of queries one reply per line cannot prove step: a run of "1" lines is no proof, since
// any of them may be a late reply's. After a fault, calls fail saying so, and none returns another's value.
void ExpectToldOneReplyPerLine(Bench& b)
{
    bool told = false;
    for (int i = 0; i < 6; ++i) {
        double value = -1;
        if (!b.Read(value))
            told = told || Holds(b.lastError, kOnePerLine);
    }
    EXPECT_TRUE(told) << "no failure said \"" << kOnePerLine << "\"; the last: " << b.lastError;
}

// Its good traffic works; then a reading late by `halves` half time-outs.
template <int Halves>
void OneReplyPerLine(Bench& b)
{
    b.ExpectGoodTraffic();
    b.meter.DelayReading(b.meter.ReadingsAsked() + 1, milliseconds(b.timeoutMs * Halves / 2));
    b.ExpectReadFails("the late reading");
    ExpectToldOneReplyPerLine(b);
}

// The error query answered "1" after its time-out, on such a meter: the reset's proof takes no run of "1"s for its own,
// and no "1" comes back as a reading.
void LateOneBeforeResetOnePerLine(Bench& b)
{
    b.ExpectOwnReadings(2, "before"); // so that no reading of its own is 1
    b.meter.AnswerWith("EER?", "1");
    b.meter.DelayLine("EER?", milliseconds(b.timeoutMs * 3 / 2));
    long code = -1;
    EXPECT_FALSE(b.ErrorQuery(code));
    b.Reset();
    ExpectToldOneReplyPerLine(b);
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

// Stopped for `TimeOuts` time-outs, each proof's line taking the meter 5 ms, while the program goes on reading and
// asking for errors, one call a time-out, each of which sends a proof: the meter then answers every proof in order,
// each a little after the one before, so a proof whose reply an older attempt can send would pass for in step while the
// older replies still come. No call after the stop returns another command's reply; below the bound of unanswered
// proofs the session comes back by itself, past it every call says to start again, and a new session works.
template <int TimeOuts>
void StoppedWithSlowProofs(Bench& b)
{
    b.ExpectOwnReadings(2, "before");
    b.meter.SlowLinesHolding("*OPC?", milliseconds(5));
    const milliseconds stop(b.timeoutMs * TimeOuts);
    b.meter.DelayReading(b.meter.ReadingsAsked() + 1, stop);
    const milliseconds timeout(b.timeoutMs);
    const auto start = std::chrono::steady_clock::now();
    for (int turn = 0; Since(start) + timeout < stop - timeout / 2; ++turn) {
        const auto call = std::chrono::steady_clock::now();
        b.AnyCall(turn % 2); // a reading or the error query
        std::this_thread::sleep_until(call + timeout); // a call that fails at once, then a pause
    }
    // A direct "*IDN?" is waiting for its proof when the meter answers again: its reply is taken as it comes, so an
    // older attempt's reply passed for in step would be returned.
    std::this_thread::sleep_until(start + stop - timeout / 2);
    for (int turn = 2; turn < 11; ++turn)
        b.AnyCall(turn);
    // However long the stop, past the bound of unanswered proofs too, the session comes back by itself once the
    // meter has worked off the proofs, each its 5 ms.
    b.ExpectBackInStepWithin(3);
    b.ExpectOwnReadings(5, "after the stop");
}

// Deaf for forty calls: up to the bound of unanswered proofs each call waits its time-out; past it every call fails at
// once and says to start again, and goes on doing so once the meter hears again: nothing is guessed. A new session
// works.
void DeafForFortyCalls(Bench& b)
{
    b.ExpectOwnReadings(1, "before");
    b.meter.SetDeaf(true);
    for (int call = 1; call <= 40; ++call) {
        SCOPED_TRACE("call " + std::to_string(call));
        const auto start = std::chrono::steady_clock::now();
        b.ExpectReadFails("a reading of a deaf meter");
        if (call > 34) {
            // Past the bound nothing new is sent, and each call waits its time-out for the proofs' answers: a
            // program's retry loop does not spin.
            EXPECT_GE(Since(start), milliseconds(b.timeoutMs * 9 / 10)) << "a call past the bound waits";
            EXPECT_TRUE(Holds(b.lastError, kStartAgain)) << b.lastError;
        }
    }
    // The meter dropped the proofs it was sent, as one restarted does: they never come, and the text says so.
    b.meter.SetDeaf(false);
    b.ExpectReadFails("a reading once the meter hears again");
    EXPECT_TRUE(Holds(b.lastError, kStartAgain)) << b.lastError;
    b.Reopen();
    b.ExpectOwnReadings(5, "in a new session");
}

// A meter that answers "*OPC?" with "+1", a number as good as "1": after a lost reply the session comes back.
void ProofAnsweredPlusOne(Bench& b)
{
    b.meter.AnswerWith("*OPC?", "+1");
    b.ExpectOwnReadings(2, "before");
    b.meter.LoseReading(b.meter.ReadingsAsked() + 1);
    b.ExpectReadFails("the lost reading");
    b.ExpectBackInStepWithin(2);
    b.ExpectOwnReadings(10, "after the lost reading");
    EXPECT_TRUE(b.Reset()) << b.lastError;
}

// After a reading timed out, its reply late, a direct "*IDN?" on each surface gets the identity or fails: the direct
// write proves step first, so the late reading never answers it.
void DirectQueryAfterATimeOut(Bench& b)
{
    b.ExpectOwnReadings(2, "before");
    for (const DirectWay& way : b.reader->DirectWays()) {
        SCOPED_TRACE(way.name);
        b.meter.DelayReading(b.meter.ReadingsAsked() + 1, milliseconds(b.timeoutMs * 3 / 2));
        b.ExpectReadFails("the late reading");
        b.ExpectIdentityOrFailure(way);
        b.ExpectBackInStepWithin(3);
    }
}

// Queries written past the driver on each surface and not read: one line, the marker, two lines in one write (and the
// same with the first of its replies read); the last of their replies at once or after the driver's next query has
// gone out. Every reading after them is its own (never the marker's 1), and the session is back in step within a few
// calls.
void DirectQueriesLeftUnread(Bench& b)
{
    struct Left {
        const char* text;
        int queries;
        int read; // replies the program reads itself
    };
    b.ExpectOwnReadings(2, "before"); // so that no reading of its own is 1
    for (const DirectWay& way : b.reader->DirectWays())
        for (const Left& left : {Left{"READ?\n", 1, 0}, Left{"*OPC?\n", 1, 0}, Left{"READ?\nREAD?\n", 2, 0},
                                 Left{"READ?\nREAD?\n", 2, 1}})
            for (const int late : {0, 100}) {
                SCOPED_TRACE(std::string(way.name) + " wrote " + left.text + " and read " +
                             std::to_string(left.read) + ", the last reply late by ms " + std::to_string(late));
                if (Holds(left.text, "READ?"))
                    b.meter.DelayReading(b.meter.ReadingsAsked() + left.queries, milliseconds(late));
                else
                    b.meter.DelayLine("*OPC?", milliseconds(late));
                ASSERT_TRUE(b.WriteDirect(way, left.text)) << b.lastError;
                for (int i = 0; i < left.read; ++i) {
                    std::string reply;
                    EXPECT_TRUE(b.ReadDirect(way, reply)) << b.lastError;
                }
                for (int i = 0; i < 4; ++i) {
                    double value = -1;
                    b.Read(value);
                }
                b.ExpectBackInStepWithin(2);
            }
}

// The session's own message object, handed out by DirectIO's IO property, closed by the program: the driver's session
// stays open (the Close is refused with a text, or leaves the driver working).
void CloseThroughDirectIo(Bench& b)
{
    b.ExpectOwnReadings(1, "before");
    IMessage* io = b.reader->Io();
    ASSERT_NE(io, nullptr);
    if (FAILED(io->Close())) {
        EXPECT_FALSE(b.reader->Error().empty()) << "a refused Close says why";
    }
    b.ExpectOwnReadings(3, "after Close through DirectIO.IO");
}

// With the status poll: a reading sent twice, the second 50 ms later, then a setter. The second copy is no status: the
// setter never reports an error of the meter's while its status register is 0. The reading's tag has a bit of the
// status register's error bits set (4 to 63), so a copy taken as the status would read as an error.
void ReadingSentTwiceThenPolledSetter(Bench& b)
{
    b.ExpectOwnReadings(3, "before"); // the next tag is 4
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        b.meter.RepeatReading(b.meter.ReadingsAsked() + 1, milliseconds(50));
        double value = -1;
        b.Read(value);
        if (!b.ReadingRate()) {
            EXPECT_FALSE(Holds(b.lastError, kInstrumentError)) << b.lastError;
        }
        std::this_thread::sleep_for(milliseconds(100));
        b.ExpectBackInStepWithin(3);
    }
}

// With the status poll, on a meter that sends a blank line behind every reply: the blank is no status, and an error
// the meter's status register holds fails the setter and the reset.
void StatusErrorBehindBlankLines(Bench& b)
{
    b.ExpectOwnReadings(2, "before");
    b.meter.AnswerWith("*ESR?", "32");
    for (int round = 0; round < 2; ++round) {
        double value = -1;
        b.Read(value); // leaves its blank line behind
        EXPECT_FALSE(b.ReadingRate()) << "the status register holds 32";
        EXPECT_TRUE(Holds(b.lastError, kInstrumentError)) << b.lastError;
    }
    EXPECT_FALSE(b.Reset()) << "the status register holds 32";
    EXPECT_TRUE(Holds(b.lastError, kInstrumentError)) << b.lastError;
}

// With the status poll: a direct "*IDN?" left unread, then a setter. The poll takes its own reply, not the identity:
// the setter succeeds while the status register is 0 and fails while it holds a refused command's 32, and the direct
// read that follows never gets the status.
void DirectQueryLeftUnreadThenPolledSetter(Bench& b)
{
    b.ExpectOwnReadings(1, "before");
    for (const DirectWay& way : b.reader->DirectWays()) {
        SCOPED_TRACE(way.name);
        ASSERT_TRUE(b.WriteDirect(way, "*IDN?\n")) << b.lastError;
        EXPECT_TRUE(b.ReadingRate()) << b.lastError;
        std::string reply;
        if (b.ReadDirect(way, reply)) {
            EXPECT_TRUE(StartsWith(reply, kIdentity)) << "the direct read got another's reply: " << reply;
        }
        ASSERT_TRUE(b.WriteDirect(way, "*IDN?\n")) << b.lastError;
        b.meter.AnswerWith("*ESR?", "32");
        EXPECT_FALSE(b.ReadingRate()) << "the status register holds 32";
        EXPECT_TRUE(Holds(b.lastError, kInstrumentError)) << b.lastError;
        b.meter.AnswerWith("*ESR?", "0");
        b.ExpectBackInStepWithin(2);
    }
}

// The error query's reply is a whole number or nothing: more behind the number fails with a text, never success with a
// code read from its start.
void ErrorQueryReplyWithMoreBehind(Bench& b)
{
    for (const char* reply : {"1;1;1", "+5.000000E+00", "1U"}) {
        SCOPED_TRACE(reply);
        b.meter.AnswerWith("EER?", reply);
        long code = -1;
        EXPECT_FALSE(b.ErrorQuery(code)) << "the error query returned " << code;
        b.meter.AnswerWith("EER?", "0");
        EXPECT_TRUE(b.ErrorQuery(code)) << b.lastError;
        EXPECT_EQ(code, 0);
    }
}

// The status poll's reply is a whole number, blanks around it allowed; more behind it fails the setter with a text
// that names the reply.
void StatusReplyWithMoreBehind(Bench& b)
{
    b.meter.AnswerWith("*ESR?", " 0 ");
    EXPECT_TRUE(b.ReadingRate()) << b.lastError;
    for (const char* reply : {"0;0", "32abc"}) {
        SCOPED_TRACE(reply);
        b.meter.AnswerWith("*ESR?", reply);
        EXPECT_FALSE(b.ReadingRate()) << "the poll took " << reply;
        EXPECT_TRUE(Holds(b.lastError, reply)) << b.lastError;
        b.meter.AnswerWith("*ESR?", "0");
        EXPECT_TRUE(b.ReadingRate()) << b.lastError;
    }
}

// A reset that takes two thirds of its time-out, and a status poll two thirds of the session's, as long: together they
// take a third more than either time-out, so Reset and Disable pass, each member within the sum, only when each
// operation has its own time-out. (SlowResetAndPollMeter; each margin is a third of a time-out, for a busy machine.)
void SlowResetAndPoll(Bench& b)
{
    EXPECT_TRUE(b.Reset()) << b.lastError;
    EXPECT_TRUE(b.Disable()) << b.lastError;
    b.ExpectOwnReadings(3, "after the reset");
}

// One extra reply on a 9600 baud line (a reading sent twice, right behind itself or 50 ms later), read on at once: the
// session finds it out at the next call. At most one wrong reading for each extra reply, never two in a row.
void ExtraReplyOnASlowLine(Bench& b)
{
    b.ExpectOwnReadings(2, "before");
    int extra = 0;
    int wrong = 0;
    bool lastWrong = false;
    for (const int after : {0, 50, 0, 50}) {
        SCOPED_TRACE("the second copy after ms " + std::to_string(after));
        b.meter.RepeatReading(b.meter.ReadingsAsked() + 1, milliseconds(after));
        ++extra;
        for (int i = 0; i < 12; ++i) {
            double value = -1;
            if (!b.Read(value, false))
                continue;
            const bool isWrong = value != b.meter.ReadingsAsked();
            EXPECT_FALSE(isWrong && lastWrong) << "two wrong readings in a row, the second " << value << " for "
                                               << b.meter.ReadingsAsked();
            wrong += isWrong ? 1 : 0;
            lastWrong = isWrong;
        }
    }
    EXPECT_LE(wrong, extra) << "wrong readings for " << extra << " extra replies";
}

// ---- proofs that stay short ----

// Every proof line the meter received fits a meter's input buffer, and on a paced line it and its reply ("1;1",
// two bytes a field) travel within the time-out; none holds more than `mostFields` "*OPC?".
void ExpectShortProofs(const Bench& b, std::size_t mostFields = kLongestProofLine / 6)
{
    std::size_t longest = 0;
    for (const std::string& line : b.meter.Log()) {
        if (StartsWith(line, "> *OPC?;"))
            longest = std::max(longest, line.size() - 2 + 1); // "> " off, its line end on
    }
    EXPECT_LE(longest, kLongestProofLine) << "bytes of the longest proof line";
    EXPECT_LE(longest / 6, mostFields) << "fields of the longest proof line";
    if (b.baud > 0) {
        const std::size_t fields = (longest + 1) / 6;
        EXPECT_LE((longest + fields * 2 + 1) * 10 * 1000 / static_cast<std::size_t>(b.baud),
                  static_cast<std::size_t>(b.timeoutMs))
            << "ms the longest proof and its reply take on the line";
    }
}

// A call of the program's retry loop: a failure takes the time-out it waited for, never a moment.
bool ReadWaitingOnFailure(Bench& b)
{
    const auto start = std::chrono::steady_clock::now();
    double value = -1;
    if (b.Read(value))
        return true;
    EXPECT_GE(Since(start), milliseconds(b.timeoutMs * 9 / 10)) << "a failing call waits: " << b.lastError;
    return false;
}

// After one late reading, a meter that takes 200 ms over every "*OPC?", longer than the time-out, for fifty calls a
// little apart: every proof is answered after its call gave up and before the next call, which reuses the count that
// answer freed, so the proofs stay a few fields long (a loaded machine may let one or two more wait). No call fails
// at once, and once the meter answers in time the session comes back by itself.
void EveryProofAnsweredLate(Bench& b)
{
    b.ExpectOwnReadings(2, "before");
    b.meter.DelayReading(b.meter.ReadingsAsked() + 1, milliseconds(b.timeoutMs * 3 / 2));
    b.ExpectReadFails("the late reading");
    b.meter.SlowLinesHolding("*OPC?", milliseconds(200));
    for (int call = 0; call < 50; ++call) {
        SCOPED_TRACE("call " + std::to_string(call));
        ReadWaitingOnFailure(b);
        std::this_thread::sleep_for(milliseconds(100));
    }
    ExpectShortProofs(b, 8);
    b.meter.SlowLinesHolding("*OPC?", milliseconds(0));
    b.ExpectBackInStepWithin(5);
    b.ExpectOwnReadings(10, "once the meter answers in time");
}

// One reading 6 s late on a 9600 baud line at a time-out of 150 ms (17 fields of "*OPC?" and their replies), the
// program reading on all along: the proofs sent meanwhile stay within what the line carries in a time-out, no call
// fails at once, and the session comes back within a few calls of the meter's return.
void StallOnASlowLine(Bench& b)
{
    b.ExpectOwnReadings(2, "before");
    const milliseconds stall(6000);
    b.meter.DelayReading(b.meter.ReadingsAsked() + 1, stall);
    const auto start = std::chrono::steady_clock::now();
    while (Since(start) < stall)
        ReadWaitingOnFailure(b);
    b.ExpectBackInStepWithin(10);
    b.ExpectOwnReadings(20, "after the stall");
    ExpectShortProofs(b);
}

// A meter that answers "*OPC?" with something else than IEEE 488.2's "1": after a lost reading the calls fail, each
// after its time-out, with a text that quotes the answer and says what IEEE 488.2 answers, and advises nothing that
// needs the same proof (Reset). Once the meter answers "1", the session comes back by itself.
void ProofAnsweredOtherwise(Bench& b)
{
    b.ExpectOwnReadings(2, "before");
    for (const std::string answer : {"0", "1.0", "+1.0", "01", ""}) {
        SCOPED_TRACE("answered \"" + answer + "\"");
        b.meter.LoseReading(b.meter.ReadingsAsked() + 1);
        b.ExpectReadFails("the lost reading");
        b.meter.AnswerWith("*OPC?", answer);
        for (int call = 0; call < 2; ++call) {
            EXPECT_FALSE(ReadWaitingOnFailure(b)) << "a reading the session cannot prove";
            EXPECT_TRUE(Holds(b.lastError, "with \"" + answer + ";" + answer)) << b.lastError;
            EXPECT_TRUE(Holds(b.lastError, "IEEE 488.2 answers \"*OPC?\" with 1")) << b.lastError;
            EXPECT_FALSE(Holds(b.lastError, "Reset")) << b.lastError;
        }
        b.meter.AnswerWith("*OPC?", "1");
        b.ExpectBackInStepWithin(2);
    }
}

// ---- the table ----

enum Lines { Tcp = 1, Pty = 2, Both = Tcp | Pty, Pty9600 = 4, TcpAndPty9600 = Tcp | Pty9600 };

// ---- replies judged where they are read ----

// A line the meter sends unasked while it resets (a start-up banner) is no reply to the reset: Reset and Disable fail
// quoting it, and the reset's own late "1" answers no later call.
void UnaskedLineDuringReset(Bench& b)
{
    b.ExpectOwnReadings(1, "before");
    for (const bool disable : {false, true}) {
        SCOPED_TRACE(disable ? "Disable" : "Reset");
        b.meter.DelayLine("*RST;*OPC?", milliseconds(300));
        b.meter.ClearLog();
        // The banner goes out once the meter has the reset, while it resets: after the drain before the query.
        std::thread banner([&] {
            const auto resetSeen = [&] {
                for (const std::string& line : b.meter.Log())
                    if (line == "> *RST;*OPC?")
                        return true;
                return false;
            };
            for (int wait = 0; wait < 200 && !resetSeen(); ++wait)
                std::this_thread::sleep_for(milliseconds(5));
            b.meter.SendUnasked("BREVALON 7452P READY\r\n");
        });
        EXPECT_FALSE(disable ? b.Disable() : b.Reset()) << "the banner passed for the reset's reply";
        banner.join();
        EXPECT_TRUE(Holds(b.lastError, "BREVALON 7452P READY")) << b.lastError;
        b.ExpectOwnReadings(5, "after the refused reply");
    }
}

// A reply a program reads only in part ("0;" of "0;1;1", its rest a moment later): the rest is no answer to what
// the program asks next.
void RestOfAReplyReadInPart(Bench& b)
{
    const std::string line = "*ESR?;*OPC?;*OPC?";
    // A proof's reply comes well after the rest, so that the rest is all a proof could be taken from.
    b.meter.SlowLinesHolding("*OPC?;*OPC?", milliseconds(50));
    for (const DirectWay& way : b.reader->DirectWays()) {
        SCOPED_TRACE(way.name);
        b.meter.CutLine(line, 2, milliseconds(100));
        ASSERT_TRUE(b.WriteDirect(way, line + "\n")) << b.lastError;
        std::string part;
        EXPECT_TRUE(b.reader->ReadDirectPart(1, part)) << b.reader->Error();
        EXPECT_EQ(part, "0");
        b.ExpectIdentity(way);
    }
    b.ExpectOwnReadings(3, "after");
}

// "DATA?" written and read on a direct surface, its reply cut after `at` bytes by a pause: the read returns `expected`.
void ReadDataDirectly(Bench& b, const DirectWay& way, std::size_t at, milliseconds pause, const char* expected)
{
    b.meter.CutLine("DATA?", at, pause);
    ASSERT_TRUE(b.WriteDirect(way, "DATA?\n")) << b.lastError;
    std::string reply;
    EXPECT_TRUE(b.ReadDirect(way, reply)) << b.lastError;
    EXPECT_EQ(reply, expected);
}

// A definite block whose data holds a line end, its rest a moment behind: every direct read takes it to the length
// its header states, and the readings after it are their own.
void BlockWithALineEndInItsData(Bench& b)
{
    b.meter.AnswerWith("DATA?", "#16\n+5.0\n");
    for (const DirectWay& way : b.reader->DirectWays()) {
        SCOPED_TRACE(way.name);
        ReadDataDirectly(b, way, 4, milliseconds(5), "#16\n+5.0\n");
        b.ExpectOwnReadings(3, "after the block");
    }
}

// A direct query whose reply a driver call dropped (a reading that then times out): the direct read fails at once,
// saying so, and never hands over what comes next, the late reading.
void DirectReadAfterItsReplyWasDropped(Bench& b)
{
    b.ExpectOwnReadings(1, "before");
    for (const DirectWay& way : b.reader->DirectWays()) {
        SCOPED_TRACE(way.name);
        ASSERT_TRUE(b.WriteDirect(way, "*IDN?\n")) << b.lastError;
        b.meter.DelayReading(b.meter.ReadingsAsked() + 1, milliseconds(kTimeoutMs * 3 / 2));
        b.ExpectReadFails("the late reading");
        std::string reply;
        EXPECT_FALSE(b.ReadDirect(way, reply)) << "the direct read returned " << reply;
        EXPECT_TRUE(Holds(b.lastError, "dropped")) << b.lastError;
        b.ExpectBackInStepWithin(4);
        b.ExpectOwnReadings(2, "after");
    }
}

// A NUL inside a reply the driver parses (a byte lost on the line) fails the call with the reply quoted, NUL shown
// as '?', never a value read from the part before it; the session proves step before its next query.
void NulInsideAReply(Bench& b)
{
    b.ExpectOwnReadings(1, "before");
    for (const std::string& reading : {std::string("+1.23456\0+03", 12), std::string("+1.0\0\0E+00", 10)}) {
        b.meter.ReplaceReading(b.meter.ReadingsAsked() + 1, reading);
        b.ExpectReadFails("a reading with a NUL inside");
        EXPECT_TRUE(Holds(b.lastError, "+1.")) << b.lastError;
        b.ExpectOwnReadings(3, "after");
    }
    b.meter.AnswerWith("EER?", std::string("0\0-113", 6));
    long code = -1;
    EXPECT_FALSE(b.ErrorQuery(code)) << "the error query returned " << code;
    EXPECT_TRUE(Holds(b.lastError, "0?-113")) << b.lastError;
    b.meter.AnswerWith("EER?", "0");
    b.ExpectOwnReadings(2, "after");
}

// With the status poll, a NUL inside the status register's reply ("0<NUL>32") fails the setter, never success.
void NulInsideTheStatus(Bench& b)
{
    b.meter.AnswerWith("*ESR?", std::string("0\0" "32", 4));
    EXPECT_FALSE(b.ReadingRate()) << "the status reply held 32";
    EXPECT_TRUE(Holds(b.lastError, "0?32")) << b.lastError;
    b.meter.AnswerWith("*ESR?", "0");
    EXPECT_TRUE(b.ReadingRate()) << b.lastError;
    b.ExpectOwnReadings(2, "after");
}

// With the status poll: what the poll reports comes from its own operation, whatever an earlier call met. A direct
// query left unread makes the poll prove step first; a meter that leaves that proof unanswered fails the setter as an
// instrument error that names the proof, never "*ESR?", which was not sent, also after an unrelated time-out.
template <bool TimeOutFirst>
void SilentProofBeforeThePoll(Bench& b)
{
    // In both orders: no fault the session met before stands for the poll's own.
    for (const bool earlierTimeOut : {TimeOutFirst, !TimeOutFirst}) {
        SCOPED_TRACE(earlierTimeOut ? "after an earlier time-out" : "on a fresh session");
        if (earlierTimeOut) {
            b.meter.DelayReading(b.meter.ReadingsAsked() + 1, milliseconds(kTimeoutMs * 3 / 2));
            b.ExpectReadFails("the late reading");
            b.ExpectBackInStepWithin(4);
        }
        ASSERT_TRUE(b.reader->WriteDirect("*IDN?\n")) << b.reader->Error();
        b.meter.IgnoreMarkers(1);
        EXPECT_FALSE(b.ReadingRate()) << "the proof before the poll got no answer";
        EXPECT_TRUE(Holds(b.lastError, kInstrumentError)) << b.lastError;
        EXPECT_TRUE(Holds(b.lastError, "*OPC?")) << b.lastError;
        EXPECT_FALSE(Holds(b.lastError, "*ESR?")) << b.lastError;
        b.ExpectBackInStepWithin(4);
    }
}

// Readings that take most of the time-out, one of them late: the call after the late one proves step in an operation
// of its own, and its reading, in time, then has its whole time-out.
void ReadingsNearTheTimeOut(Bench& b)
{
    b.ExpectOwnReadings(1, "before");
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        b.meter.DelayReading(b.meter.ReadingsAsked() + 1, milliseconds(b.timeoutMs * 7 / 5));
        b.meter.DelayReading(b.meter.ReadingsAsked() + 2, milliseconds(b.timeoutMs * 7 / 10));
        b.ExpectReadFails("the late reading");
        b.ExpectOwnReadings(1, "the next reading, in time");
    }
}

// A direct write left without its line end: the driver ends it before it sends anything of its own, so its bytes never
// join the program's; a program that writes one message in pieces keeps working.
void UnendedDirectWrite(Bench& b)
{
    b.ExpectOwnReadings(1, "before");
    for (const char* unended : {"VDC 10V", "*IDN?"}) {
        SCOPED_TRACE(unended);
        ASSERT_TRUE(b.reader->WriteDirect(unended)) << b.reader->Error();
        b.ExpectOwnReadings(2, "after the unended write");
    }
    for (const std::string& line : b.meter.Log()) {
        EXPECT_FALSE(Holds(line, "10VREAD") || Holds(line, "?*OPC?") || Holds(line, "?READ")) << line;
    }
    for (const DirectWay& way : b.reader->DirectWays()) {
        SCOPED_TRACE(way.name);
        ASSERT_TRUE(b.WriteDirect(way, "*ID")) << b.lastError;
        ASSERT_TRUE(b.WriteDirect(way, "N?\n")) << b.lastError;
        std::string reply;
        EXPECT_TRUE(b.ReadDirect(way, reply)) << b.lastError;
        EXPECT_TRUE(StartsWith(reply, kIdentity)) << reply;
    }
    // In two pieces with a driver call between, the message reaches the meter as two commands: the read that waits
    // for its reply says that the driver ended the first piece.
    const DirectWay way = b.reader->DirectWays().front();
    ASSERT_TRUE(b.WriteDirect(way, "*ID")) << b.lastError;
    b.ExpectOwnReadings(1, "between the pieces");
    ASSERT_TRUE(b.WriteDirect(way, "N?\n")) << b.lastError;
    std::string reply;
    EXPECT_FALSE(b.ReadDirect(way, reply)) << reply;
    EXPECT_TRUE(Holds(b.lastError, "the driver ended it")) << b.lastError;
    b.ExpectOwnReadings(1, "after the read");
}

// ---- whole replies, at any read size ----

// A definite block's header read in pieces ("#1", "6", then the data), its rest 20 ms behind its first line end: the
// header is seen however the reads cut it, the data comes whole, and the readings after it are their own.
void BlockHeaderReadInPieces(Bench& b)
{
    b.meter.AnswerWith("DATA?", "#16\n+5.0\n");
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        b.meter.CutLine("DATA?", 4, milliseconds(20));
        ASSERT_TRUE(b.reader->WriteDirect("DATA?\n")) << b.reader->Error();
        std::string reply;
        for (const auto& [count, piece] : {std::pair<long, const char*>{2, "#1"}, {1, "6"}, {6, "\n+5.0\n"}}) {
            EXPECT_TRUE(b.reader->ReadDirectPart(count, reply)) << b.reader->Error();
            EXPECT_EQ(reply, piece);
        }
        b.ExpectOwnReadings(3, "after the block");
        b.ExpectIdentityOrFailure(b.reader->DirectWays().front());
    }
}

// A definite block of 5000 bytes whose data holds lines that look like a proof's reply ("1;1").
std::string ProofLikeBlock()
{
    std::string data;
    while (data.size() < 5000)
        data += "1;1\r\n+7.0\n";
    data.resize(5000);
    return "#45000" + data;
}

// A block read only in part, its rest (holding lines that look like a proof's reply) 100 ms behind: once the program
// writes "*IDN?", the rest is dropped whole, and the identity is read as a reply of its own.
void BlockLeftPartlyRead(Bench& b)
{
    b.meter.AnswerWith("DATA?", ProofLikeBlock());
    for (const DirectWay& way : b.reader->DirectWays()) {
        SCOPED_TRACE(way.name);
        b.meter.CutLine("DATA?", 200, milliseconds(100));
        ASSERT_TRUE(b.WriteDirect(way, "DATA?\n")) << b.lastError;
        std::string part;
        EXPECT_TRUE(b.reader->ReadDirectPart(100, part)) << b.reader->Error();
        EXPECT_EQ(part.substr(0, 6), "#45000");
        b.ExpectIdentity(way);
        b.ExpectOwnReadings(3, "after the block");
    }
}

// A block the program never reads, its head there before the program moves on (the rest 200 ms behind), or none of
// it yet: what comes of it is dropped whole, never taken line by line for the proof's reply, and the identity the
// program asks next is its own.
void BlockLeftUnread(Bench& b)
{
    b.meter.AnswerWith("DATA?", ProofLikeBlock());
    // A proof's reply comes well after the block, so that no drain takes it with the block's lines.
    b.meter.SlowLinesHolding("*OPC?;*OPC?", milliseconds(50));
    for (const DirectWay& way : b.reader->DirectWays()) {
        SCOPED_TRACE(way.name);
        {
            SCOPED_TRACE("its head there");
            b.meter.CutLine("DATA?", 200, milliseconds(200));
            ASSERT_TRUE(b.WriteDirect(way, "DATA?\n")) << b.lastError;
            std::this_thread::sleep_for(milliseconds(100));
            b.ExpectIdentity(way);
        }
        {
            SCOPED_TRACE("none of it yet");
            b.meter.DelayLine("DATA?", milliseconds(150));
            ASSERT_TRUE(b.WriteDirect(way, "DATA?\n")) << b.lastError;
            b.ExpectIdentity(way);
        }
        b.ExpectOwnReadings(2, "after the block");
    }
}

// A direct query whose reply takes longer than the time-out: the read times out, and the next direct read, on each
// surface, reads on and gets it.
void DirectReadOnAfterItsTimeOut(Bench& b)
{
    b.ExpectOwnReadings(1, "before");
    for (const DirectWay& way : b.reader->DirectWays()) {
        SCOPED_TRACE(way.name);
        b.meter.DelayLine("*IDN?", milliseconds(b.timeoutMs * 3 / 2));
        ASSERT_TRUE(b.WriteDirect(way, "*IDN?\n")) << b.lastError;
        std::string reply;
        EXPECT_FALSE(b.ReadDirect(way, reply)) << "the slow reply came within the time-out: " << reply;
        EXPECT_TRUE(Holds(b.lastError, "still the program's")) << b.lastError;
        EXPECT_TRUE(b.ReadDirect(way, reply)) << b.lastError;
        EXPECT_TRUE(StartsWith(reply, kIdentity)) << reply;
        b.ExpectOwnReadings(2, "after");
    }
}

// An indefinite block ("#0") with a line end in its data: a direct read gets its head, and no part of its rest is ever
// taken as a reading or as the next direct query's reply.
void IndefiniteBlockWithALineEnd(Bench& b)
{
    b.meter.AnswerWith("DATA?", "#0ab\n+5.0");
    b.ExpectOwnReadings(1, "before");
    for (const DirectWay& way : b.reader->DirectWays()) {
        SCOPED_TRACE(way.name);
        // The rest comes once the next query has gone out, so that nothing before it shows it.
        ReadDataDirectly(b, way, 5, milliseconds(100), "#0ab\n");
        b.ExpectOwnReadings(2, "after the indefinite block");
        b.ExpectIdentityOrFailure(way);
    }
}

struct Row {
    const char* name;
    int lines;
    void (*run)(Bench&);
    void (*setUp)(Bench&) = nullptr; // before the driver opens the session
    // Initialize may fail once, with this in its text; the next one works.
    const char* openMayFailWith = nullptr;
    Opening opening = {};
    bool comOnly = false; // what only the coclass offers
};

// The session's time-out as long as the reset's, so that a shared deadline cannot pass by a narrow margin.
constexpr LONG kSlowPollTimeoutMs = kResetTimeoutMs;

void SlowResetAndPollMeter(Bench& b)
{
    b.meter.SlowLinesHolding("*RST", milliseconds(kResetTimeoutMs * 2 / 3));
    b.meter.SlowLinesHolding("*ESR?", milliseconds(kSlowPollTimeoutMs * 2 / 3));
}

const Row kRows[] = {
    {"LateReply", Tcp, LateReply},
    {"ReplyRepeated", Tcp, ReplyRepeated},
    {"SlowMeterReplyRepeated", Tcp, SlowMeterReplyRepeated},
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
     // The stale line read as the identity's reply, or seen behind it: the identity query fails, quoting it.
     "Instrument ID query failed"},
    {"CutReplyWhoseRestNeverComes", Both, CutReplyWhoseRestNeverComes},
    {"RepliesEndingLfCr", Both, GoodTraffic, [](Bench& b) { b.meter.EndRepliesWith("\n\r"); }},
    {"BlankLineAfterEachReply", Both, GoodTraffic, [](Bench& b) { b.meter.EndRepliesWith("\r\n\r\n"); }},
    {"OneReplyPerLine", Both, OneReplyPerLine<3>, [](Bench& b) { b.meter.AnswerOnePerLine(); }},
    {"OneReplyPerLineReadingLateTwoAndAHalfTimeOuts", TcpAndPty9600, OneReplyPerLine<5>,
     [](Bench& b) { b.meter.AnswerOnePerLine(); }},
    {"OneReplyPerLineLateOneBeforeReset", TcpAndPty9600, LateOneBeforeResetOnePerLine,
     [](Bench& b) { b.meter.AnswerOnePerLine(); }},
    {"DeafForSixCalls", Tcp, DeafForSixCalls},
    {"LateOneBeforeReset", Tcp, LateOneBeforeReset},
    {"DirectQueryLeftUnread", Tcp, DirectQueryLeftUnread},
    {"MoreAfterTheNumber", Tcp, MoreAfterTheNumber},
    {"ResyncWithinOneDeadline", Tcp, ResyncWithinOneDeadline},
    {"StoppedForTenTimeOutsWithSlowProofs", Tcp, StoppedWithSlowProofs<10>},
    {.name = "StoppedForFortyTimeOutsWithSlowProofs", .lines = Tcp, .run = StoppedWithSlowProofs<40>,
     .opening = {.timeoutMs = kBriskTimeoutMs}},
    {.name = "DeafForFortyCalls", .lines = TcpAndPty9600, .run = DeafForFortyCalls,
     .opening = {.timeoutMs = kBriskTimeoutMs}},
    {"ProofAnsweredPlusOne", Tcp, ProofAnsweredPlusOne},
    {"DirectQueryAfterATimeOut", TcpAndPty9600, DirectQueryAfterATimeOut},
    {"DirectQueriesLeftUnread", Tcp, DirectQueriesLeftUnread},
    {.name = "CloseThroughDirectIo", .lines = Tcp, .run = CloseThroughDirectIo, .comOnly = true},
    {.name = "PolledReadingSentTwiceThenSetter", .lines = Tcp, .run = ReadingSentTwiceThenPolledSetter,
     .opening = {.options = kPolled}},
    {.name = "PolledStatusErrorBehindBlankLines", .lines = Tcp, .run = StatusErrorBehindBlankLines,
     .setUp = [](Bench& b) { b.meter.EndRepliesWith("\r\n\r\n"); }, .opening = {.options = kPolled}},
    {.name = "PolledDirectQueryLeftUnreadThenSetter", .lines = Tcp, .run = DirectQueryLeftUnreadThenPolledSetter,
     .opening = {.options = kPolled}},
    {"ErrorQueryReplyWithMoreBehind", Tcp, ErrorQueryReplyWithMoreBehind},
    {.name = "PolledStatusReplyWithMoreBehind", .lines = Tcp, .run = StatusReplyWithMoreBehind,
     .opening = {.options = kPolled}},
    {.name = "PolledSlowResetAndPoll", .lines = Tcp, .run = SlowResetAndPoll, .setUp = SlowResetAndPollMeter,
     .opening = {.options = kPolled, .timeoutMs = kSlowPollTimeoutMs}},
    // Initialize with reset on passes too.
    {.name = "PolledSlowResetAndPollAtInitialize", .lines = Tcp,
     .run = [](Bench& b) { b.ExpectOwnReadings(3, "after Initialize with reset"); },
     .setUp = SlowResetAndPollMeter, .opening = {.options = kPolled, .reset = true, .timeoutMs = kSlowPollTimeoutMs}},
    // "*IDN?" taking 1.8 s of the session's 2 s at Initialize, and its status poll 0.3 s: Initialize passes.
    {.name = "PolledSlowIdentityAtInitialize", .lines = Tcp, .run = GoodTraffic,
     .setUp =
         [](Bench& b) {
             b.meter.SlowLinesHolding("*IDN?", milliseconds(1800));
             b.meter.SlowLinesHolding("*ESR?", milliseconds(300));
         },
     .opening = {.options = kPolled}},
    {"ExtraReplyOnASlowLine", Pty9600, ExtraReplyOnASlowLine},
    {"UnaskedLineDuringReset", Tcp, UnaskedLineDuringReset},
    {"ReadingsNearTheTimeOut", Tcp, ReadingsNearTheTimeOut},
    {"UnendedDirectWrite", Tcp, UnendedDirectWrite},
    {"RestOfAReplyReadInPart", Tcp, RestOfAReplyReadInPart},
    {"BlockWithALineEndInItsData", Tcp, BlockWithALineEndInItsData},
    {"DirectReadAfterItsReplyWasDropped", Tcp, DirectReadAfterItsReplyWasDropped},
    {"BlockHeaderReadInPieces", Both, BlockHeaderReadInPieces},
    {"BlockLeftPartlyRead", Tcp, BlockLeftPartlyRead},
    {"BlockLeftUnread", Tcp, BlockLeftUnread},
    {"DirectReadOnAfterItsTimeOut", TcpAndPty9600, DirectReadOnAfterItsTimeOut},
    {"IndefiniteBlockWithALineEnd", Tcp, IndefiniteBlockWithALineEnd},
    {"NulInsideAReply", Tcp, NulInsideAReply},
    {.name = "PolledNulInsideTheStatus", .lines = Tcp, .run = NulInsideTheStatus, .opening = {.options = kPolled}},
    {.name = "PolledSilentProofBeforeThePoll", .lines = Tcp, .run = SilentProofBeforeThePoll<false>,
     .opening = {.options = kPolled}},
    {.name = "PolledSilentProofBeforeThePollTimeOutFirst", .lines = Tcp, .run = SilentProofBeforeThePoll<true>,
     .opening = {.options = kPolled}},
    {.name = "EveryProofAnsweredLate", .lines = TcpAndPty9600, .run = EveryProofAnsweredLate,
     .opening = {.timeoutMs = kLateProofTimeoutMs}},
    {.name = "StallOnASlowLine", .lines = Pty9600, .run = StallOnASlowLine,
     .opening = {.timeoutMs = kLateProofTimeoutMs}},
    {.name = "ProofAnsweredOtherwise", .lines = TcpAndPty9600, .run = ProofAnsweredOtherwise,
     .opening = {.timeoutMs = kBriskTimeoutMs}},
};

struct Case {
    const Row* row;
    const Way* way;
    Line line;
    int baud; // 0: the pseudo-terminal as fast as it goes
};

std::string LineName(const Case& c)
{
    if (c.line == Line::Socket)
        return "Tcp";
    return c.baud > 0 ? "Pty" + std::to_string(c.baud) : "Pty";
}

void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.row->name << " " << c.way->name << " " << LineName(c);
}

std::vector<Case> Cases()
{
    std::vector<Case> cases;
    for (const Row& row : kRows)
        for (const Way& way : kWays) {
            if (row.comOnly && std::string(way.name) != "Com")
                continue;
            if ((row.lines & Tcp) != 0)
                cases.push_back({&row, &way, Line::Socket, 0});
            if ((row.lines & Pty) != 0)
                cases.push_back({&row, &way, Line::Serial, 0});
            if ((row.lines & Pty9600) != 0)
                cases.push_back({&row, &way, Line::Serial, 9600});
        }
    return cases;
}

class MeterTable : public ::testing::TestWithParam<Case> {};

TEST_P(MeterTable, KeepsItsGuarantees)
{
    const Case& c = GetParam();
    const Opening& opening = c.row->opening;
    const std::shared_ptr<void> registration =
        RegisterDriverClass<kTimeoutMs, kBriskTimeoutMs, kLateProofTimeoutMs, kSlowPollTimeoutMs>(opening.timeoutMs);
    ASSERT_TRUE(registration) << "no driver class for a time-out of " << opening.timeoutMs << " ms";
    Bench bench(c.line, c.baud, *c.way, opening);
    if (c.row->setUp != nullptr)
        c.row->setUp(bench);
    ASSERT_FALSE(HasFatalFailure());
    if (!bench.reader->Open(bench.meter.ResourceName(), opening.options, opening.reset)) {
        const std::string error = bench.reader->Error();
        ASSERT_TRUE(c.row->openMayFailWith != nullptr && Holds(error, c.row->openMayFailWith)) << error;
        bench.reader = c.way->make();
        ASSERT_TRUE(bench.reader->Open(bench.meter.ResourceName(), opening.options, opening.reset))
            << bench.reader->Error();
    }
    bench.meter.ClearLog();
    c.row->run(bench);
}

INSTANTIATE_TEST_SUITE_P(Rows, MeterTable, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             const Case& c = info.param;
                             return std::string(c.row->name) + "_" + c.way->name + "_" + LineName(c);
                         });

} // namespace
