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

namespace {

// The chunk size of the whole-message reads.
constexpr LONG kDirectReadChunk = 4096;
// The most data a whole-message read keeps: 16 MiB, besides a definite-length block's header ("#8" and eight digits)
// and a line end.
constexpr size_t kDirectReadData = size_t{16} << 20;
constexpr size_t kLineEnd = 2;
constexpr size_t kLongestBlockHeader = 2 + 9;

// The length of the definite-length block header ("#" and a digit n, then n digits) that `head` starts with; 0 for
// none.
size_t BlockHeaderLength(std::string_view head)
{
    if (head.size() < 2 || head[0] != '#' || head[1] < '1' || head[1] > '9') {
        return 0;
    }
    const size_t digits = static_cast<size_t>(head[1] - '0');
    if (head.size() < 2 + digits) {
        return 0;
    }
    for (size_t i = 2; i < 2 + digits; ++i) {
        if (head[i] < '0' || head[i] > '9') {
            return 0;
        }
    }
    return 2 + digits;
}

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
// Chunks of 4096 are read while VISA-COM says a chunk stopped at its count; the last chunk's status is mapped as
// the session's own reads map it, so a reply that ended (END or the termination character) is a plain success.
// A chunk that stopped at its count with nothing in it ends the loop (more data pending) rather than spin. Into a
// block reserved for the size expected, the last chunk before it is full takes only what still fits.

HRESULT CVisaComSession::RefuseWhenLost()
{
    if (Buffer() != nullptr && Buffer()->Exchange().ConnectionLost()) {
        return Buffer()->Exchange().ReportConnectionLost(VISA_E_CONN_LOST);
    }
    return S_OK;
}

HRESULT CVisaComSession::AfterDirectRead(HRESULT hr)
{
    if (Buffer() != nullptr) {
        CExchange& exchange = Buffer()->Exchange();
        if (ConnectionLost(hr)) {
            return exchange.ReportConnectionLost(hr);
        }
        if (SUCCEEDED(hr)) {
            exchange.ReplyEnded();
        } else {
            exchange.ReplyLost();
        }
    }
    return hr;
}

HRESULT CVisaComSession::AfterDirectWrite(HRESULT hr, bool asksForReply)
{
    if (Buffer() != nullptr) {
        if (ConnectionLost(hr)) {
            return Buffer()->Exchange().ReportConnectionLost(hr);
        }
        if (SUCCEEDED(hr)) {
            Buffer()->Exchange().LineSent(asksForReply);
        }
    }
    return hr;
}

HRESULT CVisaComSession::ReadBytes(SAFEARRAY** data)
{
    return AfterDirectRead(ReadWholeBytes(data));
}

HRESULT CVisaComSession::ReadString(BSTR* data)
{
    return AfterDirectRead(ReadWholeString(data));
}

HRESULT CVisaComSession::ReadPart(BYTE* buffer, LONG count, LONG* read)
{
    *read = 0;
    CComPtr<IMessage> message = m_message;
    if (!message) {
        return NotOpen();
    }
    if (const HRESULT lost = RefuseWhenLost(); FAILED(lost)) {
        return lost;
    }
    HRESULT hr = S_OK;
    if (CComPtr<IMessageMemory> into = m_messageMemory) {
        hr = into->ReadInto(count, buffer, read);
    } else {
        CComSafeArrayHolder chunk;
        hr = message->Read(count, &chunk);
        LONG lower = 0;
        LONG upper = -1;
        if (SUCCEEDED(hr) && chunk != nullptr && SUCCEEDED(SafeArrayGetLBound(chunk, 1, &lower)) &&
            SUCCEEDED(SafeArrayGetUBound(chunk, 1, &upper)) && upper >= lower) {
            CComSafeArrayAccess<BYTE> bytes(chunk);
            if (!bytes.Succeeded()) {
                return AfterDirectRead(bytes.hr());
            }
            *read = std::min(count, upper - lower + 1);
            std::memcpy(buffer, bytes.Data(), static_cast<size_t>(*read));
        }
    }
    // Stopped at the count: the rest of the reply is the next read's, and the reply is still owed.
    return hr == VISA_S_MAX_CNT ? hr : AfterDirectRead(hr);
}

HRESULT CVisaComSession::ReadWhole(const char* method, const std::function<HRESULT(LONG, size_t&)>& chunk,
                                   const std::function<std::string()>& head)
{
    if (const HRESULT lost = RefuseWhenLost(); FAILED(lost)) {
        return lost;
    }
    // One deadline for the whole call: each chunk waits for what is left of the session's time-out.
    LONG timeout = -1;
    if (m_visaSession) {
        m_visaSession->get_Timeout(&timeout);
    }
    const auto start = std::chrono::steady_clock::now();
    // A reply given up before its end: the rest of it is dropped as it comes, never taken for a later one.
    const auto dropRest = [this] {
        LONG dropped = 0;
        if (m_messageMemory) {
            m_messageMemory->DropArrived(&dropped);
        }
    };
    size_t total = 0;
    size_t limit = 0; // the bytes allowed, once the reply's head has told whether it is a block
    HRESULT hr = S_OK;
    bool progressed = false;
    do {
        LONG left = -1;
        if (timeout >= 0) {
            const auto spent =
                std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
            left = static_cast<LONG>(std::max<long long>(timeout - spent.count(), 0));
        }
        size_t added = 0;
        // A reply that keeps flowing never times out a read of what has arrived: the deadline ends it here.
        hr = left == 0 && total > 0 ? VISA_E_TMO : chunk(left, added);
        if (hr == VISA_E_TMO) {
            if (left == 0) {
                dropRest(); // a read that failed by itself has dropped it already
            }
            const size_t received = total + added;
            const std::string dropped = received == 0 ? "nothing of it had arrived, and it is dropped as it comes."
                                        : received == 1
                                            ? "the 1 byte received was dropped, and the rest of the reply is dropped "
                                              "as it comes."
                                            : "the " + std::to_string(received) +
                                                  " bytes received were dropped, and the rest of the reply is "
                                                  "dropped as it comes.";
            return Reporter()->ReportText(hr, std::string(method) + ": the reply did not end within the time-out of " +
                                                  std::to_string(timeout) + " ms; " + dropped);
        }
        if (FAILED(hr)) {
            return hr;
        }
        total += added;
        progressed = added > 0;
        if (limit == 0 && total >= kLongestBlockHeader) {
            limit = kDirectReadData + BlockHeaderLength(head()) + kLineEnd;
        }
        if (total > std::max(limit, kDirectReadData + kLineEnd)) {
            dropRest();
            SetErrorInfo(0, nullptr); // the text below is the cause
            return Reporter()->ReportIoError(std::string(method) +
                                             ": the reply holds more than 16 MiB (16777216 bytes) of data, the most a "
                                             "direct read keeps besides a block's header and a line end; it was "
                                             "dropped");
        }
    } while (hr == VISA_S_MAX_CNT && progressed);
    return hr;
}

HRESULT CVisaComSession::ReadWholeBytes(SAFEARRAY** data)
{
    if (data == nullptr) {
        return ReportNull("ReadBytes", "ppsaData");
    }
    *data = nullptr;
    CComPtr<IMessage> message = m_message;
    if (!message) {
        return NotOpen();
    }
    CGatheredBytes collected(m_lastResponseBytes);
    const auto outOfMemory = [&] {
        return Reporter()->ReportOutOfMemory("ReadBytes: no memory for the " + std::to_string(collected.Size()) +
                                             " bytes of the reply and more; the reply was dropped.");
    };
    // The VISA-COM stand-in reads each chunk straight into the block; another message object gives arrays.
    CComPtr<IMessageMemory> into = m_messageMemory;
    const auto chunk = [&](LONG timeout, size_t& added) {
        if (into) {
            size_t room = 0;
            BYTE* end = collected.Room(kDirectReadChunk, room);
            if (end == nullptr) {
                return outOfMemory();
            }
            LONG read = 0;
            const HRESULT status = into->ReadIntoWithin(static_cast<LONG>(room), end, timeout, &read);
            if (SUCCEEDED(status)) {
                collected.Added(static_cast<size_t>(read));
                added = static_cast<size_t>(read);
            }
            return status;
        }
        CTimeoutGuard guard(*this, timeout);
        CComSafeArrayHolder chunk;
        const size_t before = collected.Size();
        HRESULT status = message->Read(kDirectReadChunk, &chunk);
        if (SUCCEEDED(status)) {
            const HRESULT step = collected.Append(chunk);
            if (FAILED(step)) {
                return step == E_OUTOFMEMORY ? outOfMemory() : step;
            }
            added = collected.Size() - before;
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
    return MapReadStatus(hr);
}

HRESULT CVisaComSession::ReadWholeString(BSTR* data)
{
    if (data == nullptr) {
        return ReportNull("ReadString", "pbstrData");
    }
    *data = nullptr;
    CComPtr<IMessage> message = m_message;
    if (!message) {
        return NotOpen();
    }
    CGatheredText collected(m_lastResponseChars);
    const auto outOfMemory = [&] {
        return Reporter()->ReportOutOfMemory("ReadString: no memory for the " + std::to_string(collected.Size()) +
                                             " characters of the reply and more; the reply was dropped.");
    };
    CComPtr<IMessageMemory> into = m_messageMemory;
    const auto chunk = [&](LONG timeout, size_t& added) {
        HRESULT status = S_OK;
        HRESULT step = S_OK;
        if (into) {
            char chunk[kDirectReadChunk];
            LONG read = 0;
            status = into->ReadIntoWithin(kDirectReadChunk, reinterpret_cast<BYTE*>(chunk), timeout, &read);
            if (SUCCEEDED(status)) {
                step = collected.Append(chunk, static_cast<size_t>(read));
                added = static_cast<size_t>(read);
            }
        } else {
            CTimeoutGuard guard(*this, timeout);
            CComBSTR chunk;
            status = message->ReadString(kDirectReadChunk, &chunk);
            if (SUCCEEDED(status)) {
                step = collected.Append(chunk);
                added = chunk.Length();
            }
        }
        if (FAILED(step)) {
            return step == E_OUTOFMEMORY ? outOfMemory() : step;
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
    return FAILED(made) ? made : MapReadStatus(hr);
}

HRESULT CVisaComSession::ReadString(std::string& data)
{
    // Through the session's buffer, as the driver's own reads go.
    return CIoSession::ReadString(data, kKeepSessionTimeout);
}

// ---- writes ----

HRESULT CVisaComSession::WriteBytes(SAFEARRAY** data, LONGLONG* count)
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
    CComPtr<IMessage> message = m_message;
    if (!message) {
        return NotOpen();
    }
    if (const HRESULT lost = RefuseWhenLost(); FAILED(lost)) {
        return lost;
    }
    bool asks = true; // bytes that cannot be looked at may hold a query
    if (CComSafeArrayAccess<BYTE> view(*data); view.Succeeded()) {
        asks = CExchange::AsksForReply(
            {reinterpret_cast<const char*>(view.Data()), static_cast<std::size_t>(std::max<LONGLONG>(elements, 0))});
    }
    LONG sent = 0;
    HRESULT hr = message->Write(data, static_cast<LONG>(elements), &sent);
    if (SUCCEEDED(hr)) {
        *count = sent;
    }
    return AfterDirectWrite(hr, asks);
}

HRESULT CVisaComSession::WriteString(BSTR data)
{
    if (data == nullptr) {
        return ReportNull("WriteString", "bstrData");
    }
    CComPtr<IMessage> message = m_message;
    if (!message) {
        return NotOpen();
    }
    if (const HRESULT lost = RefuseWhenLost(); FAILED(lost)) {
        return lost;
    }
    LONG sent = 0;
    return AfterDirectWrite(message->WriteString(data, &sent), CExchange::AsksForReply(NarrowFromBstr(data)));
}

HRESULT CVisaComSession::WriteString(const std::string& data)
{
    // Through the session's buffer: the write terminator is added and the instrument's status polled.
    return CIoSession::WriteString(data, true, kKeepSessionTimeout);
}
