#pragma once
// One IVI-C session: a lock that its holder may take again, one data pointer and the last recorded error. Its state is
// guarded by the session table's mutex, held by the caller of every member: one lock per call, whatever the session.

#include "RecordedError.h"

#include <ivicshared/visatype.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

class CSession : public std::enable_shared_from_this<CSession> {
public:
    using Held = std::unique_lock<std::mutex>; // the table's mutex, held

    // Each returns VI_SUCCESS, or IVI_ERROR_INVALID_SESSION_HANDLE once the session is disposed.
    // Lock and Dispose wait while another thread holds the lock, letting go of held meanwhile. Before a wait they put
    // a reference to the session in keep, which the caller lets go of after held: the table may drop its own.
    ViStatus Lock(Held& held, std::shared_ptr<CSession>& keep);
    ViStatus Unlock(); // IVISESSION_ERROR_LOCK_NOT_HELD when the caller holds no lock
    ViStatus Dispose(Held& held, std::shared_ptr<CSession>& keep);
    ViStatus SetData(ViAddr data);
    ViStatus GetData(ViAddr* data) const;
    ViStatus SetError(ViStatus code, const ViChar* description);
    ViStatus GetError(ViInt32 bufferSize, ViStatus* code, ViChar* description);
    ViStatus ClearError();

private:
    bool FreeFor(std::thread::id caller) const { return m_holds == 0 || m_owner == caller; }
    // Returns once the session is disposed or free for the caller.
    void WaitUntilFree(Held& held, std::shared_ptr<CSession>& keep);

    std::condition_variable m_released;
    std::thread::id m_owner;
    unsigned long m_holds = 0;
    bool m_disposed = false;
    ViAddr m_data = nullptr;
    CRecordedError m_error;
};
