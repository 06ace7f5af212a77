#pragma once

#include <comrt/com.h>

#include <span>

// The byte stream that the format engines and the session's reads and writes work on.
// The session's own buffer (CInstrBuffer) sits on the instrument's message channel; the
// string writer of the format engine is a write-only implementation.
//
// Status 0x00040102 (IO_S_MORE_DATA) from a read means: success, and the current message
// has more bytes. S_OK from a read means the last byte of the message has been delivered.
class IIoBuffer {
public:
    virtual HRESULT ReadChar(char* c) = 0;
    virtual HRESULT ReadBstr(BSTR* text, int count, bool flushAfter) = 0;
    virtual HRESULT ReadSafeArray(SAFEARRAY** data, int count, bool flushAfter) = 0;
    virtual HRESULT ReadChars(char* data, int count, int* actual, bool flushAfter) = 0;
    virtual HRESULT Read(char* data, int count, int* actual, bool flushAfter) = 0;
    virtual HRESULT UnreadChar() = 0;
    virtual HRESULT ReadBinary(char* data, int count, int* actual, bool flushAfter) = 0;
    virtual HRESULT WriteChar(char c, bool sendEnd) = 0;
    virtual HRESULT WriteBstr(BSTR text, int* written, bool sendEnd) = 0;
    virtual HRESULT WriteSafeArray(SAFEARRAY* data, int count, int* written, bool sendEnd) = 0;
    virtual HRESULT WriteString(const char* text, int* written, bool sendEnd) = 0;
    virtual HRESULT WriteBytes(const char* data, int count, int* written, bool sendEnd) = 0;
    virtual HRESULT FlushReadBuffer() = 0;
    virtual HRESULT FlushWriteBuffer(bool sendEnd) = 0;
    virtual HRESULT SetBufferSize(int which, int size) = 0;
    virtual HRESULT GetReadBufferSize(int* size) = 0;
    virtual HRESULT GetWriteBufferSize(int* size) = 0;
    virtual bool GetByteSwap() = 0;
    virtual void SetByteSwap(bool swap) = 0;
    // The bytes that the next reads deliver without a device access, for a reader that parses
    // them in place; none for a buffer that offers no such view. The reader takes what it used
    // with ConsumeVisible(n), 0 <= n < size of the view, as n ReadChar calls would.
    virtual std::span<const char> VisibleBytes() const { return {}; }
    virtual void ConsumeVisible(int n) {}
    virtual ~IIoBuffer() = default;
};

// Success with more data pending: the message has not been read to its end.
inline constexpr HRESULT IO_S_MORE_DATA = static_cast<HRESULT>(0x00040102L);

// Which area SetBufferSize resizes.
enum IoBufferWhich : int {
    kIoBufferRead = 0,
    kIoBufferWrite = 1,
    kIoBufferBoth = 2
};
