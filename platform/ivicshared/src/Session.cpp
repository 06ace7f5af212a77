/*
 * Keeps a session's lock, data pointer and error under a mutex the caller already holds. Lock and
 * Dispose both go through WaitUntilFree, which sleeps until the holder's last Unlock or a
 * disposal, and they test m_disposed after it because the session may have ended during the wait.
 */
#include "Session.h"

#include <ivicshared/ivisession.h>

void CSession::WaitUntilFree(Held& held, std::shared_ptr<CSession>& keep)
{
    const auto me = std::this_thread::get_id();
    if (m_disposed || FreeFor(me))
        return;
    // Set only when a wait follows. The wait gives up the mutex, and the table may then drop its
    // reference while m_released is still in use here.
    keep = shared_from_this();
    m_released.wait(held, [&] { return m_disposed || FreeFor(me); });
}

ViStatus CSession::Lock(Held& held, std::shared_ptr<CSession>& keep)
{
    WaitUntilFree(held, keep);
    if (m_disposed)
        return IVI_ERROR_INVALID_SESSION_HANDLE;
    m_owner = std::this_thread::get_id();
    ++m_holds;
    return VI_SUCCESS;
}

ViStatus CSession::Unlock()
{
    if (m_disposed)
        return IVI_ERROR_INVALID_SESSION_HANDLE;
    if (m_holds == 0 || m_owner != std::this_thread::get_id())
        return IVISESSION_ERROR_LOCK_NOT_HELD;
    // After two Locks the first Unlock leaves one hold and wakes nobody. The last wakes all
    // waiters, which test the condition again, so one can take the lock and the rest sleep on.
    if (--m_holds == 0) {
        m_owner = {};
        m_released.notify_all();
    }
    return VI_SUCCESS;
}

ViStatus CSession::Dispose(Held& held, std::shared_ptr<CSession>& keep)
{
    WaitUntilFree(held, keep);
    if (m_disposed)
        return IVI_ERROR_INVALID_SESSION_HANDLE;
    m_disposed = true;
    // The disposing thread may hold the lock several times; all its holds end at once.
    m_holds = 0;
    m_owner = {};
    m_data = nullptr;
    m_error.Clear();
    m_released.notify_all(); // waiters wake up to a disposed session
    return VI_SUCCESS;
}

ViStatus CSession::SetData(ViAddr data)
{
    if (m_disposed)
        return IVI_ERROR_INVALID_SESSION_HANDLE;
    m_data = data;
    return VI_SUCCESS;
}

ViStatus CSession::GetData(ViAddr* data) const
{
    if (m_disposed)
        return IVI_ERROR_INVALID_SESSION_HANDLE;
    *data = m_data;
    return VI_SUCCESS;
}

ViStatus CSession::SetError(ViStatus code, const ViChar* description)
{
    if (m_disposed)
        return IVI_ERROR_INVALID_SESSION_HANDLE;
    m_error.Set(code, description);
    return VI_SUCCESS;
}

ViStatus CSession::GetError(ViInt32 bufferSize, ViStatus* code, ViChar* description)
{
    if (m_disposed)
        return IVI_ERROR_INVALID_SESSION_HANDLE;
    return m_error.Deliver(bufferSize, code, description);
}

ViStatus CSession::ClearError()
{
    if (m_disposed)
        return IVI_ERROR_INVALID_SESSION_HANDLE;
    m_error.Clear();
    return VI_SUCCESS;
}
