// The exchange with the meter: transfers under the call's deadline, the record of what was sent, the drain before a
// query and the proof of step.
#include "io/session/Exchange.h"

#include <algorithm>

#include <comrt/errorinfo.h>

#include "contracts/IErrorReporter.h"
#include "io/format/IIoBuffer.h"
#include "io/session/ILowLevelIo.h"

namespace {

// Time-out argument of a read that takes only what has already arrived.
constexpr LONG kNoWait = 0;
// Pieces in which input is read and dropped.
constexpr int kDrainChunk = 65536;
constexpr int kDropChunk = 1000;
// An attempt repeats the marker this many times at least, so that no single reply passes for it, and at most, so
// that the line stays short for a meter's small input buffer.
constexpr int kFewestMarkers = 2;
constexpr int kMostMarkers = 6;
// Of a message read while awaiting the proof, what is kept besides the longest attempt's reply.
constexpr std::size_t kSlack = 64;

constexpr std::string_view kBlanks = " \t\r\n";

std::string_view Trimmed(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

bool Meaningful(std::string_view bytes)
{
    return bytes.find_first_not_of(kBlanks) != std::string_view::npos;
}

std::string Repeated(const std::string& text, int times)
{
    std::string line = text;
    for (int i = 1; i < times; ++i) {
        line += ";" + text;
    }
    return line;
}

} // namespace

// ---- transfers ----

HRESULT CExchange::Due()
{
    if (m_connectionLost) {
        return ReportConnectionLost();
    }
    if (m_transfers > 0 && m_deadline.Passed()) {
        return m_reporter->ReportIoTimeout("The call did not complete within its time-out of " +
                                           std::to_string(m_deadline.SpanMs()) + " ms.");
    }
    ++m_transfers;
    return S_OK;
}

HRESULT CExchange::Failed(HRESULT status, bool read)
{
    if (m_io->ConnectionLost(status)) {
        return ReportConnectionLost();
    }
    if (read) {
        ReplyLost();
    }
    return status;
}

HRESULT CExchange::Read(char* data, int count, int* received)
{
    HRESULT hr = Due();
    if (SUCCEEDED(hr)) {
        hr = m_io->LowLevelReadNoPoll(data, count, received, m_deadline.TransferTimeout());
    }
    return FAILED(hr) ? Failed(hr, true) : hr;
}

HRESULT CExchange::Discard(int count)
{
    HRESULT hr = Due();
    if (SUCCEEDED(hr)) {
        std::string discarded;
        hr = m_io->LowLevelReadStringNoPoll(discarded, count, m_deadline.TransferTimeout());
    }
    return FAILED(hr) ? Failed(hr, true) : hr;
}

HRESULT CExchange::Write(const char* data, int size, int* sent)
{
    HRESULT hr = Due();
    if (SUCCEEDED(hr)) {
        hr = m_io->LowLevelWriteNoPoll(data, size, sent, m_deadline.TransferTimeout());
    }
    return FAILED(hr) ? Failed(hr, false) : hr;
}

namespace {
constexpr const char* kConnectionLost =
    "The instrument closed the connection, so no call reaches it any more: Close the session and Initialize it again";
} // namespace

HRESULT CExchange::ReportConnectionLost()
{
    m_connectionLost = true;
    SetErrorInfo(0, nullptr); // the channel's own text says less: the text below is the cause
    return m_reporter->ReportIoError(kConnectionLost);
}

HRESULT CExchange::ReportConnectionLost(HRESULT status)
{
    m_connectionLost = true;
    return m_reporter->ReportText(status, std::string(kConnectionLost) + ".");
}

// ---- what was sent and read ----

bool CExchange::AsksForReply(std::string_view line)
{
    return line.find('?') != std::string_view::npos;
}

void CExchange::LineSent(bool asksForReply)
{
    if (asksForReply) {
        ++m_owed;
    }
}

void CExchange::ReplyEnded()
{
    if (m_owed > 0) {
        --m_owed;
    }
}

void CExchange::ReplyLost()
{
    m_outOfStep = true;
    m_deviceReadFailed = true;
}

// ---- the drain ----

HRESULT CExchange::Drain(bool* meaningful)
{
    *meaningful = false;
    if (m_connectionLost) {
        return ReportConnectionLost();
    }
    const HRESULT drained = m_io->DropArrivedInput(meaningful);
    if (drained != E_NOTIMPL) {
        return FAILED(drained) ? Failed(drained, false) : drained;
    }
    // A channel that cannot drop its input: what is there is read without a wait, in large pieces first, then
    // smaller ones, since a counted read waits for a piece that has not arrived whole, and the last bytes one at a
    // time.
    for (const int count : {kDrainChunk, kDropChunk, 1}) {
        HRESULT hr = S_OK;
        do {
            std::string discarded;
            hr = m_io->LowLevelReadStringNoPoll(discarded, count, kNoWait);
            *meaningful = *meaningful || (SUCCEEDED(hr) && Meaningful(discarded));
        } while (SUCCEEDED(hr));
        SetErrorInfo(0, nullptr); // the read that found nothing is the normal end
    }
    return S_OK;
}

HRESULT CExchange::BeforeQuery()
{
    if (m_connectionLost) {
        return ReportConnectionLost();
    }
    // A reply that nobody read may still come, and would answer this query.
    if (m_owed > 0) {
        m_outOfStep = true;
    }
    if (!m_outOfStep) {
        bool meaningful = false;
        const HRESULT hr = Drain(&meaningful);
        if (FAILED(hr)) {
            return hr;
        }
        if (hr == S_FALSE) {
            ReplyLost(); // a read of the channel failed outside the exchange
        } else if (meaningful) {
            m_outOfStep = true; // the meter sent what nobody asked for: replies may have shifted
        }
    }
    return m_outOfStep ? Prove() : S_OK;
}

bool CExchange::InputBehindReply()
{
    if (m_owed > 0 || !m_io->InputArrived()) {
        return false;
    }
    bool meaningful = false;
    if (FAILED(Drain(&meaningful)) || !meaningful) {
        return false; // a failure is the next call's to tell
    }
    m_outOfStep = true;
    return true;
}

// ---- the proof ----

HRESULT CExchange::Prove()
{
    if (m_markerQuery.empty()) {
        // Without a marker only a failed device read is waited out.
        if (m_deviceReadFailed) {
            Settle();
        }
        InStep();
        bool meaningful = false;
        const HRESULT drained = Drain(&meaningful);
        return FAILED(drained) ? drained : S_OK;
    }
    if (m_attempts.empty()) {
        // Stale input needs no waiting for. With attempts outstanding it is read instead: their replies may be in it.
        bool meaningful = false;
        if (const HRESULT drained = Drain(&meaningful); FAILED(drained)) {
            return drained;
        }
    }
    int repeat = 0;
    for (int k = kFewestMarkers; k <= kMostMarkers && repeat == 0; ++k) {
        if (std::find(m_attempts.begin(), m_attempts.end(), k) == m_attempts.end()) {
            repeat = k;
        }
    }
    if (repeat == 0) {
        // Every k is in use: the oldest attempt is given up as lost, so that the session never runs out of proofs.
        repeat = m_attempts.front();
        m_attempts.erase(m_attempts.begin());
    }
    const HRESULT sent = SendLine(Repeated(m_markerQuery, repeat));
    if (FAILED(sent)) {
        return m_connectionLost ? sent
                                : m_reporter->ReportIoError(
                                      "The session is out of step with the instrument, and \"" + m_markerQuery +
                                      "\", which would bring it back in step, could not be sent. The next call tries "
                                      "again; Reset, or Close and Initialize, bring the session back");
    }
    m_attempts.push_back(repeat);
    return AwaitProof();
}

HRESULT CExchange::SendLine(const std::string& line)
{
    const std::string whole = line + m_writeTerminator;
    int sent = 0;
    HRESULT hr = Write(whole.data(), static_cast<int>(whole.size()), &sent);
    if (SUCCEEDED(hr) && sent != static_cast<int>(whole.size())) {
        hr = E_FAIL;
    }
    return hr;
}

HRESULT CExchange::NextMessage(std::string& head)
{
    // Only as much of the message is kept as tells a proof; the rest is dropped as it arrives, so a message without
    // end costs no memory.
    const std::size_t keep = (m_markerReply.size() + 1) * kMostMarkers + kSlack;
    std::string kept;
    std::size_t total = 0;
    char piece[kDropChunk];
    HRESULT hr = S_OK;
    do {
        int received = 0;
        hr = Read(piece, kDropChunk, &received);
        if (FAILED(hr)) {
            return hr;
        }
        const auto n = static_cast<std::size_t>(std::clamp(received, 0, kDropChunk));
        total += n;
        kept.append(piece, std::min(n, keep - std::min(keep, kept.size())));
    } while (hr == IO_S_MORE_DATA);
    head = total > keep ? std::string("\x01") : std::string(Trimmed(kept)); // too long to be a proof
    return S_OK;
}

int CExchange::MarkerReplies(const std::string& head) const
{
    int count = 0;
    std::string_view rest = head;
    for (;;) {
        const std::size_t end = rest.find(';');
        if (Trimmed(rest.substr(0, end)) != m_markerReply) {
            return 0;
        }
        ++count;
        if (end == std::string_view::npos) {
            return count;
        }
        rest.remove_prefix(end + 1);
    }
}

HRESULT CExchange::AwaitProof()
{
    // The meter answers in order: once the latest attempt's reply is here, nothing sent before it is still to come.
    int run = 0; // marker replies in a row, each a message of its own
    for (;;) {
        std::string head;
        if (const HRESULT hr = NextMessage(head); FAILED(hr)) {
            if (m_connectionLost) {
                return hr;
            }
            const std::string awaited = Repeated(m_markerQuery, m_attempts.back());
            const std::string within =
                m_deadline.Set() ? "within " + std::to_string(m_deadline.SpanMs()) + " ms" : "before the read failed";
            return m_reporter->ReportIoTimeout(
                "The instrument did not answer \"" + awaited + "\" " + within +
                ": the session is out of step with it, and no reply is trusted before it does. The next call tries "
                "again; Reset, or Close and Initialize, bring the session back");
        }
        if (head.empty()) {
            continue; // a blank line
        }
        const int replies = MarkerReplies(head);
        if (replies >= kFewestMarkers) {
            m_answers = Answers::OneMessage;
            run = 0;
            const auto answered = std::find(m_attempts.begin(), m_attempts.end(), replies);
            if (answered != m_attempts.end()) {
                const bool latest = answered + 1 == m_attempts.end();
                m_attempts.erase(m_attempts.begin(), answered + 1);
                if (latest) {
                    break;
                }
            }
            continue;
        }
        if (replies == 1 && m_answers != Answers::OneMessage) {
            // One reply per line: the run holds the latest attempt's replies once it is long enough and the meter has
            // nothing more behind it.
            if (++run >= m_attempts.back() && !m_io->InputArrived()) {
                m_answers = Answers::ReplyPerLine;
                break;
            }
            continue;
        }
        run = 0;
    }
    InStep();
    // Nothing sent before the proof is still to come: what has arrived behind it is nobody's.
    bool meaningful = false;
    const HRESULT drained = Drain(&meaningful);
    return FAILED(drained) ? drained : S_OK;
}

void CExchange::InStep()
{
    m_outOfStep = false;
    m_deviceReadFailed = false;
    m_attempts.clear();
    m_owed = 0;
}

void CExchange::Settle()
{
    // Without a marker the best the session can do: replies still on their way get the session's time-out to arrive
    // and are dropped. The wait is not the call's own: its deadline starts again after it.
    const LONG span = m_deadline.Set() ? m_deadline.SpanMs() : -1;
    const CDeadline wait(span);
    HRESULT hr = S_OK;
    do {
        std::string dropped;
        hr = m_io->LowLevelReadStringNoPoll(dropped, kDropChunk, kKeepSessionTimeout);
    } while (hr == IO_S_MORE_DATA && !wait.Passed());
    if (FAILED(hr)) {
        SetErrorInfo(0, nullptr); // nothing came: no failure to tell
    }
    BeginCall(span);
}
