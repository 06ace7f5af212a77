// VISA events through IEventManager and the asynchronous transfers through IAsyncMessage.
#include "io/visacom/VisaComSession.h"

#include <cstring>

#include <comlib/comlib.h>

#include "contracts/IErrorReporter.h"
#include "io/visacom/VisaCodeTables.h"

// ---- events ----

HRESULT CVisaComSession::SetMaxQueueLength(LONG length)
{
    // The event manager is an optional interface of the session. While the pointer is empty the
    // call goes to NotOpen and the length is not kept for later, so a queue length set before
    // opening has no effect.
    return m_eventManager ? m_eventManager->put_MaximumQueueLength(length) : NotOpen();
}

HRESULT CVisaComSession::GetMaxQueueLength(LONG* length)
{
    return m_eventManager ? m_eventManager->get_MaximumQueueLength(length) : NotOpen();
}

// Shared body of EnableEvent, DisableEvent and DiscardEvents, which have the same signature and
// differ only in the IEventManager member passed as call. Both codes are translated before the
// manager is looked at, so an unknown code is refused with Translate's result even when no session
// is open.
HRESULT CVisaComSession::EventCall(HRESULT (IEventManager::*call)(EventType, EventMechanism, LONG), LONG eventType,
                                   LONG mechanism, LONG customEventType)
{
    LONG visaType = 0;
    LONG visaMechanism = 0;
    HRESULT hr = Translate(kVisaEventTypes, eventType, visaType);
    // The mechanism is translated only after the type succeeded, so with two bad codes the caller
    // gets the result for the type.
    if (SUCCEEDED(hr)) {
        hr = Translate(kVisaEventMechanisms, mechanism, visaMechanism);
    }
    if (FAILED(hr)) {
        return hr;
    }
    if (!m_eventManager) {
        return NotOpen();
    }
    // A pointer to member needs the raw interface pointer on its left side, hence .p instead of
    // the smart pointer itself.
    return (m_eventManager.p->*call)(static_cast<EventType>(visaType), static_cast<EventMechanism>(visaMechanism),
                                     customEventType);
}

HRESULT CVisaComSession::EnableEvent(LONG eventType, LONG mechanism, LONG customEventType)
{
    return EventCall(&IEventManager::EnableEvent, eventType, mechanism, customEventType);
}

HRESULT CVisaComSession::DisableEvent(LONG eventType, LONG mechanism, LONG customEventType)
{
    return EventCall(&IEventManager::DisableEvent, eventType, mechanism, customEventType);
}

HRESULT CVisaComSession::DiscardEvents(LONG eventType, LONG mechanism, LONG customEventType)
{
    return EventCall(&IEventManager::DiscardEvents, eventType, mechanism, customEventType);
}

// Does not go through EventCall because the member takes a handler and a user handle instead of a
// mechanism. The order is the same: translate the type first, then require the manager.
HRESULT CVisaComSession::InstallHandler(LONG eventType, IEventHandler* handler, LONG userHandle, LONG customEventType)
{
    LONG visaType = 0;
    HRESULT hr = Translate(kVisaEventTypes, eventType, visaType);
    if (FAILED(hr)) {
        return hr;
    }
    return m_eventManager
               ? m_eventManager->InstallHandler(static_cast<EventType>(visaType), handler, userHandle, customEventType)
               : NotOpen();
}

HRESULT CVisaComSession::UninstallHandler(LONG eventType, LONG userHandle, LONG customEventType)
{
    LONG visaType = 0;
    HRESULT hr = Translate(kVisaEventTypes, eventType, visaType);
    if (FAILED(hr)) {
        return hr;
    }
    return m_eventManager
               ? m_eventManager->UninstallHandler(static_cast<EventType>(visaType), userHandle, customEventType)
               : NotOpen();
}

HRESULT CVisaComSession::WaitOnEvent(LONG timeout, LONG eventType, LONG customEventType, IEvent** event)
{
    LONG visaType = 0;
    HRESULT hr = Translate(kVisaEventTypes, eventType, visaType);
    if (FAILED(hr)) {
        return hr;
    }
    return m_eventManager
               ? m_eventManager->WaitOnEvent(timeout, static_cast<EventType>(visaType), customEventType, event)
               : NotOpen();
}

// ---- asynchronous transfers ----

namespace {

constexpr const char* kNoAsyncMessage = "The VISA-COM session does not support asynchronous messaging operations.";

} // namespace

HRESULT CVisaComSession::ReadAsync(char* buffer, int count, LONG* jobId)
{
    if (buffer == nullptr) {
        return ReportNull("ReadAsync", "pBuf");
    }
    // A session without IAsyncMessage is reported as lacking support rather than through NotOpen,
    // so the text tells the user why the transfer cannot start.
    if (!m_asyncMessage) {
        return ReportIo(kNoAsyncMessage);
    }
    return m_asyncMessage->ReadAsync(count, jobId);
}

HRESULT CVisaComSession::WriteAsync(SAFEARRAY** data, int count, LONG* jobId)
{
    if (data == nullptr) {
        return ReportNull("WriteAsync", "ppsaBuf");
    }
    if (!m_asyncMessage) {
        return ReportIo(kNoAsyncMessage);
    }
    return m_asyncMessage->WriteAsync(data, count, jobId);
}

// Copies the caller's bytes into a one-dimensional VT_UI1 array and passes it to the SAFEARRAY
// overload above, which also makes the check for IAsyncMessage.
HRESULT CVisaComSession::WriteAsync(const char* data, int count, LONG* jobId)
{
    if (data == nullptr) {
        return ReportNull("WriteAsync", "pBuf");
    }
    CComSafeArrayHolder array;
    // The sign is tested before the cast: a count of -1 would otherwise become a request for
    // 4294967295 elements. Both a negative count and a failed allocation end in the out-of-memory
    // report.
    if (count < 0 || !array.CreateVector(VT_UI1, 0, static_cast<ULONG>(count))) {
        IErrorReporter* reporter = Reporter();
        return reporter != nullptr ? reporter->ReportOutOfMemory("Could not allocate SAFEARRAY memory for WriteAsync.")
                                   : E_OUTOFMEMORY;
    }
    HRESULT hr = S_OK;
    {
        // The inner scope ends the access to the array before it is handed on and destroyed;
        // SafeArrayDestroy refuses an array that is still locked.
        CComSafeArrayAccess<BYTE> target(array);
        if (!target.Succeeded()) {
            hr = ReportIo("WriteAsync function failed to copy data from the user buffer.");
        } else if (count > 0) {
            std::memcpy(target.Data(), data, static_cast<size_t>(count));
        }
    }
    if (SUCCEEDED(hr)) {
        // The overload takes the address of a SAFEARRAY pointer, so a local copy of the holder's
        // pointer is passed and the holder keeps its own.
        SAFEARRAY* psa = array;
        hr = WriteAsync(&psa, count, jobId);
    }
    HRESULT destroyed = array.Destroy();
    // An earlier failure wins; the result of Destroy reaches the caller only when the copy and the
    // transfer call both succeeded.
    return FAILED(hr) ? hr : destroyed;
}
