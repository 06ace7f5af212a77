#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <comrt/com.h>

#include "io/session/Deadline.h"

class ILowLevelIo;
class IErrorReporter;

// The exchange with the meter: the one place that writes a command line, reads a reply, throws input away and
// decides whether the session is in step. Every surface goes through it: the session's buffer (driver queries,
// Reset, direct string I/O through the buffer) and the direct VISA-COM reads and writes, which tell it what they
// sent and whether they read their reply.
//
// The model.
// - Sent: every command line, with whether it asks for a reply (it holds a '?'). `m_owed` counts the lines that ask
//   and whose reply no read has taken yet.
// - May still be answered: those owed lines, and every line sent before a read that failed (a time-out, a reply cut
//   short or one the caller could not use): such a read leaves the session out of step, since its reply, and any
//   reply behind it, may still come.
// - Proof: the meter answers in order, so a reply that only the latest line can send settles everything sent before
//   it. The proof is an attempt of the marker ("*OPC?", which every IEEE 488.2 meter answers "1") repeated k times in
//   one line; k runs from 2 to 6 and differs from every attempt still unanswered, so neither a single "1" (a reset's,
//   an error query's) nor an older attempt's reply passes for it. A meter answers the attempt in one message
//   ("1;1;1") or one reply per line ("1", "1", "1"); both count, and whichever way the meter answers the first time
//   is the way it is trusted to answer afterwards. An attempt whose reply is older than the latest settles itself
//   and every attempt before it. With every k in use the oldest attempt is given up as lost and its k taken again,
//   so the session never runs out of proofs and comes back by itself once the meter answers.
// - Before every query, whatever has arrived is dropped; input nobody asked for (anything but blanks and line ends,
//   which a meter may send behind a reply) means the replies may have shifted, and the session proves itself in
//   step. A query while a line of someone else's is still owed (a direct query left unread) proves step too: that
//   reply is then dropped.
// - A reply followed by more input than blanks and line ends while nothing else is owed fails: it may answer an
//   earlier command.
// - One call, one deadline (BeginCall): each transfer, the proof included, waits no longer than what is left of it.
// - A connection the meter closed fails every later transfer at once, with a text that says so.
// What no driver can tell: a line that arrives after the drain and before the own reply, and a meter that pauses
// inside its answer to one line while answering it one reply per line.
class CExchange {
public:
    CExchange(ILowLevelIo* io, IErrorReporter* reporter) : m_io(io), m_reporter(reporter) {}

    // The query that proves the session in step and its reply; an empty query: the meter has none, and a failed read
    // is waited out for one time-out instead.
    void SetMarker(const std::string& query, const std::string& reply)
    {
        m_markerQuery = query;
        m_markerReply = reply;
    }
    bool HasMarker() const { return !m_markerQuery.empty(); }
    void SetWriteTerminator(const std::string& terminator) { m_writeTerminator = terminator; }

    // ---- one call, one deadline ----
    void BeginCall(LONG timeoutMs)
    {
        m_deadline = CDeadline(timeoutMs);
        m_transfers = 0;
    }
    void EndCall() { m_deadline = CDeadline(); }

    // ---- the transfers, each under the call's deadline ----
    HRESULT Read(char* data, int count, int* received);
    HRESULT Discard(int count);
    HRESULT Write(const char* data, int size, int* sent);

    // ---- what was sent and read ----
    // A whole command line went out; whether it asks for a reply (AsksForReply of its text).
    void LineSent(bool asksForReply);
    static bool AsksForReply(std::string_view line);
    // A reply was read to its end.
    void ReplyEnded();
    // A read of a reply failed: it and what is behind it may still come.
    void ReplyLost();
    // A reply could not be used: it may answer another command.
    void MarkOutOfStep() { m_outOfStep = true; }
    bool OutOfStep() const { return m_outOfStep; }
    // A read of the device failed since the session was last in step.
    bool DeviceReadFailed() const { return m_deviceReadFailed; }

    // ---- the decisions ----
    // Before a query: in step, drops what has arrived; out of step (or owed a reply, or sent what nobody asked for),
    // proves step first.
    HRESULT BeforeQuery();
    // Before any other command: out of step, proves step first, so a late reply cannot answer a query sent next.
    HRESULT BeforeCommand() { return m_outOfStep ? Prove() : S_OK; }
    // Once a query's reply has been read to its end: true, and the session out of step, when more than blanks and
    // line ends had arrived behind it while no other reply was owed.
    bool InputBehindReply();
    // The connection is gone: every later call fails at once with the text.
    bool ConnectionLost() const { return m_connectionLost; }
    HRESULT ReportConnectionLost();
    // The same text under a status of the caller's (a direct transfer keeps VISA's own code).
    HRESULT ReportConnectionLost(HRESULT status);

private:
    HRESULT Due();
    HRESULT Failed(HRESULT status, bool read);
    HRESULT Drain(bool* meaningful);
    HRESULT Prove();
    HRESULT SendLine(const std::string& line);
    // Reads one message; its blanks and line ends cut off, as much as tells a proof.
    HRESULT NextMessage(std::string& head);
    // How many marker replies the message holds when it holds nothing else; 0 otherwise.
    int MarkerReplies(const std::string& head) const;
    HRESULT AwaitProof();
    void InStep();
    void Settle();

    ILowLevelIo* m_io;
    IErrorReporter* m_reporter;
    std::string m_markerQuery;
    std::string m_markerReply;
    std::string m_writeTerminator = "\n";
    CDeadline m_deadline;
    int m_transfers = 0; // of the current call
    bool m_outOfStep = false;
    bool m_deviceReadFailed = false;
    bool m_connectionLost = false;
    int m_owed = 0;
    // The attempts still unanswered, by their k, oldest first.
    std::vector<int> m_attempts;
    // How the meter answers an attempt, once it has: in one message or one reply per line.
    enum class Answers : std::uint8_t { Unknown, OneMessage, ReplyPerLine };
    Answers m_answers = Answers::Unknown;
};
