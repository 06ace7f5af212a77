#pragma once

#include "io/session/IoSession.h"
#include "io/visacom/IVisaIoSession.h"
#include "io/visacom/IVisaLowLevelIo.h"
#include "io/visacom/IVisaMemoryIo.h"
#include "io/visacom/IVisaSessionInfo.h"

// The abstract VISA session: a base session that knows its resource and speaks VISA's protocol, attribute,
// trigger, asynchronous and register operations (all left to the concrete session). Its one contribution is the
// set-up after a successful open: serial and socket resources end their messages with a line feed, read and
// written with END.
class CVisaSession : public virtual CIoSession,
                     public virtual IVisaIoSession,
                     public virtual IVisaLowLevelIo,
                     public virtual IVisaSessionInfo,
                     public virtual IVisaMemoryIo {
public:
    HRESULT FinalizeOpen() override;
};
