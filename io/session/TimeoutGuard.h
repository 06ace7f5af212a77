#pragma once

#include <comrt/com.h>

#include "io/session/SessionTimeout.h"

class IIoSession;

// Applies a transfer's time-out for the lifetime of the scope, for a channel call that takes none of
// its own: an argument of -1 or more replaces the session time-out (only if the current one could
// be read) and the previous value is written back on every exit, exceptions included. -2 or less
// leaves the session alone.
class CTimeoutGuard {
public:
    CTimeoutGuard(IIoSession& session, LONG timeout);
    ~CTimeoutGuard();
    CTimeoutGuard(const CTimeoutGuard&) = delete;
    CTimeoutGuard& operator=(const CTimeoutGuard&) = delete;

private:
    LONG m_saved = kKeepSessionTimeout;
    bool m_restore = false; // the saved value itself may be any number, -2 included
    IIoSession& m_session;
};
