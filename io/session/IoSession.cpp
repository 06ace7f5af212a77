#include "io/session/IoSession.h"

#include <new>

#include "contracts/IInstrErrorPoller.h"
#include "contracts/IErrorReporter.h"
#include "io/session/TimeoutGuard.h"

namespace {

// Status of the reporter's ReportNotInitialized ("A connection to the instrument has not been established."),
// returned as it is when the session has no reporter to report it through (before Initialize, after Close).
constexpr HRESULT kNotConnectedStatus = static_cast<HRESULT>(0x8004701DL);

} // namespace

CIoSession::~CIoSession()
{
    delete m_buffer;
}

HRESULT CIoSession::FinalizeOpen()
{
    return S_OK;
}

HRESULT CIoSession::Initialize(const std::string& resourceDescriptor, IInstrErrorPoller* poller,
                               IErrorReporter* reporter, IEnumFormatter* formatter)
{
    if (poller == nullptr || reporter == nullptr || formatter == nullptr) {
        return E_POINTER;
    }
    delete m_buffer;
    m_buffer = nullptr;

    auto* buffer = new (std::nothrow) CInstrBuffer(static_cast<ILowLevelIo*>(this), reporter, m_readTerminator.data(),
                                                   static_cast<int>(m_readTerminator.size()), m_writeTerminator.data(),
                                                   static_cast<int>(m_writeTerminator.size()), m_areaAllocator);
    if (buffer == nullptr) {
        return reporter->ReportOutOfMemory("Failed to create the formatted I/O read and write buffers.");
    }
    // A buffer without its areas could not move a byte: the failure goes to the caller.
    const HRESULT hr = buffer->AllocateAreas();
    if (FAILED(hr)) {
        delete buffer;
        return hr;
    }
    buffer->Exchange().SetMarker(m_markerQuery, m_markerReply);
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
    if (FAILED(status) || !condition) {
        return status;
    }
    return PollInstrumentErrors();
}

HRESULT CIoSession::PollInstrumentErrors()
{
    if (m_buffer == nullptr) {
        return ReportNotConnected();
    }
    return m_poller->CheckInstrumentStatus();
}

// ---- staying in step ----

void CIoSession::SetInStepMarker(const std::string& query, const std::string& reply)
{
    m_markerQuery = query;
    m_markerReply = reply;
    if (m_buffer != nullptr) {
        m_buffer->Exchange().SetMarker(query, reply);
    }
}

void CIoSession::MarkOutOfStep()
{
    if (m_buffer != nullptr) {
        m_buffer->Exchange().MarkOutOfStep();
    }
}

// ---- terminators and byte order ----

std::string CIoSession::GetReadTerminator()
{
    return m_readTerminator;
}

void CIoSession::SetReadTerminator(const std::string& terminator)
{
    m_readTerminator = terminator;
    if (m_buffer != nullptr) {
        m_buffer->SetReadTerminator(terminator);
    }
}

std::string CIoSession::GetWriteTerminator()
{
    return m_writeTerminator;
}

void CIoSession::SetWriteTerminator(const std::string& terminator)
{
    // When the buffer cannot regrow its area it keeps the old terminator (and has reported
    // why); the session keeps it as well, so that both agree.
    if (m_buffer != nullptr && FAILED(m_buffer->SetWriteTerminator(terminator))) {
        return;
    }
    m_writeTerminator = terminator;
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
    return Guarded(timeout, [&](CInstrBuffer& buffer) { return buffer.FlushWriteBuffer(sendEnd); });
}

HRESULT CIoSession::FlushReadBuffer(LONG timeout)
{
    return Guarded(timeout, [](CInstrBuffer& buffer) { return buffer.FlushReadBuffer(); });
}

// ---- ILowLevelIo: the polling transfers ----

template <class Transfer>
HRESULT CIoSession::PolledTransfer(bool isRead, Transfer&& transfer)
{
    if (m_buffer == nullptr) {
        return ReportNotConnected();
    }
    if (!isRead) {
        m_buffer->Exchange().LineSent(true); // a raw write may be a query whose reply the buffer never reads
    }
    const HRESULT hr = transfer();
    return isRead ? PollAfterRead(true, hr) : PollAfter(true, hr);
}

HRESULT CIoSession::LowLevelRead(SAFEARRAY** data, int count, LONG timeout)
{
    return PolledTransfer(true, [&] { return LowLevelReadNoPoll(data, count, timeout); });
}

HRESULT CIoSession::LowLevelRead(char* data, int count, int* actual, LONG timeout)
{
    return PolledTransfer(true, [&] { return LowLevelReadNoPoll(data, count, actual, timeout); });
}

HRESULT CIoSession::LowLevelReadString(BSTR* text, int count, LONG timeout)
{
    return PolledTransfer(true, [&] { return LowLevelReadStringNoPoll(text, count, timeout); });
}

HRESULT CIoSession::LowLevelReadString(std::string& text, int count, LONG timeout)
{
    return PolledTransfer(true, [&] { return LowLevelReadStringNoPoll(text, count, timeout); });
}

HRESULT CIoSession::LowLevelWrite(SAFEARRAY* data, int count, int* written, LONG timeout)
{
    return PolledTransfer(false, [&] { return LowLevelWriteNoPoll(data, count, written, timeout); });
}

HRESULT CIoSession::LowLevelWrite(const char* data, int count, int* written, LONG timeout)
{
    return PolledTransfer(false, [&] { return LowLevelWriteNoPoll(data, count, written, timeout); });
}

HRESULT CIoSession::LowLevelWriteString(BSTR text, int* written, LONG timeout)
{
    return PolledTransfer(false, [&] { return LowLevelWriteStringNoPoll(text, written, timeout); });
}

HRESULT CIoSession::LowLevelWriteString(const std::string& text, int* written, LONG timeout)
{
    return PolledTransfer(false, [&] { return LowLevelWriteStringNoPoll(text, written, timeout); });
}
