#pragma once

#include "io/visacom/IVisaComDirectIo.h"
#include "io/visacom/IVisaComEventManager.h"
#include "io/visacom/IVisaIoSession.h"
#include "io/visacom/IVisaLowLevelIo.h"
#include "io/visacom/IVisaMemoryIo.h"
#include "io/visacom/IVisaSessionInfo.h"

// The VISA-COM views of the session's interfaces; they add nothing.
class IVisaComLowLevelIo : public virtual IVisaLowLevelIo {
protected:
    ~IVisaComLowLevelIo() = default;
};
class IVisaComSessionInfo : public virtual IVisaSessionInfo {
protected:
    ~IVisaComSessionInfo() = default;
};
class IVisaComMemoryIo : public virtual IVisaMemoryIo {
protected:
    ~IVisaComMemoryIo() = default;
};

// The session as the driver class sees it: VISA I/O plus its other interfaces, handed out as plain pointers that
// live as long as the session (no reference is counted).
class IVisaComSession : public virtual IVisaIoSession {
public:
    virtual IVisaComLowLevelIo* get_LowLevelIo() = 0;
    virtual IVisaComSessionInfo* get_SessionInfo() = 0;
    virtual IVisaComMemoryIo* get_MemoryIo() = 0;
    virtual IVisaComDirectIo* get_DirectIo() = 0;
    virtual IVisaComEventManager* get_EventManager() = 0;

protected:
    ~IVisaComSession() = default;
};
