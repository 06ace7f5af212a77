#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include <comrt/com.h>

#include "io/session/Deadline.h"
#include "io/session/LineRules.h"
#include "io/session/ProofLedger.h"
#include "io/session/ReplyParser.h"
#include "io/session/ReplyRecord.h"

class IExchangeChannel;
class IErrorReporter;

// The exchange with the meter: the one place that sends to it, reads from it, throws input away and decides whether
// the session is in step. Every surface does its transfers through Send and Receive (the session's buffer for the
// driver's queries, commands and status poll, the direct reads and writes of every surface, the message object
// handed to programs), and the exchange learns what was sent and read from the bytes themselves: nobody reports it.
//
// The model.
// - Lines: what was sent is cut into lines at LF (a message's end closes its last line). A line asks for a reply
//   when one of its ';'-separated units holds a '?', and its reply then has one field per such unit (IEEE 488.2
//   answers a compound query in one message, fields joined by ';').
// - Answerable: the lines whose reply may still come, oldest first. In step, a reply read to its end answers the
//   oldest. A read that fails (a time-out, a reply cut short or one the caller could not use) leaves the session
//   out of step: that reply, and every one behind it, may still come.
// - Before a message that asks for a reply: in step with nothing answerable, whatever has arrived is dropped; if any
//   of it was more than blanks and line ends, replies may have shifted and the session proves step. Out of step, or
//   with a reply still owed to someone (a direct query left unread: its reply is then dropped), the session proves
//   step first. Any other message proves step first when out of step, so a late reply cannot answer what follows it.
// - The proof: the marker ("*OPC?", which IEEE 488.2 meters answer "1") repeated k times in one line. The ledger
//   (CProofLedger) chooses k so that no line still owed could answer with k fields: not a whole reply, not the rest
//   of one that a read gave up on or stopped inside (a line of f fields may show any count up to f), not an earlier
//   proof's (an answered proof frees its count). Only the whole reply proves: k fields in one message, each the
//   marker's reply ("1", or "+1") and nothing else. The meter answers in order, so a proof's reply settles every line
//   sent before it; while awaiting it, other replies are read and dropped. A proof line and its reply fit in the
//   time-out at the line's speed and in a few hundred bytes (a meter's input buffer is small); rather than send a
//   longer one, or more than kMostProofs unanswered, the session waits each call's time-out for the answers of the
//   proofs it sent, so a meter stopped however long comes back by itself once it answers. Only a line asking more
//   replies than any proof may hold makes the session give up. Nothing is ever guessed.
// - Judged where read: a reader hands its verdict to the exchange (Refuse), and an operation that fails on a reply
//   it had begun to take leaves the session out of step by itself (EndOperation), so no reader has to remember it.
// - The program's own I/O: lines a program sends (SendDirect) are owed to its direct reads (ReceiveDirect). A
//   driver call that drops such a reply, or a session out of step with nothing of the program's owed, makes the next
//   direct read fail at once instead of handing over whatever comes next. A reply read in part, or not yet begun
//   when a direct read timed out, stays the program's: the next direct read reads on.
// - Whole replies (CReplyRecord): every read takes its bytes through the record, which knows where the current reply
//   ends (its line end, or a definite block's stated length however reads cut it) and whose it is. Once its reader
//   moves on (a new message), or a failed read dropped part of it, its rest is nobody's: no read hands it out, and
//   the proof that follows drops it. The drain while a reply may be on its way and the reads that await a proof take
//   their bytes through the record too, so a definite block whose head they meet is dropped to its stated length,
//   and no line of its data passes for a proof's reply. A driver read that would start a reply while the session is
//   out of step fails, since what comes may be the tail of a reply whose head was dropped. A line the program leaves
//   without its end is ended (the write terminator) before the driver sends anything of its own, so no driver byte
//   ever joins it.
// - Behind a reply: once a reader has taken a whole reply and nothing else is owed, input behind it (more than blanks
//   and line ends) fails the read, since the reply may answer an earlier command, and the session proves step before its next
//   query. The channel looks at what has arrived; on a serial line it also waits as long as a few characters take.
//   What arrives, or has not yet, only ever makes the session more careful, never more trusting.
// - One operation, one deadline (BeginOperation): each transfer waits no longer than what is left of the operation's
//   time-out, a time-out's text quotes that time-out, and nothing is written once it has passed. A proof is an
//   operation of its own under the same time-out, before the caller's, which then has its whole time-out.
// - A connection the meter closed fails every later transfer at once, with a text that says so; before the meter has
//   answered anything, the text says the resource may be no meter or refused the connection, and quotes the start of
//   what it sent unasked (a refusal says why).
// What no driver can tell: a reply that arrives after the drain and before the own reply when the own reply then
// comes too late to be seen behind it. From a meter slower than the program's calls that repeats a reply, every own
// reply comes that way, and readings stay one behind until a call fails or a query finds a reply waiting.
class CExchange {
public:
    // `io`: the channel to the meter, which the session hands to the exchange alone. `rules` (the terminators and the
    // proof's query) belong to the session and outlive the exchange.
    CExchange(IExchangeChannel* io, IErrorReporter* reporter, const CLineRules& rules)
        : m_io(io), m_reporter(reporter), m_rules(rules)
    {
    }
    const CLineRules& Rules() const { return m_rules; }

    // ---- one operation, one deadline ----
    void BeginOperation(LONG timeoutMs)
    {
        m_deadline = CDeadline(timeoutMs);
        m_transferred = false;
        m_fault = ReplyFault::None;
        m_cause.clear();
        m_receivedInOperation = false;
    }
    // Ends the operation with the reader's result. An operation that failed on a reply it had begun to take (the
    // reader refused it, or gave up on it) leaves the session out of step: that reply may answer another command.
    void EndOperation(HRESULT result);
    // What kept the current operation from its reply, once it failed (None while nothing did), and its cause: the
    // failure's own text, without a heading.
    ReplyFault Fault() const { return m_fault; }
    const std::string& FaultCause() const { return m_cause; }

    // ---- the transfers ----
    // Sends part of a message, or its end (`ends`). Before a message's first part the session is made ready for it
    // (see the model); the lines sent are recorded. SendDirect sends a program's own message: its replies are owed
    // to the program's direct reads.
    HRESULT Send(const char* data, int size, int* sent, bool ends) { return SendAs(data, size, sent, ends, false); }
    HRESULT SendDirect(const char* data, int size, int* sent, bool ends)
    {
        return SendAs(data, size, sent, ends, true);
    }
    // Reads up to `count` bytes of the current reply; IO_S_MORE_DATA when it goes on.
    HRESULT Receive(char* data, int count, int* received);
    // A program's direct read: the reply the program is owed, or, in step with nothing owed, what the meter sends; a
    // definite block to the length its header states (or the count).
    // Fails at once, with a text that says why, when the driver dropped the program's reply or the session is out of
    // step with nothing of the program's owed: what would come is nobody's answer to the program.
    HRESULT ReceiveDirect(char* data, int count, int* received);
    // Once a reader has taken a whole reply (a message may end inside a block's data, so only the reader knows):
    // fails, and leaves the session out of step, when input stands behind it while nothing else is owed.
    HRESULT NothingBehind();
    // A whole reply the reader refused (not its shape, or a NUL inside): the session is out of step, and the failure
    // quotes the reply to `command`.
    HRESULT Refuse(std::string_view command, std::string_view reply);
    // Whether the next message asks for a reply (AsksForReply of its first part).
    static bool AsksForReply(std::string_view part);
    // A part of the current message went out, its end has not: the next part continues it.
    bool MessageOpen() const { return m_messageOpen; }
    bool OutOfStep() const { return m_outOfStep; }
    // The program's claim on a reply stands: one read in part, or one owed it that has not begun.
    bool ProgramAwaits() const
    {
        return m_record.InReply() ? m_record.Owner() == ReplyOwner::Program : m_record.ProgramFirst();
    }
    // For a direct read's time-out: " ..." when the program's last write ended without a line end, so that the
    // instrument may still wait for the rest of that command; empty otherwise.
    std::string UnendedWriteNote() const
    {
        if (m_lineOpen) {
            return " The last direct write ended without a line end: the instrument may still be waiting for the "
                   "rest of that command.";
        }
        return m_driverEnded != DriverEnded::No
                   ? " The program's direct write before a call of the driver had no line end, and the driver ended "
                     "it before its own command: the instrument took that part as a command of its own, and what "
                     "the program wrote after the call as another."
                   : std::string();
    }
    // What the instrument sent unasked before it answered anything (its first line, shown safely), else empty.
    std::string Unasked() const { return m_answered ? std::string() : m_unasked; }
    // For the session's own readers that refuse a reply held in the buffer from an earlier transfer.
    void Distrust()
    {
        m_outOfStep = true;
        Note(ReplyFault::Refused);
    }

    // ---- a closed connection ----
    bool ConnectionLost() const { return m_connectionLost; }
    HRESULT ReportConnectionLost();
    // The same text under a status of the caller's (a direct transfer keeps VISA's own code).
    HRESULT ReportConnectionLost(HRESULT status);

private:
    // A line that may still be answered: its reply's field count, whether it is a proof, and whether a program sent
    // it for its own direct reads.
    using Line = CReplyRecord::Owed;

    HRESULT SendAs(const char* data, int size, int* sent, bool ends, bool program);
    // The first failure of the operation is the one it keeps, with its cause: the text its report gave.
    void Note(ReplyFault fault, std::string cause = {});
    HRESULT Report(ReplyFault fault, HRESULT (IErrorReporter::*report)(const std::string&), std::string cause);
    HRESULT ReportStatus(ReplyFault fault, HRESULT status, std::string cause);
    static std::string ChannelText();

    HRESULT Due(bool read = false);
    HRESULT PastDeadline(bool read);
    // `partialWait`: the read waited for what was left of the operation's time-out, not all of it.
    HRESULT Failed(HRESULT status, bool read, bool partialWait = false);
    HRESULT ReceiveAs(char* data, int count, int* received, ReplyOwner reader);
    // Why `reader` may not take the next bytes (empty when it may).
    std::string NotYours(ReplyOwner reader) const;
    // No line is owed whole to the program any more.
    void DropProgramClaims();
    HRESULT Ready(bool asks);
    HRESULT Drain(bool* meaningful);
    // The drain while a reply may be on its way: `keep` the start of what it drops for the texts.
    HRESULT DrainThroughRecord(bool* meaningful, bool keep);
    void KeepUnasked(std::string_view head);
    // Keeps the first line of the message being received; `starts`: these bytes begin a new message.
    void KeepLastLine(std::string_view bytes, bool starts);
    std::string UnaskedText() const;
    std::string ConnectionLostText() const;
    // The advice that ends a text: `open` on an open session, to check and call Initialize again while opening one.
    std::string Advice(std::string_view open) const;
    HRESULT Prove();
    HRESULT DropRestOfBlock();
    HRESULT SendProof(int fields);
    // The most fields a proof and its reply carry within the operation's time-out at the line's speed, and the most
    // any proof line may hold.
    int ProofFieldsInTime() const;
    int ProofFieldsAtMost() const;
    HRESULT EndProgramLine();
    // A write that failed, or sent less than it was given, may have left part of a line with the meter: nothing of
    // the line being sent stands any more, and the session is out of step.
    HRESULT WriteFailed(HRESULT status);
    HRESULT GiveUp();
    // `full`: no new proof may be sent, and none was sent now.
    HRESULT AwaitProof(bool full);
    HRESULT ReportProofUnanswered(bool full, const std::string& odd, ReplyFault unanswered);
    HRESULT NextMessage(std::string& head);
    int MarkerFields(std::string_view head) const;
    void ReplyEnded();
    void Record(const char* data, int size, bool ends);
    void Answerable(Line line);
    // Lines answered by a read (`answered`), or whose replies were dropped, as a proof's reply settles them.
    void Settle(std::size_t count, bool answered = false);
    bool ProgramOwed() const;
    HRESULT ReceiveOwed(char* data, int count, int* received);
    void InStep();

    IExchangeChannel* m_io;
    IErrorReporter* m_reporter;
    const CLineRules& m_rules;
    CDeadline m_deadline;
    bool m_transferred = false; // in the current operation: once its deadline has passed, no transfer starts
    ReplyFault m_fault = ReplyFault::None; // of the current operation
    std::string m_cause;
    bool m_receivedInOperation = false;
    CReplyRecord m_record;
    bool m_programDropped = false; // a line of the program's was dropped since the program last sent
    bool m_sendingProgram = false; // the message being sent is a program's
    bool m_outOfStep = false;
    bool m_connectionLost = false;
    bool m_gaveUp = false;
    bool m_answered = false;  // the meter has answered a line on this connection
    std::string m_unasked;    // the start of what it sent unasked before that
    bool m_messageOpen = false; // a part of the current message went out, its end has not
    bool m_lineOpen = false;    // the program's last write ended without a line end: the meter waits for the rest
    // Whether the driver ended a line the program had left open, and whether the program has written since: the
    // program's next line after that one starts afresh.
    enum class DriverEnded { No, Ended, ProgramWroteOn };
    DriverEnded m_driverEnded = DriverEnded::No;
    std::string m_lastLine;       // the first line of the latest message received, shown safely
    bool m_lastLineDone = false;  // its line end was met
    // The lines that may still be answered, oldest first: the record's.
    std::deque<Line>& m_answerable = m_record.OwedLines();
    CProofLedger m_ledger; // the answerable lines as the proof sees them
    bool m_restDue = false; // a proof's wait gave up inside a message: the next one read is its rest
};
