#pragma once
// An instrument channel held in memory: reads serve one prepared message in chunks of
// whatever size the caller asks for (END with its last byte); writes are counted (and kept
// only when a check asks for them).
// Deliberately lean, so that the benchmarks measure the buffer and the engines, not this.

#include "io/format/IIoBuffer.h"
#include "io/session/IExchangeChannel.h"
#include "io/session/ILowLevelIo.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

class CMemoryLowLevelIo final : public ILowLevelIo, public IExchangeChannel {
public:
    // The message that the reads serve, from its first byte.
    void Serve(std::string_view message)
    {
        m_message = message;
        m_position = 0;
    }
    void Rewind() { m_position = 0; }
    std::size_t Unread() const { return m_message.size() - m_position; }
    std::size_t BytesWritten() const { return m_written; }
    void ResetWritten() { m_written = 0; }
    // Keeps a copy of what is written from now on (for checking a result, not while timing).
    void CaptureWrites(std::string* capture) { m_capture = capture; }

    HRESULT SetTerminationCharacterEnabled(bool enabled) override
    {
        m_termCharEnabled = enabled;
        return S_OK;
    }
    HRESULT GetTerminationCharacterEnabled(bool* enabled) override
    {
        *enabled = m_termCharEnabled;
        return S_OK;
    }
    HRESULT SetSendEndEnabled(bool enabled) override
    {
        m_sendEnd = enabled;
        return S_OK;
    }
    HRESULT GetSendEndEnabled(bool* enabled) override
    {
        *enabled = m_sendEnd;
        return S_OK;
    }

    // Nothing ever arrives unasked in memory.
    HRESULT DropArrivedInput(bool* dropped, std::span<char>, int* headCount) override
    {
        *dropped = false;
        *headCount = 0;
        return S_OK;
    }
    bool InputBehind() override { return false; }
    bool ConnectionLost(HRESULT) const override { return false; }
    bool TimedOut(HRESULT) const override { return false; }

    HRESULT LowLevelReadNoPoll(char* data, int count, int* actual, LONG) override
    {
        const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(std::max(count, 0)), Unread());
        std::memcpy(data, m_message.data() + m_position, n);
        m_position += n;
        *actual = static_cast<int>(n);
        return Unread() > 0 ? IO_S_MORE_DATA : S_OK;
    }
    HRESULT LowLevelRead(char* data, int count, int* actual, LONG timeout) override
    {
        return LowLevelReadNoPoll(data, count, actual, timeout);
    }
    HRESULT LowLevelReadStringNoPoll(std::string& text, int count, LONG)
    {
        const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(std::max(count, 0)), Unread());
        text.assign(m_message.data() + m_position, n);
        m_position += n;
        return Unread() > 0 ? IO_S_MORE_DATA : S_OK;
    }
    HRESULT LowLevelReadString(std::string& text, int count, LONG timeout) override
    {
        return LowLevelReadStringNoPoll(text, count, timeout);
    }

    HRESULT LowLevelWriteNoPoll(const char* data, int count, int* written, LONG) override
    {
        m_written += static_cast<std::size_t>(count);
        if (m_capture)
            m_capture->append(data, static_cast<std::size_t>(count));
        *written = count;
        return S_OK;
    }
    HRESULT LowLevelWrite(const char* data, int count, int* written, LONG timeout) override
    {
        return LowLevelWriteNoPoll(data, count, written, timeout);
    }
    HRESULT LowLevelWriteStringNoPoll(const std::string& text, int* written, LONG timeout)
    {
        return LowLevelWriteNoPoll(text.data(), static_cast<int>(text.size()), written, timeout);
    }
    HRESULT LowLevelWriteString(const std::string& text, int* written, LONG timeout) override
    {
        return LowLevelWriteStringNoPoll(text, written, timeout);
    }

    // The COM-typed transfers are not on the measured paths.
    HRESULT LowLevelRead(SAFEARRAY**, int, LONG) override { return E_NOTIMPL; }
    HRESULT LowLevelReadString(BSTR*, int, LONG) override { return E_NOTIMPL; }
    HRESULT LowLevelWrite(SAFEARRAY*, int, int*, LONG) override { return E_NOTIMPL; }
    HRESULT LowLevelWriteString(BSTR, int*, LONG) override { return E_NOTIMPL; }

private:
    std::string_view m_message;
    std::size_t m_position = 0;
    std::size_t m_written = 0;
    std::string* m_capture = nullptr;
    bool m_termCharEnabled = false;
    bool m_sendEnd = true;
};
