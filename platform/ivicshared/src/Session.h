#pragma once
// One IVI-C session: a lock that its holder may take again, one data pointer and the last recorded error.

#include "RecordedError.h"

#include <ivicshared/visatype.h>

#include <condition_variable>
#include <mutex>
#include <thread>

class CSession {
public:
    // Each returns VI_SUCCESS, or IVI_ERROR_INVALID_SESSION_HANDLE once the session is disposed.
    ViStatus Lock();
    ViStatus Unlock();  // IVISESSION_ERROR_LOCK_NOT_HELD when the caller holds no lock
    ViStatus Dispose(); // waits until no other thread holds the lock
    ViStatus SetData(ViAddr data);
    ViStatus GetData(ViAddr* data);
    ViStatus SetError(ViStatus code, const ViChar* description);
    ViStatus GetError(ViInt32 bufferSize, ViStatus* code, ViChar* description);
    ViStatus ClearError();

private:
    bool FreeFor(std::thread::id caller) const { return m_holds == 0 || m_owner == caller; }

    std::mutex m_mutex; // guards every member below; held only briefly, never while waiting
    std::condition_variable m_released;
    std::thread::id m_owner;
    unsigned long m_holds = 0;
    bool m_disposed = false;
    ViAddr m_data = nullptr;
    CRecordedError m_error;
};
