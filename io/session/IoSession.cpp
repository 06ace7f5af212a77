/*
 * Builds and tears down a session's connection, keeps its line rules, and offers raw transfers
 * that go past the formatted buffer. Initialize makes an exchange over the concrete session's
 * channel and a buffer on top of it. The line rules live in the session itself, so they can be set
 * before a connection exists and outlast it. The raw reads and writes, whatever form their data
 * takes, funnel into one ExchangeRead and one ExchangeWrite, which run under Guarded's time-out
 * and then poll the instrument. A null m_buffer is what marks the session as not connected.
 */
#include "io/session/IoSession.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "contracts/IInstrErrorPoller.h"
#include "contracts/IErrorReporter.h"

namespace {

// Status of the reporter's ReportNotInitialized ("A connection to the instrument has not been established."),
// returned as it is when the session has no reporter to report it through (before Initialize, after Close).
constexpr HRESULT kNotConnectedStatus = static_cast<HRESULT>(0x8004701DL);

} // namespace

CIoSession::~CIoSession()
{
    // The buffer was built on a reference to the exchange, so it must go first. The members,
    // m_exchange among them, are destroyed only after this body has run.
    delete m_buffer;
}

HRESULT CIoSession::FinalizeOpen()
{
    return S_OK;
}

HRESULT CIoSession::Initialize(const std::string& resourceDescriptor, IInstrErrorPoller* poller,
                               IErrorReporter* reporter, IEnumFormatter* formatter)
{
    // Checked before anything is torn down, so a call with a null argument leaves an existing
    // connection as it was.
    if (poller == nullptr || reporter == nullptr || formatter == nullptr) {
        return E_POINTER;
    }
    // From here the earlier connection is gone, even if building the new one fails. The session
    // then stays not connected, because m_buffer is set again only after every step has succeeded.
    delete m_buffer;
    m_buffer = nullptr;
    m_exchange.reset();

    auto exchange =
        std::unique_ptr<CExchange>(new (std::nothrow) CExchange(Channel(), reporter, m_rules));
    // The buffer is tried only when there is an exchange to refer to, so the one null check below
    // covers both allocations.
    auto* buffer = exchange == nullptr ? nullptr
                                       : new (std::nothrow) CInstrBuffer(*exchange, static_cast<ILowLevelIo*>(this),
                                                                         reporter, m_areaAllocator);
    if (buffer == nullptr) {
        return reporter->ReportOutOfMemory("Failed to create the formatted I/O read and write buffers.");
    }
    // A buffer without its areas could not move a byte: the failure goes to the caller.
    const HRESULT hr = buffer->AllocateAreas();
    if (FAILED(hr)) {
        // Deleted by hand while the local exchange it refers to is still alive; the unique_ptr
        // releases that one on return.
        delete buffer;
        return hr;
    }
    // Moving the unique_ptr hands over ownership but leaves the CExchange at its address, so the
    // buffer's reference to it stays valid.
    m_exchange = std::move(exchange);
    m_buffer = buffer;
    m_poller = poller;
    m_reporter = reporter;
    m_formatter = formatter;
    return S_OK;
}

HRESULT CIoSession::Close()
{
    delete m_buffer;
    m_buffer = nullptr;
    m_exchange.reset();
    m_poller = nullptr;
    m_reporter = nullptr;
    m_formatter = nullptr;
    return S_OK;
}

HRESULT CIoSession::ReportNotConnected()
{
    return m_reporter != nullptr ? m_reporter->ReportNotInitialized("") : kNotConnectedStatus;
}

HRESULT CIoSession::PollAfter(bool condition, HRESULT status)
{
    // A failure is returned without polling, so the poll's result cannot hide the first error.
    if (FAILED(status) || !condition) {
        return status;
    }
    return PollInstrumentErrors();
}

HRESULT CIoSession::PollInstrumentErrors()
{
    // Initialize and Close set and clear m_poller together with m_buffer, so this test also guards
    // the poller call below.
    if (m_buffer == nullptr) {
        return ReportNotConnected();
    }
    return m_poller->CheckInstrumentStatus();
}

// ---- staying in step ----

void CIoSession::SetInStepMarker(const std::string& query, const std::string& reply)
{
    // An empty query stands for the marker every IEEE 488.2 meter answers.
    const CLineRules standard;
    // An empty query resets both halves of the marker: with query "" and reply "1", the reply is
    // ignored and the standard pair is used.
    m_rules.markerQuery = query.empty() ? standard.markerQuery : query;
    m_rules.markerReply = query.empty() ? standard.markerReply : reply;
}

// ---- terminators and byte order ----

std::string CIoSession::GetReadTerminator()
{
    return m_rules.readTerminator;
}

void CIoSession::SetReadTerminator(const std::string& terminator)
{
    m_rules.readTerminator = terminator;
}

std::string CIoSession::GetWriteTerminator()
{
    return m_rules.writeTerminator;
}

void CIoSession::SetWriteTerminator(const std::string& terminator)
{
    // When the buffer cannot make room for it (and has reported why), the old terminator stays.
    if (m_buffer != nullptr && FAILED(m_buffer->MakeRoomForWriteTerminator(terminator.size()))) {
        return;
    }
    // Also reached without a buffer, so a terminator set before Initialize is kept for the
    // connection to come.
    m_rules.writeTerminator = terminator;
}

// Without a buffer the flag has nowhere to live: the default (big-endian) applies to the next
// connection, as for every new buffer.
bool CIoSession::GetInstrumentBigEndian()
{
    return m_buffer != nullptr ? m_buffer->GetByteSwap() : true;
}

void CIoSession::SetInstrumentBigEndian(bool bigEndian)
{
    if (m_buffer != nullptr) {
        m_buffer->SetByteSwap(bigEndian);
    }
}

// ---- buffer sizes and flushes ----

HRESULT CIoSession::SetBufferSize(int which, int size)
{
    if (m_buffer == nullptr) {
        return ReportNotConnected();
    }
    return m_buffer->SetBufferSize(which, size);
}

HRESULT CIoSession::GetReadBufferSize(int* size)
{
    if (m_buffer == nullptr) {
        return ReportNotConnected();
    }
    return m_buffer->GetReadBufferSize(size);
}

HRESULT CIoSession::GetWriteBufferSize(int* size)
{
    if (m_buffer == nullptr) {
        return ReportNotConnected();
    }
    return m_buffer->GetWriteBufferSize(size);
}

HRESULT CIoSession::FlushWriteBuffer(bool sendEnd, LONG timeout)
{
    // Guarded makes the not-connected check itself, which is why there is none here as there is in
    // the size calls above.
    return Guarded(timeout, [&](CInstrBuffer& buffer) { return buffer.FlushWriteBuffer(sendEnd); });
}

HRESULT CIoSession::FlushReadBuffer(LONG timeout)
{
    return Guarded(timeout, [](CInstrBuffer& buffer) { return buffer.FlushReadBuffer(); });
}

// ---- ILowLevelIo: the polling transfers ----
// Raw transfers past the buffer, through the exchange like every other, then the poll.

HRESULT CIoSession::ExchangeRead(std::string& text, int count, LONG timeout)
{
    // A negative count gives an empty string here, while the count itself is passed on unchanged.
    text.assign(static_cast<std::size_t>(std::max(count, 0)), '\0');
    int actual = 0;
    const HRESULT hr = ExchangeRead(text.data(), count, &actual, timeout);
    // Cuts the text to what arrived: with count 10 and actual 4, four characters remain. The clamp
    // keeps an odd actual from growing the string. A failed poll after a good transfer also counts
    // as a failure and empties the text.
    text.resize(SUCCEEDED(hr) ? static_cast<std::size_t>(std::clamp(actual, 0, std::max(count, 0))) : 0);
    return hr;
}

HRESULT CIoSession::ExchangeRead(char* data, int count, int* actual, LONG timeout)
{
    // Guarded is evaluated first, so its operation has ended before the poll starts. The lambda
    // ignores the buffer it is given, since the bytes come straight from the exchange.
    return PollAfterRead(true, Guarded(timeout, [&](CInstrBuffer&) { return m_exchange->Receive(data, count, actual); }));
}

HRESULT CIoSession::ExchangeWrite(const char* data, int count, int* written, LONG timeout)
{
    return PollAfter(true, Guarded(timeout, [&](CInstrBuffer&) { return m_exchange->Send(data, count, written, true); }));
}

HRESULT CIoSession::LowLevelRead(SAFEARRAY** data, int count, LONG timeout)
{
    // Tested before the transfer, so a bad pointer does not cost the caller a reply already taken
    // from the device.
    if (data == nullptr) {
        return E_POINTER;
    }
    std::string bytes;
    const HRESULT hr = ExchangeRead(bytes, count, timeout);
    if (FAILED(hr)) {
        return hr;
    }
    // Created after the read because only then is the length known: a count of 100 with 12 bytes
    // received gives 12 elements.
    SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(bytes.size()));
    *data = array;
    if (array == nullptr) {
        return E_OUTOFMEMORY;
    }
    if (!bytes.empty()) {
        std::memcpy(array->pvData, bytes.data(), bytes.size());
    }
    // Returns the read's own status, not S_OK, so that IO_S_MORE_DATA still reaches the caller.
    return hr;
}

HRESULT CIoSession::LowLevelRead(char* data, int count, int* actual, LONG timeout)
{
    return ExchangeRead(data, count, actual, timeout);
}

HRESULT CIoSession::LowLevelReadString(BSTR* text, int count, LONG timeout)
{
    if (text == nullptr) {
        return E_POINTER;
    }
    std::string narrow;
    const HRESULT hr = ExchangeRead(narrow, count, timeout);
    *text = SUCCEEDED(hr) ? SysAllocStringFromNarrow(narrow) : nullptr;
    // A null string after a successful read can only mean that the allocation failed; otherwise
    // the read's status passes through.
    return SUCCEEDED(hr) && *text == nullptr ? E_OUTOFMEMORY : hr;
}

HRESULT CIoSession::LowLevelReadString(std::string& text, int count, LONG timeout)
{
    return ExchangeRead(text, count, timeout);
}

HRESULT CIoSession::LowLevelWrite(SAFEARRAY* data, int count, int* written, LONG timeout)
{
    // The count may equal the element count but not exceed it: for a vector of 4 bytes, 4 is
    // accepted and 5 refused.
    if (data == nullptr || count < 0 || static_cast<ULONG>(count) > data->rgsabound[0].cElements) {
        return E_INVALIDARG;
    }
    void* bytes = nullptr;
    HRESULT hr = SafeArrayAccessData(data, &bytes);
    if (FAILED(hr)) {
        return hr;
    }
    hr = ExchangeWrite(static_cast<const char*>(bytes), count, written, timeout);
    // Releases the lock taken by SafeArrayAccessData whether or not the write succeeded; an array
    // left locked could not be destroyed.
    SafeArrayUnaccessData(data);
    return hr;
}

HRESULT CIoSession::LowLevelWrite(const char* data, int count, int* written, LONG timeout)
{
    return ExchangeWrite(data, count, written, timeout);
}

HRESULT CIoSession::LowLevelWriteString(BSTR text, int* written, LONG timeout)
{
    // The named local keeps the characters alive until the write has returned.
    const std::string narrow = NarrowFromBstr(text);
    return ExchangeWrite(narrow.data(), static_cast<int>(narrow.size()), written, timeout);
}

HRESULT CIoSession::LowLevelWriteString(const std::string& text, int* written, LONG timeout)
{
    return ExchangeWrite(text.data(), static_cast<int>(text.size()), written, timeout);
}
