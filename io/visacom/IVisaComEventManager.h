/*
 * Defines the small event codes that callers pass and the abstract interface that takes them,
 * covering both queued events and installed handlers. The codes are the session's own numbers; the
 * tables in VisaCodeTables.cpp pair them with VISA's values, so a new code needs a row there as
 * well. Callers get the interface from IVisaComSession as a plain pointer that is valid only while
 * the session lives.
 */
#pragma once

#include <visacom/VisaCom.h>

// The session's event-type codes (3 is not a VISA event and is refused).
enum VisaEventTypeCode : LONG {
    kVisaEventIoCompletion = 0,
    kVisaEventTrigger = 1,
    kVisaEventServiceRequest = 2,
    // The jump from 2 to 4 has to stay: callers pass these as plain LONG numbers, so closing it
    // would change the meaning of every later code.
    kVisaEventException = 4,
    kVisaEventGpibControllerInCharge = 5,
    kVisaEventGpibTalker = 6,
    kVisaEventGpibListener = 7,
    kVisaEventVxiVmeSysfail = 8,
    kVisaEventVxiVmeSysreset = 9,
    kVisaEventVxiSignal = 10,
    kVisaEventVxiVmeInterrupt = 11,
    kVisaEventTcpipConnect = 12,
    kVisaEventUsbInterrupt = 13,
    kVisaEventAllEnabled = 14,
    kVisaEventCustomAll = 15
};

// The session's event-mechanism codes.
enum VisaEventMechanismCode : LONG {
    kVisaMechanismQueue = 0,
    kVisaMechanismHandler = 1,
    kVisaMechanismSuspendedHandler = 2,
    kVisaMechanismAll = 3
};

// VISA events of the session, with the session's codes for event types and mechanisms.
class IVisaComEventManager {
public:
    virtual HRESULT SetMaxQueueLength(LONG length) = 0;
    virtual HRESULT GetMaxQueueLength(LONG* length) = 0;
    virtual HRESULT EnableEvent(LONG eventType, LONG mechanism, LONG customEventType) = 0;
    virtual HRESULT DisableEvent(LONG eventType, LONG mechanism, LONG customEventType) = 0;
    virtual HRESULT DiscardEvents(LONG eventType, LONG mechanism, LONG customEventType) = 0;
    virtual HRESULT InstallHandler(LONG eventType, IEventHandler* handler, LONG userHandle, LONG customEventType) = 0;
    virtual HRESULT UninstallHandler(LONG eventType, LONG userHandle, LONG customEventType) = 0;
    virtual HRESULT WaitOnEvent(LONG timeout, LONG eventType, LONG customEventType, IEvent** event) = 0;

protected:
    // Protected and non-virtual, so code holding only this interface cannot delete the session
    // through it.
    ~IVisaComEventManager() = default;
};
