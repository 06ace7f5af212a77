/*
 * Lets code that writes to an IIoBuffer produce a string instead, by implementing the write half
 * of the interface and refusing reads and buffer sizing with E_NOTIMPL.
 */
#pragma once
// A write-only IIoBuffer that appends everything written to a string; commands are
// formatted into strings with it. Binary data formatted into a string is little-endian.

#include "io/format/FormattedIo.h"

class CFormattedIo::CCStringWriter final : public IIoBuffer {
public:
    // Keeps a reference, so the target must outlive the writer; text already in it stays in front
    // of what is written.
    explicit CCStringWriter(std::string& target) : m_target(target) {}

    HRESULT ReadChar(char*) override { return E_NOTIMPL; }
    HRESULT ReadBstr(BSTR*, int, bool) override { return E_NOTIMPL; }
    HRESULT ReadSafeArray(SAFEARRAY**, int, bool) override { return E_NOTIMPL; }
    HRESULT ReadChars(char*, int, int*, bool) override { return E_NOTIMPL; }
    HRESULT Read(char*, int, int*, bool) override { return E_NOTIMPL; }
    HRESULT UnreadChar() override { return E_NOTIMPL; }
    HRESULT ReadBinary(char*, int, int*, bool) override { return E_NOTIMPL; }
    HRESULT WriteChar(char c, bool sendEnd) override;
    HRESULT WriteBstr(BSTR text, int* written, bool sendEnd) override;
    HRESULT WriteSafeArray(SAFEARRAY* data, int count, int* written, bool sendEnd) override;
    HRESULT WriteString(const char* text, int* written, bool sendEnd) override;
    HRESULT WriteBytes(const char* data, int count, int* written, bool sendEnd) override;
    HRESULT FlushReadBuffer() override { return E_NOTIMPL; }
    // Succeeds without doing anything, because the write methods call it when sendEnd is set and
    // would otherwise fail after appending.
    HRESULT FlushWriteBuffer(bool) override { return S_OK; }
    HRESULT SetBufferSize(int, int) override { return E_NOTIMPL; }
    HRESULT GetReadBufferSize(int*) override { return E_NOTIMPL; }
    HRESULT GetWriteBufferSize(int*) override { return E_NOTIMPL; }
    bool GetByteSwap() override { return false; }
    // The request is ignored, so GetByteSwap stays false whatever a caller sets.
    void SetByteSwap(bool) override {}

private:
    std::string& m_target;
};
