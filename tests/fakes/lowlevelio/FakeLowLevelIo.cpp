/*
 * Plays a channel from two scripts, both used from the front: m_chunks holds what reads will find,
 * m_writeResults how writes turn out. Every read form ends in the char* LowLevelReadNoPoll and
 * every write form in the char* LowLevelWriteNoPoll, so scripted results and records work alike
 * for all of them. arrivedChunks tells how many chunks at the front count as already received;
 * reads with a zero time-out, DropArrivedInput and InputBehind go by it.
 */
#include "FakeLowLevelIo.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string_view>

void FakeLowLevelIo::QueueChunk(std::string data, HRESULT finalStatus)
{
    // finalStatus is returned by the read that takes the last of the data. If it is a failure, the
    // read delivers none of the data.
    m_chunks.push_back({std::move(data), finalStatus, false});
}

namespace {

// How many times a line repeats the marker query, ";"-joined, and nothing else; 0 otherwise.
int MarkerRepeats(std::string_view line)
{
    constexpr std::string_view kMarker = "*OPC?";
    int repeats = 0;
    for (;;) {
        // A trailing separator is rejected here too: after "*OPC?;" the rest is empty, so the
        // result is 0.
        if (!line.starts_with(kMarker))
            return 0;
        ++repeats;
        line.remove_prefix(kMarker.size());
        if (line.empty())
            return repeats;
        if (line.front() != ';')
            return 0;
        line.remove_prefix(1);
    }
}

} // namespace

// Answers each line of two or more markers: "*OPC?;*OPC?;*OPC?" queues "1;1;1" and a newline. A
// single "*OPC?" gets no automatic answer, so a test has to queue one itself.
void FakeLowLevelIo::AnswerMarkers(std::string_view sent)
{
    while (answersMarkers && !sent.empty()) {
        const std::size_t end = sent.find('\n');
        const int repeats = MarkerRepeats(sent.substr(0, end));
        if (repeats >= 2) {
            std::string reply = "1";
            for (int i = 1; i < repeats; ++i)
                reply += ";1";
            // The answer goes behind the chunks that have arrived and ahead of those still to
            // come. arrivedChunks may exceed the queue's length, and the minimum keeps the
            // position within it.
            const auto at = m_chunks.begin() + static_cast<std::ptrdiff_t>(std::min(arrivedChunks, m_chunks.size()));
            m_chunks.insert(at, {reply + "\n", S_OK, false});
        }
        // A last line without a newline uses up the rest, which ends the loop.
        sent.remove_prefix(end == std::string_view::npos ? sent.size() : end + 1);
    }
}

void FakeLowLevelIo::QueueReadFailure(HRESULT failure)
{
    m_chunks.push_back({std::string(), failure, false});
}

void FakeLowLevelIo::QueueReadException()
{
    m_chunks.push_back({std::string(), S_OK, true});
}

// A negative sentLimit sets no limit; otherwise it caps the bytes a successful write accepts.
void FakeLowLevelIo::QueueWriteResult(HRESULT result, int sentLimit)
{
    m_writeResults.push_back({result, sentLimit, false});
}

void FakeLowLevelIo::QueueWriteException()
{
    m_writeResults.push_back({S_OK, -1, true});
}

std::string FakeLowLevelIo::Sent() const
{
    std::string all;
    for (const WriteRecord& w : writes) {
        // Failed writes are recorded with the data they tried to send, so they are left out here.
        if (SUCCEEDED(w.result)) {
            all += w.data;
        }
    }
    return all;
}

HRESULT FakeLowLevelIo::SetTerminationCharacterEnabled(bool enabled)
{
    // Recorded before the failure check: a failed attempt appears in the list, but the setting
    // keeps its old value.
    termCharChanges.push_back(enabled);
    if (FAILED(setTermCharFailure)) {
        return setTermCharFailure;
    }
    termCharEnabled = enabled;
    return S_OK;
}

HRESULT FakeLowLevelIo::GetTerminationCharacterEnabled(bool* enabled)
{
    if (FAILED(getTermCharFailure)) {
        return getTermCharFailure;
    }
    *enabled = termCharEnabled;
    return S_OK;
}

HRESULT FakeLowLevelIo::SetSendEndEnabled(bool enabled)
{
    // As above, failed attempts are listed as well.
    sendEndChanges.push_back(enabled);
    if (FAILED(setSendEndFailure)) {
        return setSendEndFailure;
    }
    sendEndEnabled = enabled;
    return S_OK;
}

HRESULT FakeLowLevelIo::GetSendEndEnabled(bool* enabled)
{
    if (FAILED(getSendEndFailure)) {
        return getSendEndFailure;
    }
    *enabled = sendEndEnabled;
    return S_OK;
}

void FakeLowLevelIo::PopChunk()
{
    m_chunks.pop_front();
    // The front chunk is the first of the arrived ones, so the count falls with it. At 0 it stays
    // there, as an unsigned count would wrap.
    if (arrivedChunks > 0) {
        --arrivedChunks;
    }
}

HRESULT FakeLowLevelIo::LowLevelReadNoPoll(char* data, int count, int* actual, LONG timeout)
{
    if (actual != nullptr) {
        *actual = 0;
    }
    // A zero time-out takes only what has already arrived. Such a miss is counted in idleReads,
    // not in reads, and leaves the script as it was.
    if (timeout == 0 && arrivedChunks == 0) {
        ++idleReads;
        return kTimeout;
    }
    // A time-out of -1 or more is recorded as given, a lower one as the session's: -2 with
    // sessionTimeout 5000 records 5000.
    reads.push_back({count, termCharEnabled, timeout >= -1 ? timeout : sessionTimeout});
    if (m_chunks.empty()) {
        return kTimeout;
    }
    Chunk& chunk = m_chunks.front();
    if (chunk.throws) {
        // Removed before the throw, so the exception comes once and the next read meets the next
        // chunk.
        PopChunk();
        throw std::runtime_error("channel lost");
    }
    if (FAILED(chunk.status)) {
        // Copied first, because chunk refers to the element that PopChunk destroys.
        const HRESULT failure = chunk.status;
        PopChunk();
        return failure;
    }
    // A read never joins chunks, and a negative count reads as 0. With "ABCDE" and count 3, the
    // first read gives "ABC" and IO_S_MORE_DATA, the second "DE" and the chunk's own status.
    const std::size_t n = std::min(chunk.data.size(), static_cast<std::size_t>(std::max(count, 0)));
    std::memcpy(data, chunk.data.data(), n);
    if (actual != nullptr) {
        *actual = static_cast<int>(n);
    }
    if (n < chunk.data.size()) {
        chunk.data.erase(0, n);
        return IO_S_MORE_DATA;
    }
    const HRESULT status = chunk.status;
    PopChunk();
    return status;
}

HRESULT FakeLowLevelIo::LowLevelReadNoPoll(SAFEARRAY** data, int count, LONG timeout)
{
    std::string bytes(static_cast<std::size_t>(std::max(count, 0)), '\0');
    int got = 0;
    const HRESULT hr = LowLevelReadNoPoll(bytes.data(), count, &got, timeout);
    // On failure no array is created and *data is not assigned.
    if (FAILED(hr)) {
        return hr;
    }
    *data = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(got));
    void* p = nullptr;
    SafeArrayAccessData(*data, &p);
    std::memcpy(p, bytes.data(), static_cast<std::size_t>(got));
    SafeArrayUnaccessData(*data);
    return hr;
}

HRESULT FakeLowLevelIo::LowLevelReadStringNoPoll(std::string& text, int count, LONG timeout)
{
    std::string bytes(static_cast<std::size_t>(std::max(count, 0)), '\0');
    int got = 0;
    const HRESULT hr = LowLevelReadNoPoll(bytes.data(), count, &got, timeout);
    // got is 0 after a failed read, so text becomes empty instead of keeping its old content.
    text.assign(bytes.data(), static_cast<std::size_t>(got));
    return hr;
}

HRESULT FakeLowLevelIo::LowLevelReadStringNoPoll(BSTR* text, int count, LONG timeout)
{
    std::string narrow;
    const HRESULT hr = LowLevelReadStringNoPoll(narrow, count, timeout);
    *text = SUCCEEDED(hr) ? SysAllocStringFromNarrow(narrow) : nullptr;
    return hr;
}

HRESULT FakeLowLevelIo::LowLevelWriteNoPoll(const char* data, int count, int* written, LONG timeout)
{
    // With no scripted result left, a write succeeds in full.
    WriteResult outcome{S_OK, -1, false};
    if (!m_writeResults.empty()) {
        outcome = m_writeResults.front();
        m_writeResults.pop_front();
    }
    // The scripted entry is already used up, and the attempt does not appear in writes.
    if (outcome.throws) {
        throw std::runtime_error("channel lost");
    }
    int sent = count;
    if (outcome.sentLimit >= 0) {
        sent = std::min(sent, outcome.sentLimit);
    }
    // With count 10 and sentLimit 4, a success records 4 bytes and reports 4 written; a failure
    // records all 10 and reports 0.
    writes.push_back({std::string(data, static_cast<std::size_t>(SUCCEEDED(outcome.result) ? sent : count)),
                      sendEndEnabled, timeout >= -1 ? timeout : sessionTimeout, outcome.result});
    if (written != nullptr) {
        *written = SUCCEEDED(outcome.result) ? sent : 0;
    }
    // Only accepted bytes are answered: "*OPC?;*OPC?" cut to 5 bytes is a single marker and gets
    // no reply.
    if (SUCCEEDED(outcome.result))
        AnswerMarkers(writes.back().data);
    return outcome.result;
}

HRESULT FakeLowLevelIo::LowLevelWriteNoPoll(SAFEARRAY* data, int count, int* written, LONG timeout)
{
    void* p = nullptr;
    HRESULT hr = SafeArrayAccessData(data, &p);
    if (FAILED(hr)) {
        return hr;
    }
    // The caller's count, not the array's own length, decides how many bytes are taken.
    hr = LowLevelWriteNoPoll(static_cast<const char*>(p), count, written, timeout);
    SafeArrayUnaccessData(data);
    return hr;
}

HRESULT FakeLowLevelIo::LowLevelWriteStringNoPoll(const std::string& text, int* written, LONG timeout)
{
    return LowLevelWriteNoPoll(text.data(), static_cast<int>(text.size()), written, timeout);
}

HRESULT FakeLowLevelIo::LowLevelWriteStringNoPoll(BSTR text, int* written, LONG timeout)
{
    return LowLevelWriteStringNoPoll(NarrowFromBstr(text), written, timeout);
}

// The polled forms of the bare channel have no poller: they are the NoPoll forms.
HRESULT FakeLowLevelIo::LowLevelRead(SAFEARRAY** data, int count, LONG timeout)
{
    return LowLevelReadNoPoll(data, count, timeout);
}
HRESULT FakeLowLevelIo::LowLevelRead(char* data, int count, int* actual, LONG timeout)
{
    return LowLevelReadNoPoll(data, count, actual, timeout);
}
HRESULT FakeLowLevelIo::LowLevelReadString(BSTR* text, int count, LONG timeout)
{
    return LowLevelReadStringNoPoll(text, count, timeout);
}
HRESULT FakeLowLevelIo::LowLevelReadString(std::string& text, int count, LONG timeout)
{
    return LowLevelReadStringNoPoll(text, count, timeout);
}
HRESULT FakeLowLevelIo::LowLevelWrite(SAFEARRAY* data, int count, int* written, LONG timeout)
{
    return LowLevelWriteNoPoll(data, count, written, timeout);
}
HRESULT FakeLowLevelIo::LowLevelWrite(const char* data, int count, int* written, LONG timeout)
{
    return LowLevelWriteNoPoll(data, count, written, timeout);
}
HRESULT FakeLowLevelIo::LowLevelWriteString(BSTR text, int* written, LONG timeout)
{
    return LowLevelWriteStringNoPoll(text, written, timeout);
}
HRESULT FakeLowLevelIo::LowLevelWriteString(const std::string& text, int* written, LONG timeout)
{
    return LowLevelWriteStringNoPoll(text, written, timeout);
}

// The drain of a real channel: the chunks that have arrived go, the first of them perhaps the rest of a message
// partly read; a failure scripted among them is no input.
HRESULT FakeLowLevelIo::DropArrivedInput(bool* dropped, std::span<char> head, int* headCount)
{
    *dropped = false;
    *headCount = 0;
    ++drains;
    while (arrivedChunks > 0 && !m_chunks.empty()) {
        const Chunk& chunk = m_chunks.front();
        // head keeps the first bytes across chunks until it is full: with room for 4, "AB" and
        // "CDE" leave "ABCD". Later chunks are still removed, with kept at 0. White space is
        // copied and counted too, but does not set *dropped.
        const std::size_t kept = std::min(chunk.data.size(), head.size() - static_cast<std::size_t>(*headCount));
        std::copy_n(chunk.data.data(), kept, head.data() + *headCount);
        *headCount += static_cast<int>(kept);
        *dropped = *dropped || chunk.data.find_first_not_of(" \t\r\n") != std::string::npos;
        PopChunk();
    }
    // Clears what is left when arrivedChunks was higher than the number of queued chunks.
    arrivedChunks = 0;
    return S_OK;
}

bool FakeLowLevelIo::InputBehind()
{
    // Looks without removing anything. White space alone does not count as input, by the same test
    // as in DropArrivedInput.
    for (std::size_t i = 0; i < arrivedChunks && i < m_chunks.size(); ++i) {
        if (m_chunks[i].data.find_first_not_of(" \t\r\n") != std::string::npos)
            return true;
    }
    return false;
}
