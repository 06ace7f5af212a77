#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <comrt/com.h>

#include "io/format/IIoBuffer.h"
#include "io/session/Exchange.h"

class ILowLevelIo;
class IErrorReporter;

// The session's buffer over the instrument's message channel.
//
// Read side: one chunk of the current message at a time. Once the message has ended (END or
// the termination character), the read terminator at its end is hidden from formatted reads
// and consumed together with the last visible byte.
// Write side: output collects in the write area; a full area goes out without END when more
// bytes follow, and the caller's END flush sends the rest plus the write terminator (never
// doubled) with END. A message whose send failed is dropped whole.
//
// Every transfer goes through the session's exchange (io/session/Exchange.h), which keeps the session in step.
class CInstrBuffer final : public IIoBuffer {
public:
    static constexpr int kDefaultCapacity = 4096;

    // Allocates an area of the given size with new[] (the buffer frees it with delete[]), or
    // returns null. Tests inject allocation failures through it.
    using AreaAllocator = char* (*)(std::size_t bytes);

    // The terminators are the session's (the exchange's rules), read at each use.
    CInstrBuffer(CExchange& exchange, ILowLevelIo* io, IErrorReporter* reporter, AreaAllocator allocate = nullptr);
    ~CInstrBuffer() override;
    CInstrBuffer(const CInstrBuffer&) = delete;
    CInstrBuffer& operator=(const CInstrBuffer&) = delete;

    // Allocates both areas with the default capacity. A failure is reported and returned;
    // such a buffer must not be used.
    HRESULT AllocateAreas();

    // Formatted reads take one character at a time; this path costs no device access and no
    // call out of line until the chunk is used up.
    HRESULT ReadChar(char* c) override
    {
        // The last visible byte of a chunk takes the slow path: it must learn whether the
        // message ends behind it before it can report more data or the end.
        if (c != nullptr && m_visible > 1) {
            *c = m_readArea[m_position++];
            --m_unread;
            --m_visible;
            return IO_S_MORE_DATA;
        }
        return ReadCharSlow(c);
    }
    HRESULT UnreadChar() override
    {
        if (m_position > 0 && !m_terminatorConsumed) {
            --m_position;
            ++m_unread;
            ++m_visible;
            return S_OK;
        }
        return UnreadCharSlow();
    }

    // The bytes of the current chunk that formatted reads may take without a device access:
    // never the hidden read terminator, nor a tail held back as its possible start. A reader
    // that parses them in place takes what it used with ConsumeVisible.
    const char* VisibleData() const { return m_readArea.get() + m_position; }
    int VisibleCount() const { return m_visible; }
    std::span<const char> VisibleBytes() const override { return {VisibleData(), static_cast<std::size_t>(m_visible)}; }
    // Takes n bytes of the visible ones, as n ReadChar calls would. Only 0 <= n < VisibleCount():
    // one byte stays, so the read goes on with more data and UnreadChar still gives back the
    // last byte taken.
    void ConsumeVisible(int n) override
    {
        m_position += n;
        m_unread -= n;
        m_visible -= n;
    }

    // For error texts: the current chunk as read from the device, from its start, hidden terminator excluded; empty
    // once the read side is flushed. ChunksRead counts the chunks taken from the device, so a caller can tell whether
    // its own reads touched the device.
    std::string_view ChunkRead() const { return {m_readArea.get(), static_cast<std::size_t>(m_position + m_visible)}; }
    uint64_t ChunksRead() const { return m_chunksRead; }
    bool ReplyPending() const { return m_unread > 0 || !m_ended; }

    HRESULT ReadBstr(BSTR* text, int count, bool flushAfter) override;
    HRESULT ReadSafeArray(SAFEARRAY** data, int count, bool flushAfter) override;
    HRESULT ReadChars(char* data, int count, int* actual, bool flushAfter) override
    {
        return Read(data, count, actual, flushAfter);
    }
    HRESULT Read(char* data, int count, int* actual, bool flushAfter) override;
    HRESULT ReadBinary(char* data, int count, int* actual, bool flushAfter) override;
    // Text as Read gives it (the read terminator hidden at the end of the message, the status
    // says whether the message goes on), for a reader that parses in its own memory: once the
    // read area holds no more than its last byte, the rest of the message comes straight from
    // the device, up to count bytes in one transfer, with no pass through the area. *direct
    // says that the bytes did not pass the area: UnreadChar cannot give them back.
    HRESULT ReadBulk(char* data, int count, int* actual, bool* direct);
    HRESULT WriteChar(char c, bool sendEnd) override;
    HRESULT WriteBstr(BSTR text, int* written, bool sendEnd) override;
    HRESULT WriteSafeArray(SAFEARRAY* data, int count, int* written, bool sendEnd) override;
    HRESULT WriteString(const char* text, int* written, bool sendEnd) override;
    HRESULT WriteBytes(const char* data, int count, int* written, bool sendEnd) override;
    HRESULT FlushReadBuffer() override;
    HRESULT FlushWriteBuffer(bool sendEnd) override;
    HRESULT SetBufferSize(int which, int size) override;
    HRESULT GetReadBufferSize(int* size) override;
    HRESULT GetWriteBufferSize(int* size) override;
    bool GetByteSwap() override { return m_byteSwap; }
    void SetByteSwap(bool swap) override { m_byteSwap = swap; }

    // The exchange with the meter that every transfer of the buffer goes through.
    CExchange& Exchange() { return m_exchange; }
    // Before a query: the rest of the current reply is read to its end while the session is in step (so that the
    // exchange sees it answered), and the read area emptied.
    HRESULT StartQuery();
    // Reads and drops the rest of the current message from the device even when the read area
    // saw it end: the end was a data byte that equals the termination character.
    HRESULT DiscardMessage();

    // Before the session takes a write terminator of `length` bytes: regrows the write area so that the terminator
    // fits behind a full area, keeping what is buffered. On failure (reported) the area stays as it was, and the
    // session must keep its old terminator.
    HRESULT MakeRoomForWriteTerminator(std::size_t length);

private:
    using Area = std::unique_ptr<char[]>;

    const std::string& ReadTerminator() const { return m_exchange.Rules().readTerminator; }

    // Largest piece read and dropped at a time when the rest of a message is discarded.
    static constexpr int kDiscardChunk = 1000;

    HRESULT ReadCharSlow(char* c);
    HRESULT UnreadCharSlow();
    HRESULT FillReadArea();
    int TerminatorBytesAtEnd() const;
    int TerminatorStartAtEnd(const char* end, int available) const;
    void TakeBytes(char* destination, int n, bool hideTerminator);
    void ResetReadState();
    HRESULT WriteStep(const char* data, int count, int* written, bool sendEnd);
    int AppendWriteTerminator();
    Area NewArea(std::size_t bytes);
    HRESULT AllocateReadArea(int size);
    HRESULT AllocateWriteArea(int size);
    HRESULT RefuseCount(const char* parameter, int value);

    ILowLevelIo* m_io;
    IErrorReporter* m_reporter;
    CExchange& m_exchange;
    AreaAllocator m_allocate;
    Area m_readArea;
    Area m_writeArea; // write capacity + write terminator length bytes
    int m_readCapacity = 0;
    int m_writeCapacity = 0;
    int m_unread = 0;
    int m_visible = 0;
    int m_writeCount = 0;
    int m_position = 0;
    bool m_ended = true;
    // The hidden terminator was consumed with the last visible byte; UnreadChar then gives
    // that byte back, not the terminator.
    bool m_terminatorConsumed = false;
    // The last ReadChar found the message ended with no character left; UnreadChar then has
    // nothing to give back.
    bool m_deliveredNothing = false;
    bool m_byteSwap = true;
    uint64_t m_chunksRead = 0;
    std::size_t m_terminatorRoom = 0; // the bytes behind the write area's capacity
};
