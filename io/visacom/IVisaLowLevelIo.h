#pragma once

#include <comrt/com.h>

#include "io/session/ILowLevelIo.h"

// The session's trigger-protocol codes (AssertTrigger).
enum VisaTriggerProtocolCode : LONG {
    kVisaTriggerDefault = 0,
    kVisaTriggerOn = 1,
    kVisaTriggerOff = 2,
    kVisaTriggerSync = 3
};

// Raw transfers that VISA adds to the message channel: asynchronous reads and writes (when the resource offers
// them) and the trigger.
class IVisaLowLevelIo : public virtual ILowLevelIo {
public:
    // Starts a read of count bytes; the buffer is only checked, the data arrive with the completion event.
    virtual HRESULT ReadAsync(char* buffer, int count, LONG* jobId) = 0;
    virtual HRESULT WriteAsync(SAFEARRAY** data, int count, LONG* jobId) = 0;
    virtual HRESULT WriteAsync(const char* data, int count, LONG* jobId) = 0;
    virtual HRESULT AssertTrigger(LONG protocol) = 0; // a VisaTriggerProtocolCode

protected:
    ~IVisaLowLevelIo() = default;
};
