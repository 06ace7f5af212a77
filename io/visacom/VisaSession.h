#pragma once

#include "io/session/IoSession.h"
#include "io/visacom/IVisaSessionInfo.h"

// The abstract VISA session: a base session that knows its resource. Its one contribution is the set-up after a
// successful open: serial and socket resources end their messages with a line feed, read and written with END.
class CVisaSession : public virtual CIoSession, public virtual IVisaSessionInfo {
public:
    HRESULT FinalizeOpen() override;
};
