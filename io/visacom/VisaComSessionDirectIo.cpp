// Direct access to the session's VISA-COM objects and whole-message transfers straight through IMessage.
#include "io/visacom/VisaComSession.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include <comlib/comlib.h>

#include "contracts/IErrorReporter.h"
#include "io/session/BlockHeader.h"

namespace {

// The chunk size of the whole-message reads.
constexpr LONG kDirectReadChunk = 4096;
// The most data a whole-message read keeps: 16 MiB, besides a definite-length block's header ("#8" and eight digits)
// and a line end.
constexpr size_t kDirectReadData = size_t{16} << 20;
constexpr size_t kLineEnd = 2;
// The capacity, in elements, a whole response's block starts with when no size is expected.
constexpr size_t kFirstCapacity = 64 * 1024;

// The next capacity for `needed` elements: the expected size first, then doubling; 0 past the largest array.
size_t Grown(size_t capacity, size_t needed, size_t expected)
{
    const size_t first = capacity == 0 && expected > 0 ? expected : kFirstCapacity;
    const size_t grown = std::max({needed, first, capacity * 2});
    return needed > 0x7FFFFFFF ? 0 : std::min<size_t>(grown, 0x7FFFFFFF);
}

// The bytes of a whole response, gathered in the block the array handed out takes over: reserved once for the size
// expected, grown only past it, never copied into another array at the end.
class CGatheredBytes {
public:
    explicit CGatheredBytes(size_t expected) : m_expected(expected) {}
    ~CGatheredBytes() { std::free(m_data); }

    // Appends the bytes of a one-dimensional VT_UI1 chunk.
    HRESULT Append(SAFEARRAY* chunk)
    {
        if (chunk == nullptr) {
            return S_OK;
        }
        LONG lower = 0;
        LONG upper = -1;
        HRESULT hr = SafeArrayGetLBound(chunk, 1, &lower);
        if (SUCCEEDED(hr)) {
            hr = SafeArrayGetUBound(chunk, 1, &upper);
        }
        if (FAILED(hr)) {
            return hr;
        }
        CComSafeArrayAccess<BYTE> bytes(chunk);
        if (!bytes.Succeeded()) {
            return bytes.hr();
        }
        const size_t n = upper >= lower ? static_cast<size_t>(static_cast<LONGLONG>(upper) - lower + 1) : 0;
        BYTE* end = Reserve(n);
        if (end == nullptr) {
            return E_OUTOFMEMORY;
        }
        if (n > 0) {
            std::memcpy(end, bytes.Data(), n);
            m_size += n;
        }
        return S_OK;
    }
    // Room for n more bytes at the end of the block, where they go; null on exhaustion.
    BYTE* Reserve(size_t n)
    {
        if (m_size + n > m_capacity) {
            const size_t capacity = Grown(m_capacity, m_size + n, m_expected);
            void* larger = capacity > 0 ? std::realloc(m_data, capacity) : nullptr;
            if (larger == nullptr) {
                return nullptr;
            }
            m_data = static_cast<BYTE*>(larger);
            m_capacity = capacity;
        }
        return m_data + m_size;
    }
    // Where up to `wanted` more bytes go, and how many (`room`): what is left of the block when any is, so that a
    // response of the size expected fills it without growing it; null on exhaustion.
    BYTE* Room(size_t wanted, size_t& room)
    {
        room = std::min(wanted, m_capacity - m_size);
        if (room == 0) {
            room = wanted;
            return Reserve(wanted);
        }
        return m_data + m_size;
    }
    // n bytes were written where Room pointed.
    void Added(size_t n) { m_size += n; }
    size_t Size() const { return m_size; }
    // The first bytes, as many as a block header can have.
    std::string Head() const
    {
        return {reinterpret_cast<const char*>(m_data), std::min(m_size, kLongestBlockHeader)};
    }

    // The array that takes the block over; null on exhaustion (the block stays here). A block much larger than the
    // response (one shorter than the last) is cut to it first, in place.
    SAFEARRAY* HandOver()
    {
        if (m_size > 0 && m_size < m_capacity - m_capacity / 8) {
            if (void* exact = std::realloc(m_data, m_size)) {
                m_data = static_cast<BYTE*>(exact);
                m_capacity = m_size;
            }
        }
        SAFEARRAY* array = SafeArrayCreateVectorFromBytes(VT_UI1, 0, m_data, static_cast<ULONG>(m_size));
        if (array != nullptr) {
            m_data = nullptr;
            m_size = m_capacity = 0;
        }
        return array;
    }

private:
    BYTE* m_data = nullptr;
    size_t m_size = 0;
    size_t m_capacity = 0;
    size_t m_expected;
};

// The characters of a whole response, gathered in the string handed out as above; the string is cut to its length
// in place at the end.
class CGatheredText {
public:
    explicit CGatheredText(size_t expected) : m_expected(expected) {}
    ~CGatheredText() { SysFreeString(m_text); }

    HRESULT Append(const CComBSTR& chunk)
    {
        const size_t n = chunk.Length();
        if (n == 0) {
            return S_OK;
        }
        OLECHAR* end = Reserve(n);
        if (end == nullptr) {
            return E_OUTOFMEMORY;
        }
        if (n > 0) {
            std::memcpy(end, chunk.m_str, n * sizeof(OLECHAR));
            m_size += n;
        }
        return S_OK;
    }
    // Appends bytes, each the character of the same number.
    HRESULT Append(const char* bytes, size_t n)
    {
        if (n == 0) {
            return S_OK;
        }
        OLECHAR* end = Reserve(n);
        if (end == nullptr) {
            return E_OUTOFMEMORY;
        }
        std::transform(bytes, bytes + n, end, [](char c) { return static_cast<OLECHAR>(static_cast<unsigned char>(c)); });
        m_size += n;
        return S_OK;
    }

    size_t Size() const { return m_size; }
    // The first characters, as many as a block header can have, each the byte of the same number (or '?').
    std::string Head() const
    {
        std::string head(std::min(m_size, kLongestBlockHeader), '?');
        for (size_t i = 0; i < head.size(); ++i) {
            if (m_text[i] <= 0xFF) {
                head[i] = static_cast<char>(m_text[i]);
            }
        }
        return head;
    }

    // The string, null when the response was empty; E_OUTOFMEMORY when it cannot be made.
    HRESULT HandOver(BSTR* text)
    {
        if (m_size == 0) {
            return S_OK;
        }
        if (!Resize(m_size)) {
            return E_OUTOFMEMORY;
        }
        *text = std::exchange(m_text, nullptr);
        m_size = m_capacity = 0;
        return S_OK;
    }

private:
    OLECHAR* Reserve(size_t n)
    {
        if (m_size + n > m_capacity) {
            const size_t capacity = Grown(m_capacity, m_size + n, m_expected);
            if (capacity == 0 || !Resize(capacity)) {
                return nullptr;
            }
        }
        return m_text + m_size;
    }

    bool Resize(size_t capacity)
    {
        if (m_text == nullptr) {
            m_text = SysAllocStringLen(nullptr, 0);
        }
        if (m_text == nullptr || !SysReAllocStringLen(&m_text, m_text, static_cast<UINT>(capacity))) {
            return false;
        }
        m_capacity = capacity;
        return true;
    }

    BSTR m_text = nullptr;
    size_t m_size = 0;
    size_t m_capacity = 0;
    size_t m_expected;
};

} // namespace

// ---- pointer getters ----

template <class I>
HRESULT CVisaComSession::HandOut(const CComPtr<I>& held, I** out, const char* method, const char* parameter)
{
    if (out == nullptr) {
        return ReportNull(method, parameter);
    }
    *out = held.p;
    if (*out != nullptr) {
        (*out)->AddRef();
    }
    return S_OK;
}

HRESULT CVisaComSession::GetIVisaSessionPointer(IVisaSession** visaSession)
{
    return HandOut(m_visaSession, visaSession, "GetIVisaSessionPointer", "ppVisaSession");
}
HRESULT CVisaComSession::GetIFormattedIO488Pointer(IFormattedIO488** formatted)
{
    return HandOut(m_formattedIo, formatted, "GetIFormattedIO488Pointer", "ppFormatted");
}
HRESULT CVisaComSession::GetIMessagePointer(IMessage** message)
{
    return HandOut(m_message, message, "GetIMessagePointer", "ppMessage");
}
HRESULT CVisaComSession::GetIAsyncMessagePointer(IAsyncMessage** asyncMessage)
{
    return HandOut(m_asyncMessage, asyncMessage, "GetIAsyncMessagePointer", "ppAsyncMessage");
}
HRESULT CVisaComSession::GetIRegisterPointer(IRegister** registers)
{
    return HandOut(m_register, registers, "GetIRegisterPointer", "ppRegister");
}
HRESULT CVisaComSession::GetISharedRegisterPointer(ISharedRegister** sharedRegister)
{
    return HandOut(m_sharedRegister, sharedRegister, "GetISharedRegisterPointer", "ppSharedRegister");
}
HRESULT CVisaComSession::GetIEventManagerPointer(IEventManager** eventManager)
{
    return HandOut(m_eventManager, eventManager, "GetIEventManagerPointer", "ppEventManager");
}

// ---- whole-message reads ----
// Every transfer goes through the session's exchange, which knows what was sent and may still be answered. A whole
// read takes chunks of 4096 within one operation under the session's time-out, up to the bound; into a block
// reserved for the size expected, the last chunk before it is full takes only what still fits.

HRESULT CVisaComSession::RefuseWhenLost()
{
    if (Exchange() != nullptr && Exchange()->ConnectionLost()) {
        return Exchange()->ReportConnectionLost(VISA_E_CONN_LOST);
    }
    return S_OK;
}

HRESULT CVisaComSession::Direct(HRESULT hr, const std::string& cause)
{
    CExchange* exchange = Exchange();
    if (!FAILED(hr) || exchange == nullptr) {
        return hr;
    }
    if (exchange->ConnectionLost()) {
        return exchange->ReportConnectionLost(VISA_E_CONN_LOST);
    }
    // A direct read keeps VISA's own time-out status also where the operation's deadline ended it, and says when the
    // program's last write was left without its end.
    if (exchange->Fault() != ReplyFault::NoReply) {
        return hr;
    }
    SetErrorInfo(0, nullptr);
    const std::string owed = exchange->ProgramAwaits()
                                 ? " Nothing of the reply was lost: it is still the program's, and the next direct "
                                   "read waits for it again; a call of the driver in between drops it."
                                 : std::string();
    return Reporter()->ReportText(VISA_E_TMO, (cause.empty() ? exchange->FaultCause() : cause) +
                                                  exchange->UnendedWriteNote() + owed);
}

HRESULT CVisaComSession::ReadPart(BYTE* buffer, LONG count, LONG* read)
{
    *read = 0;
    if (const HRESULT lost = RefuseWhenLost(); FAILED(lost)) {
        return lost;
    }
    const HRESULT hr = Guarded(kKeepSessionTimeout, [&](CInstrBuffer&) {
        int received = 0;
        const HRESULT status = Exchange()->ReceiveDirect(reinterpret_cast<char*>(buffer), count, &received);
        *read = SUCCEEDED(status) ? received : 0;
        return status;
    });
    // Stopped at the count: the rest of the reply is the next read's. A reply whose last byte is the termination
    // character ended there.
    if (hr == IO_S_MORE_DATA) {
        return VISA_S_MAX_CNT;
    }
    if (FAILED(hr)) {
        return Direct(hr);
    }
    BYTE termChar = 0;
    bool termCharOn = false;
    if (hr == S_OK && *read > 0 && SUCCEEDED(GetTerminationCharacterEnabled(&termCharOn)) && termCharOn &&
        SUCCEEDED(GetTerminationCharacter(&termChar)) && buffer[*read - 1] == termChar) {
        return VISA_S_TERM_CHAR;
    }
    return hr;
}

HRESULT CVisaComSession::ReadWhole(const char* method, const std::function<HRESULT(size_t&)>& chunk,
                                   const std::function<std::string()>& head)
{
    if (const HRESULT lost = RefuseWhenLost(); FAILED(lost)) {
        return lost;
    }
    const HRESULT hr = Guarded(kKeepSessionTimeout, [&](CInstrBuffer&) {
        size_t total = 0;
        size_t limit = 0; // the bytes allowed, once the reply's head has told whether it is a block
        HRESULT status = S_OK;
        size_t added = 0;
        do {
            added = 0;
            status = chunk(added);
            if (FAILED(status)) {
                return status;
            }
            total += added;
            if (limit == 0 && total >= kLongestBlockHeader) {
                limit = kDirectReadData + BlockHeaderLength(head()) + kLineEnd;
            }
            if (total > std::max(limit, kDirectReadData + kLineEnd)) {
                SetErrorInfo(0, nullptr);
                return Reporter()->ReportIoError(std::string(method) +
                                                 ": the reply holds more than 16 MiB (16777216 bytes) of data, the "
                                                 "most a direct read keeps besides a block's header and a line end; "
                                                 "it was dropped");
            }
        } while (status == IO_S_MORE_DATA && added > 0); // a chunk at its count with nothing in it would spin
        return NothingBehind(status);
    });
    if (SUCCEEDED(hr)) {
        return hr;
    }
    LONG timeout = -1; // the session's, which the read ran under
    GetTimeout(&timeout);
    if (Exchange() != nullptr && Exchange()->ProgramAwaits()) {
        return Direct(hr, std::string(method) + ": no reply came within the time-out of " + std::to_string(timeout) +
                              " ms.");
    }
    return Direct(hr, std::string(method) + ": the reply did not end within the time-out of " + std::to_string(timeout) +
                          " ms; what had arrived of it was dropped, and the session proves it is in step with the "
                          "instrument before its next query.");
}

HRESULT CVisaComSession::ReadWholeBytesDirect(SAFEARRAY** data)
{
    if (data == nullptr) {
        return ReportNull("ReadBytes", "ppsaData");
    }
    *data = nullptr;
    if (!m_message) {
        return NotOpen();
    }
    CGatheredBytes collected(m_lastResponseBytes);
    const auto outOfMemory = [&] {
        return Reporter()->ReportOutOfMemory("ReadBytes: no memory for the " + std::to_string(collected.Size()) +
                                             " bytes of the reply and more; the reply was dropped.");
    };
    const auto chunk = [&](size_t& added) {
        size_t room = 0;
        BYTE* end = collected.Room(kDirectReadChunk, room);
        if (end == nullptr) {
            return outOfMemory();
        }
        int read = 0;
        const HRESULT status = Exchange()->ReceiveDirect(reinterpret_cast<char*>(end), static_cast<int>(room), &read);
        if (SUCCEEDED(status)) {
            collected.Added(static_cast<size_t>(read));
            added = static_cast<size_t>(read);
        }
        return status;
    };
    const HRESULT hr = ReadWhole("ReadBytes", chunk, [&] { return collected.Head(); });
    if (FAILED(hr)) {
        return hr;
    }
    m_lastResponseBytes = collected.Size();
    *data = collected.HandOver();
    if (*data == nullptr) {
        return outOfMemory();
    }
    return hr;
}

HRESULT CVisaComSession::ReadWholeStringDirect(BSTR* data)
{
    if (data == nullptr) {
        return ReportNull("ReadString", "pbstrData");
    }
    *data = nullptr;
    if (!m_message) {
        return NotOpen();
    }
    CGatheredText collected(m_lastResponseChars);
    const auto outOfMemory = [&] {
        return Reporter()->ReportOutOfMemory("ReadString: no memory for the " + std::to_string(collected.Size()) +
                                             " characters of the reply and more; the reply was dropped.");
    };
    const auto chunk = [&](size_t& added) {
        char piece[kDirectReadChunk];
        int read = 0;
        const HRESULT status = Exchange()->ReceiveDirect(piece, kDirectReadChunk, &read);
        if (SUCCEEDED(status)) {
            if (FAILED(collected.Append(piece, static_cast<size_t>(read)))) {
                return outOfMemory();
            }
            added = static_cast<size_t>(read);
        }
        return status;
    };
    const HRESULT hr = ReadWhole("ReadString", chunk, [&] { return collected.Head(); });
    if (FAILED(hr)) {
        return hr;
    }
    m_lastResponseChars = collected.Size();
    const HRESULT made = collected.HandOver(data);
    if (made == E_OUTOFMEMORY) {
        return outOfMemory();
    }
    return FAILED(made) ? made : hr;
}

HRESULT CVisaComSession::ReadBufferedPolled(std::string& data)
{
    // Through the session's buffer, as the driver's own reads go.
    return CIoSession::ReadString(data, kKeepSessionTimeout);
}

// ---- writes ----

HRESULT CVisaComSession::WriteBytesDirect(SAFEARRAY** data, LONGLONG* count)
{
    if (count == nullptr) {
        return ReportNull("WriteBytes", "pcbActual");
    }
    if (data == nullptr || *data == nullptr) {
        return ReportNull("WriteBytes", "ppsaData");
    }
    VARTYPE type = VT_EMPTY;
    LONG lower = 0;
    LONG upper = -1;
    const bool bytes = SafeArrayGetDim(*data) == 1 && SUCCEEDED(SafeArrayGetVartype(*data, &type)) && type == VT_UI1 &&
                       SUCCEEDED(SafeArrayGetLBound(*data, 1, &lower)) &&
                       SUCCEEDED(SafeArrayGetUBound(*data, 1, &upper));
    const LONGLONG elements = static_cast<LONGLONG>(upper) - lower + 1;
    if (!bytes || elements > 0x7FFFFFFF) {
        IErrorReporter* reporter = Reporter();
        return reporter != nullptr ? reporter->ReportInvalidValue("WriteBytes", "ppsaData", "<Unknown Value>",
                                                                  "SAFEARRAY is not a one-dimensional array of bytes.")
                                   : E_INVALIDARG;
    }
    if (!m_message) {
        return NotOpen();
    }
    CComSafeArrayAccess<BYTE> view(*data);
    if (!view.Succeeded()) {
        return view.hr();
    }
    return WriteDirect(reinterpret_cast<const char*>(view.Data()), static_cast<int>(std::max<LONGLONG>(elements, 0)),
                       count);
}

HRESULT CVisaComSession::WriteStringDirect(BSTR data)
{
    if (data == nullptr) {
        return ReportNull("WriteString", "bstrData");
    }
    if (!m_message) {
        return NotOpen();
    }
    const std::string narrow = NarrowFromBstr(data);
    LONGLONG sent = 0;
    return WriteDirect(narrow.data(), static_cast<int>(narrow.size()), &sent);
}

HRESULT CVisaComSession::WriteDirect(const char* data, int size, LONGLONG* count)
{
    if (const HRESULT lost = RefuseWhenLost(); FAILED(lost)) {
        return lost;
    }
    // One message with END, as the program gave it: no terminator added, no status polled.
    return Direct(Guarded(kKeepSessionTimeout, [&](CInstrBuffer&) {
        int sent = 0;
        const HRESULT hr = Exchange()->SendDirect(data, size, &sent, true);
        if (SUCCEEDED(hr)) {
            *count = sent;
        }
        return hr;
    }));
}

HRESULT CVisaComSession::WriteBufferedPolled(const std::string& data)
{
    // Through the session's buffer: the write terminator is added and the instrument's status polled.
    return CIoSession::WriteString(data, true, kKeepSessionTimeout);
}
