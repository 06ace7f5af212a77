#include "io/session/TimeoutGuard.h"

#include "io/session/IIoSession.h"

CTimeoutGuard::CTimeoutGuard(IIoSession& session, LONG timeout) : m_session(session)
{
    if (timeout < -1) {
        return;
    }
    LONG current = 0;
    if (FAILED(m_session.GetTimeout(&current))) {
        return; // no known value to restore: run under the session's own time-out
    }
    m_saved = current;
    m_restore = true;
    m_session.SetTimeout(timeout);
}

CTimeoutGuard::~CTimeoutGuard()
{
    if (!m_restore) {
        return;
    }
    try {
        m_session.SetTimeout(m_saved);
    } catch (...) {
        // A destructor may run during unwinding; the session keeps whatever it has.
    }
}
