/*
 * Appends narrow text and raw bytes to the target string. The character, string, BSTR and array
 * writers all end in WriteBytes, which checks the count, does the append and turns a failed
 * allocation into E_OUTOFMEMORY. Data is in the string as soon as a call succeeds, so the flush
 * that sendEnd asks for has nothing left to move.
 */
#include "io/format/StringWriter.h"

#include "io/format/ArrayAccess.h"

#include <cstring>
#include <new>

HRESULT CFormattedIo::CCStringWriter::WriteBytes(const char* data, int count, int* written, bool sendEnd)
{
    if (count < 0)
        return E_INVALIDARG;
    if (!data && count > 0)
        return E_POINTER;
    try {
        // Null data is accepted with a count of 0, and the empty literal keeps a null pointer away
        // from append.
        m_target.append(data ? data : "", static_cast<std::size_t>(count));
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    if (written)
        *written = count;
    return sendEnd ? FlushWriteBuffer(true) : S_OK;
}

HRESULT CFormattedIo::CCStringWriter::WriteChar(char c, bool sendEnd)
{
    return WriteBytes(&c, 1, nullptr, sendEnd);
}

HRESULT CFormattedIo::CCStringWriter::WriteString(const char* text, int* written, bool sendEnd)
{
    if (!text)
        return E_POINTER;
    return WriteBytes(text, static_cast<int>(std::strlen(text)), written, sendEnd);
}

HRESULT CFormattedIo::CCStringWriter::WriteBstr(BSTR text, int* written, bool sendEnd)
{
    try {
        const std::string narrow = NarrowFromBstr(text);
        return WriteBytes(narrow.data(), static_cast<int>(narrow.size()), written, sendEnd);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT CFormattedIo::CCStringWriter::WriteSafeArray(SAFEARRAY* data, int count, int* written, bool sendEnd)
{
    if (!data)
        return E_INVALIDARG;
    CArrayDataAccess access;
    void* raw = nullptr;
    if (HRESULT hr = access.Access(data, &raw); FAILED(hr))
        return hr;
    // Never read past the array's data, whatever count asks for.
    LONG lower = 0;
    LONG upper = -1;
    if (SafeArrayGetDim(data) != 1 || FAILED(SafeArrayGetLBound(data, 1, &lower)) ||
        FAILED(SafeArrayGetUBound(data, 1, &upper)))
        return E_INVALIDARG;
    // Bounds 0 to 9 with 2-byte elements allow 20 bytes; the 64-bit arithmetic keeps large bounds
    // from overflowing.
    const int64_t bytes = (static_cast<int64_t>(upper) - lower + 1) * SafeArrayGetElemsize(data);
    if (count < 0 || count > bytes)
        return E_INVALIDARG;
    // The end is held back here so that it follows only after the array has been released
    // successfully.
    HRESULT hr = WriteBytes(static_cast<const char*>(raw), count, written, false);
    hr = access.ReleaseAfter(hr);
    if (SUCCEEDED(hr) && sendEnd)
        hr = FlushWriteBuffer(true);
    return hr;
}
