/*
 * Stages the output of one formatted write in memory and releases it to the target buffer in a
 * single pass. The write methods reduce characters, BSTRs, SAFEARRAYs, strings and raw bytes to a
 * pointer and a length for Append, which adds them to m_bytes and notes in m_ends each offset
 * where an END is due. Commit has to come last, since no write reaches the target before it.
 */
#include "io/session/StagedWriter.h"

#include <climits>
#include <cstring>

#include "contracts/ValidateSafeArray.h"

HRESULT CStagedWriter::Append(const char* data, std::size_t count, int* written, bool sendEnd)
{
    // The total is held to INT_MAX so that the int casts here and in Commit cannot overflow;
    // subtracting from the limit avoids a sum that could wrap.
    if (count > static_cast<std::size_t>(INT_MAX) - m_bytes.size()) {
        return E_OUTOFMEMORY;
    }
    m_bytes.append(data, count);
    if (sendEnd) {
        m_ends.push_back(m_bytes.size());
    }
    if (written != nullptr) {
        *written = static_cast<int>(count);
    }
    return S_OK;
}

HRESULT CStagedWriter::WriteChar(char c, bool sendEnd)
{
    return Append(&c, 1, nullptr, sendEnd);
}

HRESULT CStagedWriter::WriteBstr(BSTR text, int* written, bool sendEnd)
{
    const std::string narrow = NarrowFromBstr(text);
    return Append(narrow.data(), narrow.size(), written, sendEnd);
}

HRESULT CStagedWriter::WriteSafeArray(SAFEARRAY* data, int count, int* written, bool sendEnd)
{
    HRESULT hr = ValidateSafeArray(data, VT_UI1, nullptr);
    if (FAILED(hr)) {
        return hr;
    }
    if (count < 0 || static_cast<ULONG>(count) > data->rgsabound[0].cElements) {
        return E_INVALIDARG;
    }
    void* bytes = nullptr;
    hr = SafeArrayAccessData(data, &bytes);
    if (FAILED(hr)) {
        return hr;
    }
    hr = Append(static_cast<const char*>(bytes), static_cast<std::size_t>(count), written, sendEnd);
    // The access is released even when Append refused the data, and Append's error is reported
    // ahead of this one.
    const HRESULT released = SafeArrayUnaccessData(data);
    return FAILED(hr) ? hr : released;
}

HRESULT CStagedWriter::WriteString(const char* text, int* written, bool sendEnd)
{
    if (text == nullptr) {
        return E_INVALIDARG;
    }
    return Append(text, std::strlen(text), written, sendEnd);
}

HRESULT CStagedWriter::WriteBytes(const char* data, int count, int* written, bool sendEnd)
{
    if (data == nullptr || count < 0) {
        return E_INVALIDARG;
    }
    return Append(data, static_cast<std::size_t>(count), written, sendEnd);
}

HRESULT CStagedWriter::FlushWriteBuffer(bool sendEnd)
{
    if (sendEnd) {
        // Only the position is noted. A flush straight after an ended write notes the same offset
        // twice, which Commit turns into a zero-length write with END.
        m_ends.push_back(m_bytes.size());
    }
    return S_OK;
}

HRESULT CStagedWriter::Commit()
{
    // With "AB" ended and "CD" not, m_ends holds 2: bytes 0..1 go out with END, then bytes 2..3
    // without it.
    std::size_t from = 0;
    for (const std::size_t end : m_ends) {
        // Each ended message goes out with END, just as the engine's own write would have sent it.
        const HRESULT hr = m_target.WriteBytes(m_bytes.data() + from, static_cast<int>(end - from), nullptr, true);
        if (FAILED(hr)) {
            return hr;
        }
        from = end;
    }
    return m_target.WriteBytes(m_bytes.data() + from, static_cast<int>(m_bytes.size() - from), nullptr, false);
}
