#include "SessionTable.h"

#include <ivicshared/ivistatus.h>

#include <limits>
#include <new>

CSessionTable& CSessionTable::Instance()
{
    // Never destroyed: sessions may still be disposed by other libraries' clean-up at process exit.
    static auto* const table = new CSessionTable;
    return *table;
}

ViStatus CSessionTable::Add(ViSession* vi)
{
    try {
        auto session = std::make_shared<CSession>();
        std::lock_guard guard(m_mutex);
        // Stale handles of closed sessions must keep failing, so the count stops rather than wraps.
        if (m_lastHandle == std::numeric_limits<ViSession>::max())
            return IVI_ERROR_OUT_OF_MEMORY;
        const ViSession handle = m_lastHandle + 1;
        m_sessions.emplace(handle, std::move(session));
        m_lastHandle = handle;
        *vi = handle;
        return VI_SUCCESS;
    } catch (const std::bad_alloc&) {
        return IVI_ERROR_OUT_OF_MEMORY;
    }
}

ViStatus CSessionTable::Dispose(ViSession vi)
{
    std::shared_ptr<CSession> keep; // the last reference goes after the mutex
    CSession::Held held(m_mutex);
    auto it = m_sessions.find(vi);
    if (it == m_sessions.end())
        return IVI_ERROR_INVALID_SESSION_HANDLE;
    const ViStatus status = it->second->Dispose(held, keep);
    if (status != VI_SUCCESS)
        return status;
    // The wait let go of the mutex: the table may have changed meanwhile.
    it = m_sessions.find(vi);
    if (it != m_sessions.end()) {
        keep = std::move(it->second);
        m_sessions.erase(it);
    }
    return VI_SUCCESS;
}
