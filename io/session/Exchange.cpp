// The exchange with the meter: transfers under the operation's deadline, the record of what may still be answered,
// the drain before a query, the check behind a reply and the proof of step.
#include "io/session/Exchange.h"

#include <algorithm>
#include <numeric>
#include <span>
#include <utility>
#include <vector>

#include <comrt/errorinfo.h>

#include "contracts/IErrorReporter.h"
#include "contracts/ReplyQuote.h"
#include "io/format/IIoBuffer.h"
#include "io/session/BlockHeader.h"
#include "io/session/IExchangeChannel.h"

namespace {

// Pieces in which a message is read while awaiting the proof.
constexpr int kPiece = 1000;
// Of a message read while awaiting the proof, what is kept besides the longest proof's reply.
constexpr std::size_t kSlack = 64;
// The most bytes a proof line may take, its line end included: a meter's input buffer is small.
constexpr long long kProofBytesAtMost = 256;
// Of what a drain drops before the meter has answered anything, what is kept for the texts.
constexpr int kShown = 120;

constexpr std::string_view kBlanks = " \t\r\n";

std::string_view Trimmed(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

std::string Repeated(const std::string& text, int times)
{
    std::string line = text;
    for (int i = 1; i < times; ++i) {
        line += ";" + text;
    }
    return line;
}

// Of a line the instrument sent, as much as a text quotes.
constexpr std::size_t kShownLine = 120;

} // namespace

// ---- transfers ----

std::string CExchange::ChannelText()
{
    // Read without taking it: the channel's report stays the caller's.
    IErrorInfo* info = nullptr;
    if (GetErrorInfo(0, &info) != S_OK || info == nullptr) {
        return {};
    }
    std::string text;
    BSTR description = nullptr;
    if (SUCCEEDED(info->GetDescription(&description))) {
        text = NarrowFromBstr(description);
    }
    SysFreeString(description);
    SetErrorInfo(0, info);
    info->Release();
    return text;
}

void CExchange::Note(ReplyFault fault, std::string cause)
{
    if (m_fault == ReplyFault::None) {
        m_fault = fault;
        m_cause = std::move(cause);
    }
}

HRESULT CExchange::Report(ReplyFault fault, HRESULT (IErrorReporter::*report)(const std::string&), std::string cause)
{
    Note(fault, cause);
    SetErrorInfo(0, nullptr); // the text is the cause, not what an earlier transfer left on the thread
    return (m_reporter->*report)(cause);
}

HRESULT CExchange::ReportStatus(ReplyFault fault, HRESULT status, std::string cause)
{
    Note(fault, cause);
    SetErrorInfo(0, nullptr);
    return m_reporter->ReportText(status, cause);
}

HRESULT CExchange::Due(bool read)
{
    if (m_connectionLost) {
        return ReportConnectionLost();
    }
    if (m_gaveUp) {
        return GiveUp();
    }
    if (std::exchange(m_transferred, true) && m_deadline.Passed()) {
        return PastDeadline(read);
    }
    return S_OK;
}

HRESULT CExchange::PastDeadline(bool read)
{
    // What the operation left unread, or half sent, may still be answered.
    m_outOfStep = true;
    return Report(read ? ReplyFault::NoReply : ReplyFault::Other, &IErrorReporter::ReportIoTimeout,
                  "The operation did not complete within its time-out of " + std::to_string(m_deadline.SpanMs()) +
                      " ms.");
}

HRESULT CExchange::Failed(HRESULT status, bool read, bool partialWait)
{
    if (m_io->ConnectionLost(status)) {
        return ReportConnectionLost();
    }
    // A read that failed leaves its reply, and all behind it, still to come; a write that failed may have left part
    // of a line with the meter, which the next line would join.
    m_outOfStep = true;
    const ReplyFault kind = read && m_io->TimedOut(status) ? ReplyFault::NoReply : ReplyFault::Other;
    if (kind == ReplyFault::NoReply && partialWait) {
        // The channel's own text quotes what was left of the operation's time-out; the operation's is the one set.
        return ReportStatus(kind, status, "Timeout expired before the read completed (the operation's time-out of " +
                                              std::to_string(m_deadline.SpanMs()) + " ms).");
    }
    Note(kind, ChannelText()); // the channel's own report stays on the thread
    return status;
}

bool CExchange::AsksForReply(std::string_view part)
{
    return part.find('?') != std::string_view::npos;
}

HRESULT CExchange::SendAs(const char* data, int size, int* sent, bool ends, bool program)
{
    if (const HRESULT due = Due(); FAILED(due)) {
        return due;
    }
    if (!m_messageOpen && !(program && m_lineOpen)) {
        // Whoever read the current reply moves on: its rest is nobody's, never the start of the next reply.
        m_record.Abandon();
        // A line the program left without its end is ended before the driver sends a byte of its own, so that the
        // driver's bytes never join it; the reply it asks for is counted as the program's.
        if (!program && m_lineOpen) {
            if (const HRESULT ended = EndProgramLine(); FAILED(ended)) {
                return ended;
            }
        }
        const HRESULT ready = Ready(AsksForReply({data, static_cast<std::size_t>(std::max(size, 0))}));
        if (FAILED(ready)) {
            return ready;
        }
        m_sendingProgram = program;
        if (program) {
            m_programDropped = false; // what the program asks now is owed to it again
            if (m_driverEnded == DriverEnded::ProgramWroteOn && !m_lineOpen) {
                m_driverEnded = DriverEnded::No; // a line of its own, after the one the driver ended
            } else if (m_driverEnded == DriverEnded::Ended) {
                m_driverEnded = DriverEnded::ProgramWroteOn;
            }
        }
        // Nothing is written once the operation's deadline has passed: its reply would come for nobody.
        if (m_transferred && m_deadline.Passed()) {
            return PastDeadline(false);
        }
    }
    int written = 0;
    const HRESULT hr = m_io->LowLevelWriteNoPoll(data, size, &written, m_deadline.TransferTimeout());
    if (sent != nullptr) {
        *sent = written;
    }
    if (FAILED(hr) || written < size) {
        return WriteFailed(hr);
    }
    Record(data, size, ends && !program);
    m_messageOpen = !ends;
    if (program && size > 0) {
        m_lineOpen = data[size - 1] != '\n';
    }
    return hr;
}

HRESULT CExchange::EndProgramLine()
{
    int written = 0;
    const auto size = static_cast<int>(m_rules.writeTerminator.size());
    const HRESULT hr =
        m_io->LowLevelWriteNoPoll(m_rules.writeTerminator.data(), size, &written, m_deadline.TransferTimeout());
    if (FAILED(hr)) {
        return WriteFailed(hr);
    }
    if (written < size) {
        // The driver's own bytes would join the program's line: the call stops here.
        WriteFailed(hr);
        return Report(ReplyFault::Other, &IErrorReporter::ReportIoError,
                      "The line end that completes the program's last direct write could not be sent whole, so the "
                      "driver sent nothing of its own. The session proves it is in step with the instrument before "
                      "its next command.");
    }
    m_lineOpen = false;
    m_driverEnded = DriverEnded::Ended;
    m_sendingProgram = true;
    Record(m_rules.writeTerminator.data(), size, true);
    return hr;
}

HRESULT CExchange::WriteFailed(HRESULT status)
{
    m_messageOpen = false;
    m_lineOpen = false;
    m_record.LineBroken();
    if (FAILED(status)) {
        return Failed(status, false);
    }
    m_outOfStep = true;
    return status;
}

HRESULT CExchange::Receive(char* data, int count, int* received)
{
    return ReceiveAs(data, count, received, ReplyOwner::Driver);
}

void CExchange::DropProgramClaims()
{
    for (Line& line : m_answerable) {
        line.program = false;
    }
}

std::string CExchange::NotYours(ReplyOwner reader) const
{
    if (m_record.InReply()) {
        if (m_record.Owner() == reader) {
            return {};
        }
        if (m_record.Owner() == ReplyOwner::Nobody) {
            return "The rest of an earlier reply, which its reader left or a failed read cut, may still come, and it "
                   "would pass for a reply of its own, so nothing was read. Write the query again; the session proves "
                   "it is in step with the instrument first";
        }
        return reader == ReplyOwner::Program
                   ? "The program is owed no reply: the rest of the driver's own is still to come, so nothing was read"
                   : "The rest of a reply the program read in part is still to come and is the program's, so the "
                     "driver read nothing. Write the query again";
    }
    return {};
}

HRESULT CExchange::ReceiveAs(char* data, int count, int* received, ReplyOwner reader)
{
    if (received != nullptr) {
        *received = 0;
    }
    if (const HRESULT due = Due(true); FAILED(due)) {
        return due;
    }
    if (const std::string why = NotYours(reader); !why.empty()) {
        m_outOfStep = true;
        return Report(ReplyFault::Other, &IErrorReporter::ReportIoError, why);
    }
    int got = 0;
    const LONG wait = m_deadline.TransferTimeout();
    const bool starts = !m_record.InReply();
    const HRESULT hr = m_io->LowLevelReadNoPoll(data, count, &got, wait);
    const std::string_view bytes(data, static_cast<std::size_t>(std::clamp(got, 0, std::max(count, 0))));
    if (received != nullptr) {
        *received = static_cast<int>(bytes.size());
    }
    if (m_ledger.Proofs() > 0 && (FAILED(hr) || hr == IO_S_MORE_DATA)) {
        m_ledger.Cut(); // this read may have stopped inside a proof's reply
    }
    if (FAILED(hr)) {
        if (!bytes.empty()) {
            // Part of the reply is gone with the failed read: its rest is nobody's.
            m_record.Lost(bytes);
            DropProgramClaims();
        } else if (reader == ReplyOwner::Program && ProgramAwaits() && !m_io->ConnectionLost(hr)) {
            // Nothing of the reply came: it is still the program's, and the record still whole.
            const bool outOfStep = m_outOfStep;
            const HRESULT failed = Failed(hr, true, m_deadline.PartOf(wait));
            m_outOfStep = outOfStep;
            return failed;
        }
        return Failed(hr, true, m_deadline.PartOf(wait));
    }
    m_receivedInOperation = m_receivedInOperation || !bytes.empty();
    KeepLastLine(bytes, starts);
    if (m_record.Took(bytes, hr != IO_S_MORE_DATA, reader)) {
        ReplyEnded();
    }
    return hr;
}

HRESULT CExchange::ReceiveOwed(char* data, int count, int* received)
{
    // A definite block is read to the length its header states, or to the count: a termination character in its
    // data ends no message, and the line it answers is owed until the block's end.
    int total = 0;
    HRESULT hr = S_OK;
    for (;;) {
        int got = 0;
        hr = ReceiveAs(data + total, count - total, &got, ReplyOwner::Program);
        if (FAILED(hr)) {
            return hr;
        }
        total += got;
        if (hr != IO_S_MORE_DATA && m_record.InReply()) {
            hr = IO_S_MORE_DATA;
            if (total < count && got > 0) {
                continue;
            }
        }
        break;
    }
    if (received != nullptr) {
        *received = total;
    }
    if (!m_record.InReply() && m_record.IndefiniteEnded()) {
        // Only END ends an indefinite block, and the channel cannot show it: its rest may still come.
        m_outOfStep = true;
    }
    return hr;
}

bool CExchange::ProgramOwed() const
{
    return std::any_of(m_answerable.begin(), m_answerable.end(), [](const Line& line) { return line.program; });
}

HRESULT CExchange::ReceiveDirect(char* data, int count, int* received)
{
    if (received != nullptr) {
        *received = 0;
    }
    if (m_connectionLost || m_gaveUp) {
        return Due(true);
    }
    std::string why;
    if (m_record.InReply()) {
        if (m_record.Owner() == ReplyOwner::Program) {
            return ReceiveOwed(data, count, received); // the rest of the reply it read in part
        }
        why = NotYours(ReplyOwner::Program);
    } else if (m_programDropped) {
        why = "The reply to the program's query was dropped: a call of the driver came between the program's write "
              "and this read, and the driver drops what it is not owed before its own query. Write the query again";
    } else if (ProgramOwed() || (!m_outOfStep && m_answerable.empty())) {
        return ReceiveOwed(data, count, received);
    } else if (m_outOfStep) {
        why = m_record.IndefiniteEnded()
                  ? "The last reply was an indefinite block (\"#0\"), which only the instrument's END ends, so its "
                    "rest may still come and nothing was read. Write the query again; the session proves it is in "
                    "step with the instrument first"
                  : "An earlier read failed or gave up inside a reply, and the program is owed no reply, so what would "
                    "come next may be the rest of another command's: nothing was read. Write the query again; the "
                    "session proves it is in step with the instrument first";
    } else {
        why = "The program is owed no reply: the driver's own is still to come, so nothing was read";
    }
    m_outOfStep = m_outOfStep || m_record.InReply();
    return Report(ReplyFault::Other, &IErrorReporter::ReportIoError, why);
}

// ---- what a text advises ----

// `open` on a session that is open: what brings it back. While the driver opens the session (Initialize) there is
// none to close, reset or call again, so the advice is to check the resource and the instrument and call Initialize
// again; it starts a sentence where `open` does.
std::string CExchange::Advice(std::string_view open) const
{
    if (m_reporter == nullptr || !m_reporter->Opening()) {
        return std::string(open);
    }
    return OpeningAdvice(!open.empty() && open.front() >= 'A' && open.front() <= 'Z');
}

std::string CExchange::ConnectionLostText() const
{
    if (m_answered) {
        // The last line may say why (a peer that sends a refusal and closes).
        return "The instrument closed the connection" +
               (m_lastLine.empty() ? std::string() : " after it sent '" + m_lastLine + "'") +
               ", so no call reaches it any more: " + Advice("close the session and Initialize it again");
    }
    return "The instrument closed the connection before it answered anything: the resource may be no meter of this "
           "driver, or it refused the connection" +
           UnaskedText() + ". " +
           Advice("Check the resource name and the instrument, then Close the session and Initialize it again");
}

HRESULT CExchange::ReportConnectionLost()
{
    m_connectionLost = true;
    // The channel's own text says less: the text below is the cause.
    return Report(ReplyFault::Other, &IErrorReporter::ReportIoError, ConnectionLostText());
}

HRESULT CExchange::ReportConnectionLost(HRESULT status)
{
    m_connectionLost = true;
    return ReportStatus(ReplyFault::Other, status, ConnectionLostText() + ".");
}

// ---- the record of what may still be answered ----

void CExchange::Answerable(Line line)
{
    m_answerable.push_back(line);
    m_ledger.Owe(line.fields, line.proof);
}

void CExchange::Settle(std::size_t count, bool answered)
{
    for (; count > 0 && !m_answerable.empty(); --count) {
        const Line line = m_answerable.front();
        m_answerable.pop_front();
        m_programDropped = m_programDropped || (line.program && !answered);
        m_ledger.Settle(1);
    }
}

void CExchange::Record(const char* data, int size, bool ends)
{
    const std::size_t added =
        m_record.Sent({data, static_cast<std::size_t>(std::max(size, 0))}, ends, m_sendingProgram);
    // The record closed them; they are counted as every answerable line is.
    const std::vector<Line> closed(m_answerable.end() - static_cast<std::ptrdiff_t>(added), m_answerable.end());
    m_answerable.resize(m_answerable.size() - added);
    for (const Line& line : closed) {
        Answerable(line);
    }
}

void CExchange::ReplyEnded()
{
    if (!m_outOfStep) {
        // Out of step nothing is matched to a line: the next message proves step.
        Settle(1, true);
        m_answered = true;
    }
}

HRESULT CExchange::NothingBehind()
{
    if (m_outOfStep || !m_answerable.empty() || !m_io->InputBehind()) {
        return S_OK;
    }
    bool meaningful = false;
    if (FAILED(Drain(&meaningful)) || !meaningful) {
        return S_OK; // a failure is the next call's to tell
    }
    m_outOfStep = true;
    // The text below is the cause, not what an earlier transfer left.
    return Report(ReplyFault::Behind, &IErrorReporter::ReportIoError,
                  "The reply was followed by more input that no command asked for, so it may answer an earlier "
                  "command and was not used. The session proves it is in step with the instrument before its next "
                  "command.");
}

void CExchange::EndOperation(HRESULT result)
{
    m_deadline = CDeadline();
    if (FAILED(result) && m_fault == ReplyFault::None && (m_receivedInOperation || m_record.InReply())) {
        // The reader refused or gave up on a reply it had begun to take: that reply, or its rest, may still come.
        m_outOfStep = true;
        m_fault = ReplyFault::Refused;
    }
    if (FAILED(result) && m_receivedInOperation && m_record.InReply()) {
        // A failed read hands nothing out: what it took of the reply is dropped, and the rest is nobody's.
        m_record.Abandon();
        DropProgramClaims();
        m_outOfStep = true;
    }
}

HRESULT CExchange::Refuse(std::string_view command, std::string_view reply)
{
    m_outOfStep = true;
    return Report(ReplyFault::Refused, &IErrorReporter::ReportUnexpectedResponse, ReplyQuote(command, reply));
}

void CExchange::InStep()
{
    m_outOfStep = false;
    m_restDue = false;
    Settle(m_answerable.size());
    m_record.Restart(); // the proof's reply came after everything sent before it
}

// ---- before a message ----

HRESULT CExchange::Drain(bool* meaningful)
{
    // Before the meter has answered anything, what it sent unasked may say why it will not (a peer that refuses the
    // connection): the start of it is kept for the texts.
    const bool keep = !m_answered && m_unasked.empty();
    if (!m_answerable.empty() || m_record.InReply()) {
        return DrainThroughRecord(meaningful, keep);
    }
    char head[kShown];
    int kept = 0;
    const HRESULT drained = m_io->DropArrivedInput(meaningful, keep ? std::span<char>(head) : std::span<char>(), &kept);
    if (keep) {
        KeepUnasked(std::string_view(head, static_cast<std::size_t>(std::clamp(kept, 0, kShown))));
    }
    return FAILED(drained) ? Failed(drained, false) : S_OK;
}

void CExchange::KeepLastLine(std::string_view bytes, bool starts)
{
    if (starts) {
        m_lastLine.clear();
        m_lastLineDone = false;
    }
    // Line ends before the first line are skipped; a long reply is looked at only up to its first line end.
    while (!m_lastLineDone && !bytes.empty()) {
        const std::size_t end = std::min(bytes.find('\r'), bytes.find('\n')); // each a memchr
        const std::string_view line = bytes.substr(0, end);
        for (const char c : line.substr(0, kShownLine - std::min(kShownLine, m_lastLine.size()))) {
            m_lastLine += c >= 0x20 && c < 0x7F ? c : '?';
        }
        if (end == std::string_view::npos) {
            return;
        }
        m_lastLineDone = !m_lastLine.empty();
        bytes.remove_prefix(end + 1);
    }
}

HRESULT CExchange::DrainThroughRecord(bool* meaningful, bool keep)
{
    // A reply may be on its way, its head among what has arrived: the bytes go through the record, so that a definite
    // block whose head is dropped here is dropped to its stated length, and no line of its data is left to pass for
    // a reply of its own.
    *meaningful = false;
    std::string head;
    char piece[kPiece];
    for (;;) {
        if (const HRESULT due = Due(true); FAILED(due)) {
            return due;
        }
        int got = 0;
        const HRESULT hr = m_io->LowLevelReadNoPoll(piece, kPiece, &got, 0); // what has arrived, no wait
        const std::string_view bytes(piece, static_cast<std::size_t>(std::clamp(got, 0, kPiece)));
        *meaningful = *meaningful || bytes.find_first_not_of(kBlanks) != std::string_view::npos;
        if (keep && head.size() < static_cast<std::size_t>(kShown)) {
            head.append(bytes.substr(0, kShown - head.size()));
        }
        if (FAILED(hr)) {
            m_record.Lost(bytes);
            if (keep) {
                KeepUnasked(head);
            }
            if (!m_io->TimedOut(hr)) {
                return Failed(hr, false);
            }
            SetErrorInfo(0, nullptr); // nothing more has arrived, which is no failure
            break;
        }
        m_record.Took(bytes, hr != IO_S_MORE_DATA, ReplyOwner::Nobody);
    }
    return DropRestOfBlock();
}

void CExchange::KeepUnasked(std::string_view head)
{
    // Its first line, shown safely.
    for (const char c : head) {
        if (c == '\r' || c == '\n') {
            if (!m_unasked.empty()) {
                break;
            }
            continue;
        }
        m_unasked += c >= 0x20 && c < 0x7F ? c : '?';
    }
}

std::string CExchange::UnaskedText() const
{
    return m_answered || m_unasked.empty()
               ? std::string()
               : "; before it answered anything, the instrument sent '" + m_unasked + "', which may say why";
}

HRESULT CExchange::Ready(bool asks)
{
    if (!m_outOfStep && asks && m_answerable.empty()) {
        bool meaningful = false;
        if (const HRESULT hr = Drain(&meaningful); FAILED(hr)) {
            return hr;
        }
        // The meter sent what nobody asked for, or cut a block short: replies may have shifted.
        m_outOfStep = m_outOfStep || meaningful;
    } else if (asks) {
        m_outOfStep = true; // a reply owed to someone else would answer this query
    }
    return m_outOfStep ? Prove() : S_OK;
}

// ---- the proof ----

HRESULT CExchange::GiveUp()
{
    m_gaveUp = true;
    return Report(ReplyFault::Other, &IErrorReporter::ReportIoError,
                  "A line sent to the instrument asks for more replies than a proof of step (\"" + m_rules.markerQuery +
                      "\" repeated) may hold, so the session cannot prove it is in step and trusts no reply any "
                      "more: " +
                      Advice("close the session and Initialize it again"));
}

HRESULT CExchange::Prove()
{
    // An operation of its own under the time-out in force; the caller's operation then starts with its whole
    // time-out, so a meter that answers within it comes back after a late reply.
    const LONG timeout = m_deadline.Timeout();
    m_deadline = CDeadline(timeout);
    m_transferred = false;
    const CProofLedger::Next next = m_ledger.Choose(ProofFieldsInTime(), ProofFieldsAtMost());
    const HRESULT hr = next.step == CProofLedger::Step::Send ? SendProof(next.fields)
                       : next.step == CProofLedger::Step::Wait ? AwaitProof(true)
                                                                : GiveUp();
    m_deadline = CDeadline(timeout);
    m_transferred = false;
    return hr;
}

HRESULT CExchange::DropRestOfBlock()
{
    // A definite block whose reader moved on is dropped to the length its header states: any line in its data could
    // pass for a proof's reply. An operation of its own, as a proof is, so the operation behind it keeps its whole
    // time-out.
    if (m_record.BlockLeft() == 0) {
        return S_OK;
    }
    const LONG timeout = m_deadline.Timeout();
    m_deadline = CDeadline(timeout);
    m_transferred = false;
    HRESULT result = S_OK;
    bool came = false;
    char piece[kPiece];
    while (m_record.BlockLeft() > 0) {
        if (const HRESULT due = Due(true); FAILED(due)) {
            result = due;
            break;
        }
        int got = 0;
        const int wanted = static_cast<int>(std::min<std::size_t>(m_record.BlockLeft(), kPiece));
        const HRESULT hr = m_io->LowLevelReadNoPoll(piece, wanted, &got, m_deadline.TransferTimeout());
        const std::string_view bytes(piece, static_cast<std::size_t>(std::clamp(got, 0, wanted)));
        came = came || !bytes.empty();
        if (FAILED(hr)) {
            m_record.Lost(bytes);
            if (!came && m_io->TimedOut(hr)) {
                // Silent for a whole time-out inside the block: the meter cut it short (a clear, a restart). Its
                // rest is given up, and the session proves step before it trusts a reply again.
                m_record.Restart();
                m_outOfStep = true;
                SetErrorInfo(0, nullptr);
                break;
            }
            result = Failed(hr, true);
            break;
        }
        m_record.Took(bytes, hr != IO_S_MORE_DATA, ReplyOwner::Nobody);
    }
    m_deadline = CDeadline(timeout);
    m_transferred = false;
    return result;
}

int CExchange::ProofFieldsAtMost() const
{
    const auto each = static_cast<long long>(m_rules.markerQuery.size()) + 1;
    const auto end = static_cast<long long>(m_rules.writeTerminator.size());
    return static_cast<int>(std::max<long long>(0, (kProofBytesAtMost - end + 1) / each));
}

int CExchange::ProofFieldsInTime() const
{
    const long perSecond = m_io->LineBytesPerSecond();
    const LONG timeout = m_deadline.Timeout();
    if (perSecond <= 0 || timeout < 0) {
        return ProofFieldsAtMost();
    }
    // k fields: k queries joined by ';' and the line end out, k replies joined by ';' and the line end back.
    const long long bytes = static_cast<long long>(timeout) * perSecond / 1000;
    const auto fixed = static_cast<long long>(m_rules.writeTerminator.size() + m_rules.readTerminator.size()) - 2;
    const auto each = static_cast<long long>(m_rules.markerQuery.size() + m_rules.markerReply.size()) + 2;
    return static_cast<int>(std::clamp<long long>((bytes - fixed) / each, 0, ProofFieldsAtMost()));
}

HRESULT CExchange::SendProof(int fields)
{
    if (const HRESULT dropped = DropRestOfBlock(); FAILED(dropped)) {
        return dropped;
    }
    if (m_ledger.Proofs() == 0) {
        // Stale input needs no waiting for. With proofs outstanding it is read instead: their replies may be in it.
        bool meaningful = false;
        if (const HRESULT drained = Drain(&meaningful); FAILED(drained)) {
            return drained;
        }
    }
    const std::string line = Repeated(m_rules.markerQuery, fields) + m_rules.writeTerminator;
    int sent = 0;
    const HRESULT hr = m_io->LowLevelWriteNoPoll(line.data(), static_cast<int>(line.size()), &sent,
                                                 m_deadline.TransferTimeout());
    if (FAILED(hr) || sent != static_cast<int>(line.size())) {
        if (FAILED(hr) && m_io->ConnectionLost(hr)) {
            return ReportConnectionLost();
        }
        return Report(ReplyFault::Other, &IErrorReporter::ReportIoError,
                      "The session is out of step with the instrument, and \"" + m_rules.markerQuery +
                          "\", which would bring it back in step, could not be sent. " +
                          Advice("The next call tries again; Reset, or Close and Initialize, bring the session back"));
    }
    Answerable({static_cast<std::uint16_t>(fields), true, false});
    return AwaitProof(false);
}

HRESULT CExchange::NextMessage(std::string& head)
{
    // A message is a reply as the record frames it: a definite block's data, line ends and all, is one message, so
    // no line of it passes for a proof's reply. Only as much of the message is kept as tells a proof; the rest is
    // dropped as it arrives, so a message without end costs no memory.
    const std::size_t keep =
        (m_rules.markerReply.size() + 2) * static_cast<std::size_t>(std::max(ProofFieldsAtMost(), 0)) + kSlack;
    std::string kept;
    std::size_t total = 0;
    char piece[kPiece];
    bool ended = false;
    do {
        // A message given up once more than blanks of it were taken has its rest still to come, which may show as
        // many fields as a proof.
        const HRESULT due = Due();
        int received = 0;
        const HRESULT hr = FAILED(due) ? due
                                       : m_io->LowLevelReadNoPoll(piece, kPiece, &received, m_deadline.TransferTimeout());
        const std::string_view bytes(piece, static_cast<std::size_t>(std::clamp(received, 0, kPiece)));
        total += bytes.size();
        kept.append(bytes.substr(0, keep - std::min(keep, kept.size())));
        if (FAILED(hr)) {
            m_record.Lost(bytes);
            m_restDue = m_restDue || !Trimmed(kept).empty();
            return hr;
        }
        ended = m_record.Took(bytes, hr != IO_S_MORE_DATA, ReplyOwner::Nobody);
    } while (!ended);
    head = total > keep ? std::string("\x01") : std::string(Trimmed(kept)); // too long to be a proof
    return S_OK;
}

int CExchange::MarkerFields(std::string_view head) const
{
    int count = 0;
    for (;;) {
        const std::size_t end = head.find(';');
        const std::string_view field = Trimmed(head.substr(0, end));
        const bool marker =
            field == m_rules.markerReply || (field.size() == m_rules.markerReply.size() + 1 && field.front() == '+' &&
                                       field.substr(1) == m_rules.markerReply);
        if (!marker) {
            return 0;
        }
        ++count;
        if (end == std::string_view::npos) {
            return count;
        }
        head.remove_prefix(end + 1);
    }
}

HRESULT CExchange::ReportProofUnanswered(bool full, const std::string& odd, ReplyFault unanswered)
{
    const std::string within = m_deadline.Set() ? "within the time-out of " + std::to_string(m_deadline.SpanMs()) + " ms"
                                                : "before the read failed";
    if (!odd.empty()) {
        // Answered, but not as a proof: waiting or resetting brings nothing while the meter answers so.
        const auto fields = static_cast<int>(std::count(odd.begin(), odd.end(), ';')) + 1;
        return Report(ReplyFault::Other, &IErrorReporter::ReportIoError,
                      "The instrument answered \"" + Repeated(m_rules.markerQuery, fields) + "\" with \"" +
                          ShownReply(odd) + "\", but IEEE 488.2 answers \"" + m_rules.markerQuery + "\" with " +
                          m_rules.markerReply + ", so the session cannot prove it is in step with it and trusts no "
                          "reply. " +
                          Advice("Make the instrument answer \"" + m_rules.markerQuery + "\" with " +
                                 m_rules.markerReply + " (its settings or firmware); the session comes back by "
                                 "itself once it does"));
    }
    if (full) {
        // No new proof now: each call waits for the answers of those sent, and the meter comes back by itself once
        // it gives them, however long it stopped.
        return Report(unanswered, &IErrorReporter::ReportIoTimeout,
                      "The instrument has left " + std::to_string(m_ledger.Proofs()) + " proof" +
                          (m_ledger.Proofs() == 1 ? "" : "s") + " of step (\"" + m_rules.markerQuery +
                          "\" repeated) unanswered, and the session waits for their answers " + within +
                          " on each call, sending no new one, since " +
                          (m_ledger.Proofs() >= CProofLedger::kMostProofs
                               ? "as many wait as may"
                               : "a new one would have to be longer than the line carries in that time") +
                          ". Once the instrument answers, calls work again; if it was restarted, it never will: " +
                          Advice("close the session and Initialize it again"));
    }
    return Report(unanswered, &IErrorReporter::ReportIoTimeout,
                  "The instrument did not answer \"" + Repeated(m_rules.markerQuery, m_answerable.back().fields) +
                      "\" " + within + ": the session is out of step with it, and no reply is trusted before it does. " +
                      Advice("The next call tries again; Reset, or Close and Initialize, bring the session back") +
                      UnaskedText());
}

HRESULT CExchange::AwaitProof(bool full)
{
    // The meter answers in order: a proof's reply settles every line sent before it, and the latest proof's settles
    // everything. Other replies met on the way are older lines' and are dropped.
    int lone = 0; // single marker replies in a row: a meter answering the proof one reply per line
    bool perLine = false;
    std::string odd; // a reply with as many fields as a proof awaited, not all of them the marker's reply
    while (m_ledger.Proofs() > 0) {
        std::string head;
        if (const HRESULT hr = NextMessage(head); FAILED(hr)) {
            if (m_io->ConnectionLost(hr)) {
                return ReportConnectionLost();
            }
            // No answer in time is told apart from a proof answered wrongly: a caller may treat it as any
            // unanswered command.
            const ReplyFault unanswered = m_io->TimedOut(hr) ? ReplyFault::ProofUnanswered : ReplyFault::Other;
            if (perLine) {
                return Report(
                    ReplyFault::Other, &IErrorReporter::ReportIoTimeout,
                    "The instrument answered \"" + Repeated(m_rules.markerQuery, m_answerable.back().fields) +
                        "\" one reply per line, not in one message as IEEE 488.2 meters answer a compound query, so "
                        "the session cannot prove it is in step with it and trusts no reply. " +
                        Advice("Close the session and Initialize it again once the instrument answers that way"));
            }
            return ReportProofUnanswered(full, odd, unanswered);
        }
        if (std::exchange(m_restDue, false) || head.empty()) {
            continue; // the rest of a message given up (whatever it shows, it is no whole reply), or a blank line
        }
        const int fields = MarkerFields(head);
        lone = fields == 1 ? lone + 1 : 0;
        perLine = perLine || lone >= 2;
        if (fields == 0 && m_ledger.Awaits(static_cast<int>(std::count(head.begin(), head.end(), ';')) + 1)) {
            odd = head;
        }
        // The proof it answers, if it surely answers one: that proof and everything sent before it are answered.
        Settle(fields < 2 ? 0 : m_ledger.Answers(fields));
    }
    InStep();
    m_answered = true;
    // Nothing sent before the proof is still to come: what has arrived behind it is nobody's.
    bool meaningful = false;
    return Drain(&meaningful);
}
