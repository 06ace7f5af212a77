/*
 * Serves one fixed string, with m_pos as the border between what has been delivered and what is
 * pending. ReadChar and the block reads move it forward, UnreadChar moves it back and
 * FlushReadBuffer puts it at the end. Writing, the BSTR and array reads and the buffer sizes are
 * not implemented.
 */
#pragma once
// A reply held in memory, as the session's read buffer delivers it: 0x00040102 while
// characters remain after the one delivered, S_OK with the last one, a time-out when asked
// for more. One character can be pushed back.

#include "io/format/IIoBuffer.h"

#include <algorithm>
#include <cstring>
#include <string>

class CReplyBuffer final : public IIoBuffer {
public:
    explicit CReplyBuffer(std::string reply) : m_reply(std::move(reply)) {}

    static constexpr HRESULT kTimeout = static_cast<HRESULT>(0x80040015);
    bool byteSwap = true;
    int reads = 0; // read calls of any kind

    std::string Rest() const { return m_reply.substr(m_pos); }
    bool Touched() const { return reads > 0; }

    HRESULT ReadChar(char* c) override
    {
        ++reads;
        if (m_pos >= m_reply.size())
            return kTimeout; // nothing more will come
        *c = m_reply[m_pos++];
        // Judged after the step: for "AB" the first call returns IO_S_MORE_DATA, the second S_OK
        // and a third kTimeout.
        return Status();
    }
    HRESULT UnreadChar() override
    {
        // Each call goes back one character, at most to the start of the reply; reads does not
        // change.
        if (m_pos == 0)
            return E_FAIL;
        --m_pos;
        return S_OK;
    }
    // The flag is ignored, and the three block forms deliver the same bytes.
    HRESULT ReadChars(char* data, int count, int* actual, bool) override { return Take(data, count, actual); }
    HRESULT Read(char* data, int count, int* actual, bool) override { return Take(data, count, actual); }
    HRESULT ReadBinary(char* data, int count, int* actual, bool) override { return Take(data, count, actual); }
    HRESULT ReadBstr(BSTR*, int, bool) override { return E_NOTIMPL; }
    HRESULT ReadSafeArray(SAFEARRAY**, int, bool) override { return E_NOTIMPL; }
    HRESULT FlushReadBuffer() override
    {
        ++reads;
        // Rest() is empty from here on, and the next ReadChar times out unless UnreadChar comes
        // first.
        m_pos = m_reply.size();
        return S_OK;
    }
    HRESULT WriteChar(char, bool) override { return E_NOTIMPL; }
    HRESULT WriteBstr(BSTR, int*, bool) override { return E_NOTIMPL; }
    HRESULT WriteSafeArray(SAFEARRAY*, int, int*, bool) override { return E_NOTIMPL; }
    HRESULT WriteString(const char*, int*, bool) override { return E_NOTIMPL; }
    HRESULT WriteBytes(const char*, int, int*, bool) override { return E_NOTIMPL; }
    HRESULT FlushWriteBuffer(bool) override { return E_NOTIMPL; }
    HRESULT SetBufferSize(int, int) override { return E_NOTIMPL; }
    HRESULT GetReadBufferSize(int*) override { return E_NOTIMPL; }
    HRESULT GetWriteBufferSize(int*) override { return E_NOTIMPL; }
    // The setting is only stored: Take delivers bytes in their own order whatever its value.
    bool GetByteSwap() override { return byteSwap; }
    void SetByteSwap(bool swap) override { byteSwap = swap; }

private:
    HRESULT Status() const { return m_pos < m_reply.size() ? IO_S_MORE_DATA : S_OK; }
    HRESULT Take(char* data, int count, int* actual)
    {
        ++reads;
        if (actual)
            *actual = 0;
        if (count < 0)
            return E_INVALIDARG;
        // A request for 0 characters succeeds even at the end of the reply.
        if (count > 0 && m_pos >= m_reply.size())
            return kTimeout;
        // count is not negative here and m_pos never passes the size, so neither the cast nor the
        // subtraction can wrap. With "ABCDE", m_pos 3 and count 10, n is 2.
        const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(count), m_reply.size() - m_pos);
        if (n > 0)
            std::memcpy(data, m_reply.data() + m_pos, n);
        m_pos += n;
        if (actual)
            *actual = static_cast<int>(n);
        return Status();
    }

    std::string m_reply;
    std::size_t m_pos = 0;
};
