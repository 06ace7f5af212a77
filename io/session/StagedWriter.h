#pragma once

#include <string>
#include <vector>

#include <comrt/com.h>

#include "io/format/IIoBuffer.h"

// Collects what the printf engine writes for one command, with the points where the engine ended
// a message, and hands it to the session buffer only once the whole format has succeeded. A
// format that fails half-way leaves nothing behind to be glued to the next command.
// Reads, flushes of the read side, sizes and the byte order go to the target buffer.
class CStagedWriter final : public IIoBuffer {
public:
    explicit CStagedWriter(IIoBuffer& target) : m_target(target) {}

    // Writes the collected bytes to the target, each ended message with END.
    HRESULT Commit();

    HRESULT ReadChar(char* c) override { return m_target.ReadChar(c); }
    HRESULT ReadBstr(BSTR* text, int count, bool flushAfter) override
    {
        return m_target.ReadBstr(text, count, flushAfter);
    }
    HRESULT ReadSafeArray(SAFEARRAY** data, int count, bool flushAfter) override
    {
        return m_target.ReadSafeArray(data, count, flushAfter);
    }
    HRESULT ReadChars(char* data, int count, int* actual, bool flushAfter) override
    {
        return m_target.ReadChars(data, count, actual, flushAfter);
    }
    HRESULT Read(char* data, int count, int* actual, bool flushAfter) override
    {
        return m_target.Read(data, count, actual, flushAfter);
    }
    HRESULT UnreadChar() override { return m_target.UnreadChar(); }
    HRESULT ReadBinary(char* data, int count, int* actual, bool flushAfter) override
    {
        return m_target.ReadBinary(data, count, actual, flushAfter);
    }
    HRESULT WriteChar(char c, bool sendEnd) override;
    HRESULT WriteBstr(BSTR text, int* written, bool sendEnd) override;
    HRESULT WriteSafeArray(SAFEARRAY* data, int count, int* written, bool sendEnd) override;
    HRESULT WriteString(const char* text, int* written, bool sendEnd) override;
    HRESULT WriteBytes(const char* data, int count, int* written, bool sendEnd) override;
    HRESULT FlushReadBuffer() override { return m_target.FlushReadBuffer(); }
    HRESULT FlushWriteBuffer(bool sendEnd) override;
    HRESULT SetBufferSize(int which, int size) override { return m_target.SetBufferSize(which, size); }
    HRESULT GetReadBufferSize(int* size) override { return m_target.GetReadBufferSize(size); }
    HRESULT GetWriteBufferSize(int* size) override { return m_target.GetWriteBufferSize(size); }
    bool GetByteSwap() override { return m_target.GetByteSwap(); }
    void SetByteSwap(bool swap) override { m_target.SetByteSwap(swap); }

private:
    HRESULT Append(const char* data, std::size_t count, int* written, bool sendEnd);

    IIoBuffer& m_target;
    std::string m_bytes;
    std::vector<std::size_t> m_ends; // offsets in m_bytes where a message ends
};
