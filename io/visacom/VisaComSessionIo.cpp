// The VISA-level operations and the raw message transfers of the VISA-COM session.
#include "io/visacom/VisaComSession.h"

#include <algorithm>
#include <cstring>

#include <comlib/comlib.h>
#include <comrt/errorinfo.h>

#include "contracts/IErrorReporter.h"
#include "io/format/IIoBuffer.h"

// Turns VISA's success codes for a read into the driver's own. A read that stopped because the
// requested count was reached becomes IO_S_MORE_DATA, one that stopped at the termination
// character becomes plain S_OK, and other codes, failures included, pass unchanged.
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

// Null arguments are reported with method and parameter name when a reporter is set; without one
// the caller still gets E_POINTER.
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
    // COM's VARIANT_TRUE is -1, so the bool is mapped explicitly; a plain conversion would pass 1.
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
    // Read into a VARIANT_BOOL first, because it is 16 bits wide and a bool is not. Any nonzero
    // value counts as true, and the caller's bool changes only on success.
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

// Takes 0 for an exclusive and 1 for a shared lock; another mode is refused before the session is
// looked at. The key that VISA grants replaces accessKey only when the lock succeeds, so a failed
// attempt leaves the caller's key intact.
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
    // The requested key must be a BSTR for the call, and the granted one comes back as a new BSTR;
    // both are held by CComBSTR, which frees them on return.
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

// ---- the exchange's channel ----
// The transfers hand their time-out to IMessageMemory: the session's own setting stays as it is.

HRESULT CVisaComSession::CChannel::LowLevelReadNoPoll(char* data, int count, int* actual, LONG timeout)
{
    *actual = 0;
    if (!m_session.m_messageMemory) {
        return m_session.NoInputControl();
    }
    LONG received = 0;
    IMessageMemory& memory = *m_session.m_messageMemory;
    // A time-out below kNoTimeLimit selects the call without a time-out argument; from
    // kNoTimeLimit upwards the value is handed over with the read.
    const HRESULT hr = timeout < kNoTimeLimit ? memory.ReadInto(count, reinterpret_cast<BYTE*>(data), &received)
                                              : memory.ReadIntoWithin(count, reinterpret_cast<BYTE*>(data), timeout, &received);
    // A failed read's count too: the bytes it received are gone, and the exchange must know part of a reply is.
    *actual = received;
    return FAILED(hr) ? hr : MapReadStatus(hr);
}

// Counterpart of the read, with the same choice between the timed and untimed call. The status is
// returned as it came, since MapReadStatus concerns reads alone.
HRESULT CVisaComSession::CChannel::LowLevelWriteNoPoll(const char* data, int count, int* written, LONG timeout)
{
    *written = 0;
    if (!m_session.m_messageMemory) {
        return m_session.NoInputControl();
    }
    LONG sent = 0;
    IMessageMemory& memory = *m_session.m_messageMemory;
    const auto* bytes = reinterpret_cast<const BYTE*>(data);
    const HRESULT hr = timeout < kNoTimeLimit ? memory.WriteFrom(bytes, count, &sent)
                                              : memory.WriteFromWithin(bytes, count, timeout, &sent);
    // Unlike the read, a failed write reports no partial count: written stays at the zero set on
    // entry.
    if (SUCCEEDED(hr)) {
        *written = sent;
    }
    return hr;
}

// Discards input that has already arrived and keeps the first bytes of it in head, as many as fit.
// dropped tells whether anything was there, headCount how many bytes of head are filled. Both are
// set from the call's counts even when it fails.
HRESULT CVisaComSession::CChannel::DropArrivedInput(bool* dropped, std::span<char> head, int* headCount)
{
    *dropped = false;
    *headCount = 0;
    if (!m_session.m_messageMemory) {
        return m_session.NoInputControl();
    }
    LONG count = 0;
    LONG kept = 0;
    // The size is capped before the cast to LONG: a span of 0x80000000 bytes would otherwise be
    // passed as a negative count.
    const HRESULT hr = m_session.m_messageMemory->DropArrived(
        static_cast<LONG>(std::min<std::size_t>(head.size(), 0x7FFFFFFF)), reinterpret_cast<BYTE*>(head.data()), &kept,
        &count);
    *dropped = count > 0;
    *headCount = static_cast<int>(kept);
    return FAILED(hr) ? hr : S_OK;
}

// Answers false when the interface is absent or the query fails, so a false result does not prove
// that the input is empty.
bool CVisaComSession::CChannel::InputBehind()
{
    LONG arrived = 0;
    return m_session.m_messageMemory && SUCCEEDED(m_session.m_messageMemory->AwaitArrived(&arrived)) && arrived > 0;
}

// Estimates the line speed of a serial session from its baud rate. Zero means no estimate: there
// is no session, the interface is not serial, or the rate could not be read as a positive number.
long CVisaComSession::CChannel::LineBytesPerSecond()
{
    SHORT type = 0;
    if (!m_session.m_visaSession || FAILED(m_session.m_visaSession->get_HardwareInterfaceType(&type)) || type != INTF_ASRL) {
        return 0;
    }
    // Asked for the exchange's own sake: whatever the thread's error information held stays.
    IErrorInfo* held = nullptr;
    // GetErrorInfo takes the object off the thread and passes its reference to this method, so it
    // has to be put back below.
    const bool hadInfo = GetErrorInfo(0, &held) == S_OK;
    VARIANT baud;
    VariantInit(&baud);
    long bytes = 0;
    VARIANT asLong;
    VariantInit(&asLong);
    if (SUCCEEDED(m_session.m_visaSession->GetAttribute(VISA_ATTR_ASRL_BAUD, &baud)) &&
        SUCCEEDED(VariantChangeType(&asLong, &baud, 0, VT_I4)) && asLong.lVal > 0) {
        // Ten bits travel per byte, so 9600 baud gives 960 bytes per second. The lower bound keeps
        // a rate under 10 from becoming 0, which would read as no estimate.
        bytes = std::max<long>(1, asLong.lVal / 10); // a start bit, eight data bits and a stop bit
    }
    VariantClear(&asLong);
    VariantClear(&baud);
    // Restores the earlier error object, or clears what the attribute query may have left if there
    // was none. SetErrorInfo takes its own reference, so the one obtained above is released
    // afterwards.
    SetErrorInfo(0, hadInfo ? held : nullptr);
    if (held != nullptr) {
        held->Release();
    }
    return bytes;
}

// Chooses between two reasons for a missing IMessageMemory: with no message session either, the
// session is not open; otherwise it is open but lacks the interface.
HRESULT CVisaComSession::NoInputControl()
{
    if (!m_message) {
        return NotOpen();
    }
    return Reporter()->ReportIoError("The VISA-COM message session offers no way to drop input that has arrived "
                                     "(IMessageMemory), which the driver needs to keep each reply with its query.");
}
