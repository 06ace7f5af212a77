// The VISA-level operations and the raw message transfers of the VISA-COM session.
#include "io/visacom/VisaComSession.h"

#include <algorithm>
#include <cstring>

#include <comlib/comlib.h>
#include <comrt/errorinfo.h>

#include "contracts/IErrorReporter.h"
#include "io/format/IIoBuffer.h"
#include "io/session/TimeoutGuard.h"

HRESULT CVisaComSession::MapReadStatus(HRESULT status)
{
    if (status == VISA_S_MAX_CNT) {
        return IO_S_MORE_DATA;
    }
    if (status == VISA_S_TERM_CHAR) {
        return S_OK;
    }
    return status;
}

HRESULT CVisaComSession::ReportNull(const char* method, const char* parameter)
{
    IErrorReporter* reporter = Reporter();
    return reporter != nullptr ? reporter->ReportNullPointer(method, parameter, "") : E_POINTER;
}

// ---- VISA-level operations ----

HRESULT CVisaComSession::ReadStatusByte(short* statusByte)
{
    if (statusByte == nullptr) {
        return ReportNull("ReadStatusBte", "psStatusByte");
    }
    return m_message ? m_message->ReadSTB(statusByte) : NotOpen();
}

HRESULT CVisaComSession::Clear()
{
    return m_message ? m_message->Clear() : NotOpen();
}

HRESULT CVisaComSession::SetTimeout(LONG milliseconds)
{
    return m_visaSession ? m_visaSession->put_Timeout(milliseconds) : NotOpen();
}

HRESULT CVisaComSession::GetTimeout(LONG* milliseconds)
{
    if (milliseconds == nullptr) {
        return ReportNull("GetTimeout", "plTimeout");
    }
    return m_visaSession ? m_visaSession->get_Timeout(milliseconds) : NotOpen();
}

HRESULT CVisaComSession::SetTerminationCharacter(BYTE character)
{
    return m_message ? m_message->put_TerminationCharacter(character) : NotOpen();
}

HRESULT CVisaComSession::GetTerminationCharacter(BYTE* character)
{
    if (character == nullptr) {
        return ReportNull("GetTerminationCharacter", "pcTermChar");
    }
    return m_message ? m_message->get_TerminationCharacter(character) : NotOpen();
}

HRESULT CVisaComSession::SetTerminationCharacterEnabled(bool enabled)
{
    return m_message ? m_message->put_TerminationCharacterEnabled(enabled ? VARIANT_TRUE : VARIANT_FALSE) : NotOpen();
}

HRESULT CVisaComSession::GetTerminationCharacterEnabled(bool* enabled)
{
    if (enabled == nullptr) {
        return ReportNull("GetTerminationCharacterEnabled", "pbEnabled");
    }
    if (!m_message) {
        return NotOpen();
    }
    VARIANT_BOOL value = VARIANT_FALSE;
    HRESULT hr = m_message->get_TerminationCharacterEnabled(&value);
    if (SUCCEEDED(hr)) {
        *enabled = value != VARIANT_FALSE;
    }
    return hr;
}

HRESULT CVisaComSession::SetSendEndEnabled(bool enabled)
{
    return m_message ? m_message->put_SendEndEnabled(enabled ? VARIANT_TRUE : VARIANT_FALSE) : NotOpen();
}

HRESULT CVisaComSession::GetSendEndEnabled(bool* enabled)
{
    if (enabled == nullptr) {
        return ReportNull("GetSendEndEnabled", "pbEnabled");
    }
    if (!m_message) {
        return NotOpen();
    }
    VARIANT_BOOL value = VARIANT_FALSE;
    HRESULT hr = m_message->get_SendEndEnabled(&value);
    if (SUCCEEDED(hr)) {
        *enabled = value != VARIANT_FALSE;
    }
    return hr;
}

HRESULT CVisaComSession::Lock(int accessMode, LONG timeout, const std::string& requestedKey, std::string& accessKey)
{
    AccessMode lockType;
    if (accessMode == 0) {
        lockType = EXCLUSIVE_LOCK;
    } else if (accessMode == 1) {
        lockType = SHARED_LOCK;
    } else {
        IErrorReporter* reporter = Reporter();
        return reporter != nullptr ? reporter->ReportIoError("Unsupported VISA session access mode.") : E_INVALIDARG;
    }
    if (!m_visaSession) {
        return NotOpen();
    }
    CComBSTR requested(requestedKey);
    CComBSTR granted;
    HRESULT hr = m_visaSession->LockRsrc(lockType, timeout, requested, &granted);
    if (SUCCEEDED(hr)) {
        accessKey = NarrowFromOleStr(granted);
    }
    return hr;
}

HRESULT CVisaComSession::Unlock()
{
    return m_visaSession ? m_visaSession->UnlockRsrc() : NotOpen();
}

// ---- raw transfers ----

HRESULT CVisaComSession::LowLevelReadNoPoll(SAFEARRAY** data, int count, LONG timeout)
{
    if (data == nullptr) {
        return ReportNull("LowLevelReadNoPoll", "ppsaBuf");
    }
    if (!m_message) {
        return NotOpen();
    }
    CTimeoutGuard guard(*this, timeout);
    return MapReadStatus(m_message->Read(count, data));
}

HRESULT CVisaComSession::LowLevelReadNoPoll(char* data, int count, int* actual, LONG timeout)
{
    if (data == nullptr) {
        return ReportNull("LowLevelReadNoPoll", "pBuf");
    }
    if (!m_message) {
        return NotOpen();
    }
    if (m_messageMemory) {
        // The time-out goes with the read: the session's own stays as it is.
        LONG received = 0;
        const HRESULT hr =
            timeout < -1 ? m_messageMemory->ReadInto(count, reinterpret_cast<BYTE*>(data), &received)
                         : m_messageMemory->ReadIntoWithin(count, reinterpret_cast<BYTE*>(data), timeout, &received);
        // A failed read's count too: the bytes it received are gone, and the caller must know part of a reply is.
        if (actual != nullptr) {
            *actual = received;
        }
        return FAILED(hr) ? hr : MapReadStatus(hr);
    }
    CTimeoutGuard guard(*this, timeout);
    SAFEARRAY* array = nullptr;
    HRESULT hr = m_message->Read(count, &array);
    if (FAILED(hr)) {
        return hr;
    }
    LONG upper = -1;
    HRESULT step = SafeArrayGetUBound(array, 1, &upper);
    void* bytes = nullptr;
    if (SUCCEEDED(step)) {
        step = SafeArrayAccessData(array, &bytes);
    }
    if (SUCCEEDED(step)) {
        const LONG received = upper + 1;
        if (received < 0 || received > count) {
            // Never write past the caller's buffer, whatever the binding hands back.
            step = Reporter()->ReportIoError("Read function failed to copy data into the user buffer.");
        } else {
            if (received > 0) {
                std::memcpy(data, bytes, static_cast<size_t>(received));
            }
            if (actual != nullptr) {
                *actual = received;
            }
        }
        HRESULT unlock = SafeArrayUnaccessData(array);
        if (SUCCEEDED(step) && FAILED(unlock)) {
            step = unlock;
        }
    }
    HRESULT destroy = SafeArrayDestroy(array);
    if (SUCCEEDED(step) && FAILED(destroy)) {
        step = destroy;
    }
    return FAILED(step) ? step : MapReadStatus(hr);
}

HRESULT CVisaComSession::LowLevelReadStringNoPoll(BSTR* text, int count, LONG timeout)
{
    if (text == nullptr) {
        return ReportNull("LowLevelReadStringNoPoll", "pbstrBuf");
    }
    if (!m_message) {
        return NotOpen();
    }
    CTimeoutGuard guard(*this, timeout);
    return MapReadStatus(m_message->ReadString(count, text));
}

HRESULT CVisaComSession::LowLevelReadStringNoPoll(std::string& text, int count, LONG timeout)
{
    BSTR read = nullptr;
    HRESULT hr = LowLevelReadStringNoPoll(&read, count, timeout);
    if (SUCCEEDED(hr)) {
        text = NarrowFromOleStr(read);
    }
    SysFreeString(read);
    return hr;
}

HRESULT CVisaComSession::LowLevelWriteNoPoll(SAFEARRAY* data, int count, int* written, LONG timeout)
{
    if (data == nullptr) {
        return ReportNull("LowLevelWriteNoPoll", "psaBuf");
    }
    if (!m_message) {
        return NotOpen();
    }
    CTimeoutGuard guard(*this, timeout);
    LONG sent = 0;
    HRESULT hr = m_message->Write(&data, count, &sent);
    if (SUCCEEDED(hr) && written != nullptr) {
        *written = sent;
    }
    return hr;
}

HRESULT CVisaComSession::LowLevelWriteNoPoll(const char* data, int count, int* written, LONG timeout)
{
    if (data == nullptr) {
        return ReportNull("LowLevelWriteNoPoll", "pBuf");
    }
    if (m_messageMemory && count >= 0) {
        // The time-out goes with the write: the session's own stays as it is.
        LONG sent = 0;
        const auto* bytes = reinterpret_cast<const BYTE*>(data);
        const HRESULT hr = timeout < kNoTimeLimit ? m_messageMemory->WriteFrom(bytes, count, &sent)
                                                  : m_messageMemory->WriteFromWithin(bytes, count, timeout, &sent);
        if (SUCCEEDED(hr) && written != nullptr) {
            *written = sent;
        }
        return hr;
    }
    SAFEARRAY* array = count >= 0 ? SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(count)) : nullptr;
    if (array == nullptr) {
        IErrorReporter* reporter = Reporter();
        return reporter != nullptr ? reporter->ReportIoError("Write could not allocate SAFEARRAY.") : E_OUTOFMEMORY;
    }
    void* bytes = nullptr;
    HRESULT hr = SafeArrayAccessData(array, &bytes);
    if (FAILED(hr)) {
        hr = Reporter()->ReportIoError("Write could not copy data to SAFEARRAY.");
    } else {
        if (count > 0) {
            std::memcpy(bytes, data, static_cast<size_t>(count));
        }
        hr = SafeArrayUnaccessData(array);
        if (SUCCEEDED(hr)) {
            hr = LowLevelWriteNoPoll(array, count, written, timeout);
        }
    }
    HRESULT destroy = SafeArrayDestroy(array);
    return FAILED(hr) ? hr : destroy;
}

HRESULT CVisaComSession::LowLevelWriteStringNoPoll(BSTR text, int* written, LONG timeout)
{
    if (text == nullptr) {
        return ReportNull("LowLevelWriteStringNoPoll", "bstrBuf");
    }
    if (!m_message) {
        return NotOpen();
    }
    CTimeoutGuard guard(*this, timeout);
    LONG sent = 0;
    HRESULT hr = m_message->WriteString(text, &sent);
    if (SUCCEEDED(hr) && written != nullptr) {
        *written = sent;
    }
    return hr;
}

HRESULT CVisaComSession::LowLevelWriteStringNoPoll(const std::string& text, int* written, LONG timeout)
{
    CComBSTR wide(text);
    return LowLevelWriteStringNoPoll(static_cast<BSTR>(wide), written, timeout);
}

HRESULT CVisaComSession::DropArrivedInput(bool* dropped, std::span<char> head, int* headCount)
{
    *dropped = false;
    *headCount = 0;
    if (!m_messageMemory) {
        return m_message ? NoInputControl() : NotOpen();
    }
    LONG count = 0;
    LONG kept = 0;
    const HRESULT hr = m_messageMemory->DropArrived(static_cast<LONG>(std::min<std::size_t>(head.size(), 0x7FFFFFFF)),
                                                    reinterpret_cast<BYTE*>(head.data()), &kept, &count);
    *dropped = count > 0;
    *headCount = static_cast<int>(kept);
    return FAILED(hr) ? hr : S_OK;
}

bool CVisaComSession::InputBehind()
{
    LONG arrived = 0;
    return m_messageMemory && SUCCEEDED(m_messageMemory->AwaitArrived(&arrived)) && arrived > 0;
}

long CVisaComSession::LineBytesPerSecond()
{
    SHORT type = 0;
    if (!m_visaSession || FAILED(m_visaSession->get_HardwareInterfaceType(&type)) || type != INTF_ASRL) {
        return 0;
    }
    // Asked for the exchange's own sake: whatever the thread's error information held stays.
    IErrorInfo* held = nullptr;
    const bool hadInfo = GetErrorInfo(0, &held) == S_OK;
    VARIANT baud;
    VariantInit(&baud);
    long bytes = 0;
    VARIANT asLong;
    VariantInit(&asLong);
    if (SUCCEEDED(m_visaSession->GetAttribute(VISA_ATTR_ASRL_BAUD, &baud)) &&
        SUCCEEDED(VariantChangeType(&asLong, &baud, 0, VT_I4)) && asLong.lVal > 0) {
        bytes = std::max<long>(1, asLong.lVal / 10); // a start bit, eight data bits and a stop bit
    }
    VariantClear(&asLong);
    VariantClear(&baud);
    SetErrorInfo(0, hadInfo ? held : nullptr);
    if (held != nullptr) {
        held->Release();
    }
    return bytes;
}

HRESULT CVisaComSession::NoInputControl()
{
    // Without a way to drop what has arrived, no reply could be told from a late one.
    return Reporter()->ReportIoError("The VISA-COM message session offers no way to drop input that has arrived "
                                     "(IMessageMemory), which the driver needs to keep each reply with its query.");
}
