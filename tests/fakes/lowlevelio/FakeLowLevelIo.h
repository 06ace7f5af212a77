#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include <comrt/com.h>

#include "io/format/IIoBuffer.h"
#include "io/session/IExchangeChannel.h"
#include "io/session/ILowLevelIo.h"

// A scriptable instrument channel: the exchange's (IExchangeChannel) and the buffer's settings (ILowLevelIo).
//
// Reads are served from scripted chunks, one chunk per read call at most: a read takes up to
// `count` bytes of the front chunk; when bytes of the chunk remain it returns IO_S_MORE_DATA
// and keeps them for the next read, otherwise it returns the chunk's status (S_OK: the message
// ended with END or the termination character; IO_S_MORE_DATA: the device has more to send).
// With no chunk left a read times out with kTimeout. Scripted chunks are replies still to come:
// a read that does not wait (time-out 0) finds only the first `arrivedChunks` of them, and
// otherwise times out without a record.
// Writes are recorded with the END flag in force when they were made.
// Like a meter, the channel answers the session's proof of step by itself: a line of "*OPC?" repeated (two times or
// more) gets "1" as many times, ";"-joined, behind the chunks that have arrived and ahead of those still to come.
// A test that scripts the meter's answer itself, or its silence, turns that off.
class FakeLowLevelIo : public ILowLevelIo, public IExchangeChannel {
public:
    // VISA's time-out error, as the session sees it.
    static constexpr HRESULT kTimeout = static_cast<HRESULT>(0xBFFF0015u);

    struct WriteRecord {
        std::string data; // the bytes offered
        bool end;         // END sending was on
        LONG timeout;     // the time-out it ran under: its own, or the session's
        HRESULT result;
    };
    struct ReadRecord {
        int count;
        bool termCharEnabled;
        LONG timeout; // the time-out it ran under: its own, or the session's
    };

    // Whether a transfer ran under what was left of a call's time-out of `ms`.
    static bool WithinTimeout(LONG ran, LONG ms) { return ran > 0 && ran <= ms; }

    // ---- script ----
    void QueueChunk(std::string data, HRESULT finalStatus = S_OK);
    void QueueMessage(std::string data) { QueueChunk(std::move(data), S_OK); }
    void QueueReadFailure(HRESULT failure);
    void QueueReadException(); // the next read throws std::runtime_error
    // The next write returns `result` and reports at most `sentLimit` bytes sent (-1: all).
    void QueueWriteResult(HRESULT result, int sentLimit = -1);
    void QueueWriteException();
    bool AllChunksRead() const { return m_chunks.empty(); }
    // Chunks at the front that are already there, as a late or extra reply is.
    std::size_t arrivedChunks = 0;
    bool answersMarkers = true;
    int idleReads = 0; // reads without a wait that found nothing
    int drains = 0;    // DropArrivedInput calls

    // ---- channel state and injectable failures ----
    bool termCharEnabled = true;
    bool sendEndEnabled = true;
    LONG sessionTimeout = 2000;
    HRESULT getTermCharFailure = S_OK;
    HRESULT setTermCharFailure = S_OK;
    HRESULT getSendEndFailure = S_OK;
    HRESULT setSendEndFailure = S_OK;

    // ---- what happened ----
    std::vector<WriteRecord> writes;
    std::vector<ReadRecord> reads;
    std::vector<bool> sendEndChanges;  // every SetSendEndEnabled value, in order
    std::vector<bool> termCharChanges; // every SetTerminationCharacterEnabled value, in order
    // Every byte that went out successfully, in order.
    std::string Sent() const;

    // ---- ILowLevelIo and IExchangeChannel ----
    HRESULT SetTerminationCharacterEnabled(bool enabled) override;
    HRESULT GetTerminationCharacterEnabled(bool* enabled) override;
    HRESULT SetSendEndEnabled(bool enabled) override;
    HRESULT GetSendEndEnabled(bool* enabled) override;
    HRESULT LowLevelRead(SAFEARRAY** data, int count, LONG timeout) override;
    HRESULT LowLevelRead(char* data, int count, int* actual, LONG timeout) override;
    HRESULT LowLevelReadNoPoll(SAFEARRAY** data, int count, LONG timeout);
    HRESULT LowLevelReadNoPoll(char* data, int count, int* actual, LONG timeout) override;
    HRESULT LowLevelReadString(BSTR* text, int count, LONG timeout) override;
    HRESULT LowLevelReadString(std::string& text, int count, LONG timeout) override;
    HRESULT LowLevelReadStringNoPoll(BSTR* text, int count, LONG timeout);
    HRESULT LowLevelReadStringNoPoll(std::string& text, int count, LONG timeout);
    HRESULT LowLevelWrite(SAFEARRAY* data, int count, int* written, LONG timeout) override;
    HRESULT LowLevelWrite(const char* data, int count, int* written, LONG timeout) override;
    HRESULT LowLevelWriteNoPoll(SAFEARRAY* data, int count, int* written, LONG timeout);
    HRESULT LowLevelWriteNoPoll(const char* data, int count, int* written, LONG timeout) override;
    HRESULT LowLevelWriteString(BSTR text, int* written, LONG timeout) override;
    HRESULT LowLevelWriteString(const std::string& text, int* written, LONG timeout) override;
    HRESULT LowLevelWriteStringNoPoll(BSTR text, int* written, LONG timeout);
    HRESULT LowLevelWriteStringNoPoll(const std::string& text, int* written, LONG timeout);

    HRESULT DropArrivedInput(bool* dropped, std::span<char> head, int* headCount) override;
    bool InputBehind() override;
    bool ConnectionLost(HRESULT) const override { return false; }
    bool TimedOut(HRESULT status) const override { return status == kTimeout; }

    virtual ~FakeLowLevelIo() = default;

private:
    void AnswerMarkers(std::string_view sent);
    void PopChunk();
    struct Chunk {
        std::string data;
        HRESULT status;
        bool throws;
    };
    struct WriteResult {
        HRESULT result;
        int sentLimit;
        bool throws;
    };
    std::deque<Chunk> m_chunks;
    std::deque<WriteResult> m_writeResults;
};
