// Staying in step with the instrument: clean input before every query, the proof after a failed read, and the
// clock and failures of the buffer's transfers.
#include "io/session/InstrBuffer.h"

#include <algorithm>

#include <comrt/errorinfo.h>

#include "contracts/IErrorReporter.h"
#include "io/session/ILowLevelIo.h"

namespace {

// Time-out argument of a read that takes only what has already arrived.
constexpr LONG kNoWait = 0;
// Piece in which input that has already arrived is dropped, where the channel cannot drop it itself.
constexpr int kDrainChunk = 65536;
// A marker attempt repeats the marker this many times at least, so that no single reply passes for its
// reply, and at most, so that the line stays short for a meter's small input buffer.
constexpr int kFewestMarkers = 2;
constexpr int kMostMarkers = 6;
// What is kept of a command, to know it again when its reply may come late.
constexpr std::size_t kCommandKept = 64;
constexpr std::size_t kLateCommandsKept = 8;

std::string Repeated(const std::string& text, int times)
{
    std::string line = text;
    for (int i = 1; i < times; ++i) {
        line += ";" + text;
    }
    return line;
}

std::string_view WithoutLineEnd(std::string_view text)
{
    const std::size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(0, last == std::string_view::npos ? 0 : last + 1);
}

} // namespace

// ---- clean input ----

HRESULT CInstrBuffer::DiscardInput()
{
    // In step with every reply read, nothing is owed: whatever has arrived answers no command of the session.
    const bool allAnswered = !m_outOfStep && m_unansweredCommands == 0;
    HRESULT hr = m_outOfStep ? ProveInStep() : FlushReadBuffer();
    bool dropped = false;
    if (SUCCEEDED(hr)) {
        hr = DrainArrived(&dropped);
    }
    if (hr == S_FALSE || (dropped && allAnswered)) {
        // A read of the channel failed outside the session (a direct read), or the meter sent what nobody asked
        // for: replies may have shifted, and more may be on their way.
        if (hr == S_FALSE) {
            LoseReply();
        }
        m_outOfStep = true;
        hr = ProveInStep();
        if (SUCCEEDED(hr)) {
            hr = DrainArrived(&dropped);
        }
    }
    if (FAILED(hr)) {
        return hr;
    }
    m_unansweredCommands = 0;
    return S_OK;
}

void CInstrBuffer::MessageEnded()
{
    if (m_unansweredCommands > 0) {
        --m_unansweredCommands;
    }
}

bool CInstrBuffer::InputBehindReply()
{
    // A reply read to its end with input behind it while no command awaits another: the instrument sent
    // something nobody asked for, the replies may have shifted, and this one may answer an earlier command.
    if (m_ended && m_unansweredCommands == 0 && m_io->InputArrived()) {
        m_outOfStep = true;
        return true;
    }
    return false;
}

HRESULT CInstrBuffer::DrainArrived(bool* dropped)
{
    *dropped = false;
    if (m_connectionLost) {
        return ReportConnectionLost();
    }
    const HRESULT drained = m_io->DropArrivedInput(dropped);
    if (drained != E_NOTIMPL) {
        return FAILED(drained) ? TransferFailed(drained, false) : drained;
    }
    // A channel that cannot drop its input: what is there is read without a wait, in large pieces first, then
    // smaller ones, since a counted read waits for a piece that has not arrived whole, and the last bytes one at a
    // time.
    for (const int count : {kDrainChunk, kDiscardChunk, 1}) {
        HRESULT hr = S_OK;
        do {
            std::string discarded;
            hr = m_io->LowLevelReadStringNoPoll(discarded, count, kNoWait);
            *dropped = *dropped || (SUCCEEDED(hr) && !discarded.empty());
        } while (SUCCEEDED(hr));
        SetErrorInfo(0, nullptr); // the read that found nothing is the normal end
    }
    return S_OK;
}

// ---- the proof ----

HRESULT CInstrBuffer::ProveInStep()
{
    if (m_markerQuery.empty()) {
        // Without a marker only a failed device read is waited out; the rest of a reply that did
        // not parse is read to its end.
        m_outOfStep = false;
        if (m_deviceReadFailed) {
            Settle();
            return S_OK;
        }
        return FlushReadBuffer();
    }
    ResetReadState();
    if (m_markersOutstanding.empty()) {
        // Stale input needs no waiting for. With attempts outstanding it is read instead: their replies may be in it.
        bool dropped = false;
        if (const HRESULT drained = DrainArrived(&dropped); FAILED(drained)) {
            return drained;
        }
    }
    const int repeat = FreeMarkerRepeat();
    if (repeat > 0) {
        const HRESULT sent = SendLine(Repeated(m_markerQuery, repeat));
        if (FAILED(sent)) {
            return m_connectionLost ? sent
                                    : m_reporter->ReportIoError(
                                          "The session is out of step with the instrument, and \"" + m_markerQuery +
                                          "\", which would bring it back in step, could not be sent. The next call "
                                          "tries again; Reset, or Close and Initialize, bring the session back.");
        }
        m_markersOutstanding.push_back(repeat);
    }
    return AwaitProof(nullptr, Repeated(m_markerQuery, m_markersOutstanding.back()));
}

HRESULT CInstrBuffer::ProveInStepWith(const std::string& command, const std::string& reply)
{
    ResetReadState();
    m_writeCount = 0;
    m_messageOpen = false;
    HRESULT hr = SendLine(command);
    if (SUCCEEDED(hr)) {
        RememberCommand(command);
        hr = AwaitProof(&reply, command);
    }
    return hr;
}

bool CInstrBuffer::LateReplyPossible(std::string_view command) const
{
    command = WithoutLineEnd(command.substr(0, kCommandKept));
    return std::find(m_lateCommands.begin(), m_lateCommands.end(), command) != m_lateCommands.end();
}

int CInstrBuffer::FreeMarkerRepeat() const
{
    for (int repeat = kFewestMarkers; repeat <= kMostMarkers; ++repeat) {
        if (std::find(m_markersOutstanding.begin(), m_markersOutstanding.end(), repeat) ==
            m_markersOutstanding.end()) {
            return repeat;
        }
    }
    return 0;
}

int CInstrBuffer::MarkerRepeatOf(const std::string& head) const
{
    const std::size_t one = m_markerReply.size() + 1;
    if (m_markerReply.empty() || (head.size() + 1) % one != 0) {
        return 0;
    }
    const auto repeat = static_cast<int>((head.size() + 1) / one);
    return repeat >= kFewestMarkers && repeat <= kMostMarkers && head == Repeated(m_markerReply, repeat) ? repeat : 0;
}

HRESULT CInstrBuffer::AwaitProof(const std::string* ownReply, const std::string& awaited)
{
    // The instrument answers in order: once the proof is here, nothing sent before it is still to come.
    // Whatever comes before it is dropped; a marker reply on the way answers its attempt and every earlier one.
    for (;;) {
        std::string head;
        const HRESULT hr = DropMessage(head);
        if (FAILED(hr)) {
            if (m_connectionLost) {
                return hr;
            }
            const std::string within =
                m_deadline ? "within " + std::to_string(m_span.count()) + " ms" : "before the read failed";
            return m_reporter->ReportIoTimeout(
                "The instrument did not answer \"" + awaited + "\" " + within +
                ": the session is out of step with it, and no reply is trusted before it does. The next call "
                "waits for it again; Reset, or Close and Initialize, bring the session back.");
        }
        if (const int repeat = MarkerRepeatOf(head); repeat > 0) {
            m_markersAnswered = true;
            const auto answered = std::find(m_markersOutstanding.begin(), m_markersOutstanding.end(), repeat);
            if (answered != m_markersOutstanding.end()) {
                m_markersOutstanding.erase(m_markersOutstanding.begin(), answered + 1);
            }
            if (ownReply == nullptr && m_markersOutstanding.empty()) {
                break;
            }
            continue;
        }
        // A meter known to answer markers answers the outstanding ones before a later query: a reply like
        // the own one before theirs is an earlier command's.
        const bool markersFirst = m_markersAnswered && !m_markersOutstanding.empty();
        if (ownReply != nullptr && head == *ownReply && !markersFirst) {
            break;
        }
    }
    InStep();
    // Nothing sent before the proof is still to come: a failed read before it is answered too.
    bool dropped = false;
    const HRESULT drained = DrainArrived(&dropped);
    return FAILED(drained) ? drained : S_OK;
}

void CInstrBuffer::InStep()
{
    m_outOfStep = false;
    m_deviceReadFailed = false;
    m_markersOutstanding.clear();
    m_lateCommands.clear();
    m_unansweredCommands = 0;
}

HRESULT CInstrBuffer::SendLine(std::string line)
{
    // Straight to the device: the write area may hold the command that waits for the proof.
    if (!line.ends_with(m_writeTerminator)) {
        line += m_writeTerminator;
    }
    HRESULT hr = Due();
    int sent = 0;
    if (SUCCEEDED(hr)) {
        const LONG timeout = TransferTimeout();
        hr = m_io->LowLevelWriteNoPoll(line.data(), static_cast<int>(line.size()), &sent, timeout);
        if (FAILED(hr)) {
            hr = TransferFailed(hr, false);
        }
    }
    if (SUCCEEDED(hr) && sent != static_cast<int>(line.size())) {
        hr = E_FAIL;
    }
    return hr;
}

HRESULT CInstrBuffer::DropMessage(std::string& head)
{
    // Only as much of the message is kept as tells a proof; the rest is dropped as it arrives, so a
    // message without end costs no memory.
    const std::size_t keep = std::max<std::size_t>(m_markerReply.size() + 1, 1) * kMostMarkers + kCommandKept;
    head.clear();
    std::size_t total = 0;
    char piece[kDiscardChunk];
    HRESULT hr = S_OK;
    do {
        int received = 0;
        hr = LowRead(piece, kDiscardChunk, &received);
        if (FAILED(hr)) {
            return hr;
        }
        const auto n = static_cast<std::size_t>(std::clamp(received, 0, kDiscardChunk));
        total += n;
        head.append(piece, std::min(n, keep - std::min(keep, head.size())));
    } while (hr == IO_S_MORE_DATA);
    if (total > keep) {
        head.clear(); // too long to be a proof
    }
    head.resize(WithoutLineEnd(head).size());
    return S_OK;
}

void CInstrBuffer::Settle()
{
    // Without a marker the best the session can do: replies still on their way get the session's
    // time-out to arrive and are dropped. The wait is not the operation's own: its clock starts
    // after it.
    m_outOfStep = false;
    m_deviceReadFailed = false;
    ResetReadState();
    RestartClock();
    HRESULT hr = S_OK;
    do {
        std::string dropped;
        hr = m_io->LowLevelReadStringNoPoll(dropped, kDiscardChunk, kSessionTimeout);
    } while (hr == IO_S_MORE_DATA && !Expired());
    if (FAILED(hr)) {
        SetErrorInfo(0, nullptr); // nothing came: no failure to tell
    }
    RestartClock();
}

// ---- failures ----

HRESULT CInstrBuffer::ReportConnectionLost()
{
    m_connectionLost = true;
    return m_reporter->ReportIoError("The instrument closed the connection, so no call reaches it any more: close "
                                     "the session and initialize it again.");
}

void CInstrBuffer::RememberCommand(std::string_view command)
{
    m_lastCommand.assign(WithoutLineEnd(command.substr(0, kCommandKept)));
}

void CInstrBuffer::LoseReply()
{
    m_outOfStep = true;
    m_deviceReadFailed = true;
    if (!m_lastCommand.empty() && m_lateCommands.size() < kLateCommandsKept &&
        std::find(m_lateCommands.begin(), m_lateCommands.end(), m_lastCommand) == m_lateCommands.end()) {
        m_lateCommands.push_back(m_lastCommand);
    }
}

HRESULT CInstrBuffer::TransferFailed(HRESULT status, bool read)
{
    if (m_io->ConnectionLost(status)) {
        return ReportConnectionLost();
    }
    if (read) {
        LoseReply();
    }
    return status;
}

HRESULT CInstrBuffer::ReportOperationTimeout()
{
    return m_reporter->ReportIoTimeout("The operation did not complete within its time-out of " +
                                       std::to_string(m_span.count()) + " ms.");
}

// ---- the clock ----

bool CInstrBuffer::Expired() const
{
    return m_deadline && std::chrono::steady_clock::now() >= *m_deadline;
}

void CInstrBuffer::RestartClock()
{
    m_transfers = 0;
    if (m_deadline) {
        m_deadline = std::chrono::steady_clock::now() + m_span;
    }
}

LONG CInstrBuffer::TransferTimeout() const
{
    // A transfer waits no longer than the operation has left; the first, with all of it, runs under the session's
    // own time-out at no extra cost.
    if (!m_deadline) {
        return kSessionTimeout;
    }
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(*m_deadline - std::chrono::steady_clock::now()).count();
    return left >= m_span.count() ? kSessionTimeout : static_cast<LONG>(std::max<long long>(left, 0));
}

HRESULT CInstrBuffer::Due()
{
    if (m_connectionLost) {
        return ReportConnectionLost();
    }
    if (m_transfers > 0 && Expired()) {
        return ReportOperationTimeout();
    }
    ++m_transfers;
    return S_OK;
}

HRESULT CInstrBuffer::LowRead(char* data, int count, int* received)
{
    HRESULT hr = Due();
    const LONG timeout = TransferTimeout();
    if (SUCCEEDED(hr)) {
        hr = m_io->LowLevelReadNoPoll(data, count, received, timeout);
    }
    return FAILED(hr) ? TransferFailed(hr, true) : hr;
}

HRESULT CInstrBuffer::LowDiscard(int count)
{
    HRESULT hr = Due();
    const LONG timeout = TransferTimeout();
    if (SUCCEEDED(hr)) {
        std::string discarded;
        hr = m_io->LowLevelReadStringNoPoll(discarded, count, timeout);
    }
    return FAILED(hr) ? TransferFailed(hr, true) : hr;
}

void CInstrBuffer::BeginOperation(LONG timeout)
{
    m_transfers = 0;
    if (timeout < 0) {
        m_deadline.reset();
        return;
    }
    m_span = std::chrono::milliseconds(timeout);
    m_deadline = std::chrono::steady_clock::now() + m_span;
}
