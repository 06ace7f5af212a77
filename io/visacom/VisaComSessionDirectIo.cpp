// Direct access to the session's VISA-COM objects and whole-message transfers straight through IMessage.
#include "io/visacom/VisaComSession.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include <comlib/comlib.h>

#include "contracts/IErrorReporter.h"

namespace {

// The chunk size of the whole-message reads.
constexpr LONG kDirectReadChunk = 4096;

// Appends the bytes of a one-dimensional VT_UI1 chunk.
HRESULT AppendChunk(SAFEARRAY* chunk, std::vector<BYTE>& collected)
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
    if (upper >= lower) {
        collected.insert(collected.end(), bytes.Data(), bytes.Data() + (static_cast<LONGLONG>(upper) - lower + 1));
    }
    return S_OK;
}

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
// A chunk that stopped at its count with nothing in it ends the loop (more data pending) rather than spin.

HRESULT CVisaComSession::AfterDirectRead(HRESULT hr)
{
    if (FAILED(hr) && Buffer() != nullptr) {
        Buffer()->MarkOutOfStep();
    }
    return hr;
}

HRESULT CVisaComSession::AfterDirectWrite(HRESULT hr)
{
    if (SUCCEEDED(hr) && Buffer() != nullptr) {
        Buffer()->MarkCommandSent();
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

HRESULT CVisaComSession::ReadWholeBytes(SAFEARRAY** data)
{
    if (data == nullptr) {
        return ReportNull("ReadBytes", "ppsaData");
    }
    *data = nullptr;
    CComPtr<IMessage> message;
    GetIMessagePointer(&message);
    if (!message) {
        return NotOpen();
    }
    std::vector<BYTE> collected;
    HRESULT hr = S_OK;
    bool progressed = false;
    try {
        do {
            CComSafeArrayHolder chunk;
            hr = message->Read(kDirectReadChunk, &chunk);
            if (FAILED(hr)) {
                return hr;
            }
            const size_t before = collected.size();
            HRESULT step = AppendChunk(chunk, collected);
            if (SUCCEEDED(step)) {
                step = chunk.Destroy();
            }
            if (FAILED(step)) {
                return step;
            }
            progressed = collected.size() > before;
        } while (hr == VISA_S_MAX_CNT && progressed);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    CComSafeArrayHolder whole;
    if (!whole.CreateVector(VT_UI1, 0, static_cast<ULONG>(collected.size()))) {
        return E_OUTOFMEMORY;
    }
    if (!collected.empty()) {
        CComSafeArrayAccess<BYTE> target(whole);
        if (!target.Succeeded()) {
            return target.hr();
        }
        std::memcpy(target.Data(), collected.data(), collected.size());
    }
    *data = whole.Detach();
    return MapReadStatus(hr);
}

HRESULT CVisaComSession::ReadWholeString(BSTR* data)
{
    if (data == nullptr) {
        return ReportNull("ReadString", "pbstrData");
    }
    *data = nullptr;
    CComPtr<IMessage> message;
    GetIMessagePointer(&message);
    if (!message) {
        return NotOpen();
    }
    std::u16string collected;
    HRESULT hr = S_OK;
    bool progressed = false;
    try {
        do {
            CComBSTR chunk;
            hr = message->ReadString(kDirectReadChunk, &chunk);
            if (FAILED(hr)) {
                return hr;
            }
            progressed = chunk.Length() > 0;
            if (progressed) {
                collected.append(chunk.m_str, chunk.Length());
            }
        } while (hr == VISA_S_MAX_CNT && progressed);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    if (!collected.empty()) {
        *data = SysAllocStringLen(collected.data(), static_cast<UINT>(collected.size()));
        if (*data == nullptr) {
            return E_OUTOFMEMORY;
        }
    }
    return MapReadStatus(hr);
}

HRESULT CVisaComSession::ReadString(std::string& data)
{
    // Through the session's buffer, as the driver's own reads go.
    return CIoSession::ReadString(data, CTimeoutGuard::kKeepSessionTimeout);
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
    CComPtr<IMessage> message;
    GetIMessagePointer(&message);
    if (!message) {
        return NotOpen();
    }
    LONG sent = 0;
    HRESULT hr = message->Write(data, static_cast<LONG>(elements), &sent);
    if (SUCCEEDED(hr)) {
        *count = sent;
    }
    return AfterDirectWrite(hr);
}

HRESULT CVisaComSession::WriteString(BSTR data)
{
    if (data == nullptr) {
        return ReportNull("WriteString", "bstrData");
    }
    CComPtr<IMessage> message;
    GetIMessagePointer(&message);
    if (!message) {
        return NotOpen();
    }
    LONG sent = 0;
    return AfterDirectWrite(message->WriteString(data, &sent));
}

HRESULT CVisaComSession::WriteString(const std::string& data)
{
    // Through the session's buffer: the write terminator is added and the instrument's status polled.
    return CIoSession::WriteString(data, true, CTimeoutGuard::kKeepSessionTimeout);
}
