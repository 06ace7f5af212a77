#pragma once
// Test doubles for the format engine: an in-memory IIoBuffer that records what it was
// given (and can be told to fail or to take less), and an enumeration formatter.

#include "contracts/IEnumFormatter.h"
#include "io/format/IIoBuffer.h"

#include <cctype>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

class CMemoryBuffer : public IIoBuffer {
public:
    std::string data;                // everything written
    std::vector<std::size_t> endsAt; // data sizes at which a write asked for END
    int writeCalls = 0;              // WriteChar / WriteString / WriteBytes calls so far
    int failAtCall = -1;             // this write call (0-based) fails with failure
    HRESULT failure = E_FAIL;
    int shortAtCall = -1; // this write call takes one byte less than offered
    bool byteSwap = true;

    HRESULT ReadChar(char*) override { return E_NOTIMPL; }
    HRESULT ReadBstr(BSTR*, int, bool) override { return E_NOTIMPL; }
    HRESULT ReadSafeArray(SAFEARRAY**, int, bool) override { return E_NOTIMPL; }
    HRESULT ReadChars(char*, int, int*, bool) override { return E_NOTIMPL; }
    HRESULT Read(char*, int, int*, bool) override { return E_NOTIMPL; }
    HRESULT UnreadChar() override { return E_NOTIMPL; }
    HRESULT ReadBinary(char*, int, int*, bool) override { return E_NOTIMPL; }
    HRESULT WriteChar(char c, bool sendEnd) override { return Put(&c, 1, nullptr, sendEnd); }
    HRESULT WriteBstr(BSTR, int*, bool) override { return E_NOTIMPL; }
    HRESULT WriteSafeArray(SAFEARRAY*, int, int*, bool) override { return E_NOTIMPL; }
    HRESULT WriteString(const char* text, int* written, bool sendEnd) override
    {
        return Put(text, static_cast<int>(std::strlen(text)), written, sendEnd);
    }
    HRESULT WriteBytes(const char* bytes, int count, int* written, bool sendEnd) override
    {
        return Put(bytes, count, written, sendEnd);
    }
    HRESULT FlushReadBuffer() override { return E_NOTIMPL; }
    HRESULT FlushWriteBuffer(bool) override { return S_OK; }
    HRESULT SetBufferSize(int, int) override { return E_NOTIMPL; }
    HRESULT GetReadBufferSize(int*) override { return E_NOTIMPL; }
    HRESULT GetWriteBufferSize(int*) override { return E_NOTIMPL; }
    bool GetByteSwap() override { return byteSwap; }
    void SetByteSwap(bool swap) override { byteSwap = swap; }

private:
    HRESULT Put(const char* bytes, int count, int* written, bool sendEnd)
    {
        const int call = writeCalls++;
        if (call == failAtCall)
            return failure;
        if (call == shortAtCall && count > 0)
            --count;
        data.append(bytes, static_cast<std::size_t>(count));
        if (written)
            *written = count;
        if (sendEnd)
            endsAt.push_back(data.size());
        return S_OK;
    }
};

// Command texts: VARIANT_BOOL (any case) -1/0 -> "ON"/"OFF"; DorvexRangeEnum n -> "R<n>"; other
// names fail as the driver's formatter does for an enumeration without a table.
class CFakeEnumFormatter : public IEnumFormatter {
public:
    static constexpr HRESULT kUnknownName = static_cast<HRESULT>(0x80047000);
    std::vector<std::pair<std::string, LONG>> calls;

    HRESULT FormatEnum(const std::string& name, LONG value, std::string& text) override
    {
        calls.emplace_back(name, value);
        if (IsBoolName(name) && (value == -1 || value == 0)) {
            text = value ? "ON" : "OFF";
            return S_OK;
        }
        if (name == "DorvexRangeEnum") {
            text = "R" + std::to_string(value);
            return S_OK;
        }
        return kUnknownName;
    }
    // Reply texts: VARIANT_BOOL "ON"/"OFF"; DorvexRangeEnum "R<n>"; Echo takes any text (its
    // length is the value). Every text asked about is recorded.
    static constexpr HRESULT kUnknownText = static_cast<HRESULT>(0x80047059);
    std::vector<std::string> parsed;
    HRESULT ParseEnum(const std::string& name, const std::string& text, LONG& value) override
    {
        parsed.push_back(text);
        if (IsBoolName(name) && (text == "ON" || text == "OFF")) {
            value = text == "ON" ? -1 : 0;
            return S_OK;
        }
        if (name == "DorvexRangeEnum" && text.size() > 1 && text[0] == 'R') {
            value = std::stoi(text.substr(1));
            return S_OK;
        }
        if (name == "Echo") {
            value = static_cast<LONG>(text.size());
            return S_OK;
        }
        return kUnknownText;
    }

private:
    static bool IsBoolName(std::string name)
    {
        for (char& c : name)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return name == "VARIANT_BOOL";
    }

public:
    LONG GetEnumMaxLength(const std::string& name) override
    {
        return IsBoolName(name) ? 3 : name == "DorvexRangeEnum" ? 6 : name == "Echo" ? 20 : 0;
    }
};
