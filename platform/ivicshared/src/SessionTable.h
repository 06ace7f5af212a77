#pragma once
// The process's sessions by handle. Handles count up from 1 and are never handed out twice. One mutex guards the
// table and every session in it, so a call on a session takes one lock.

#include "Session.h"

#include <ivicshared/ivistatus.h>
#include <ivicshared/visatype.h>

#include <memory>
#include <mutex>
#include <unordered_map>

class CSessionTable {
public:
    static CSessionTable& Instance();

    // VI_SUCCESS and a new handle; IVI_ERROR_OUT_OF_MEMORY when memory or handles are exhausted.
    ViStatus Add(ViSession* vi);

    // Runs op(session, held, keep) with the mutex held on the session of vi (see CSession for keep);
    // IVI_ERROR_INVALID_SESSION_HANDLE when vi names none (VI_NULL included).
    template <class Op>
    ViStatus With(ViSession vi, Op op)
    {
        std::shared_ptr<CSession> keep; // let go of after the mutex
        CSession::Held held(m_mutex);
        const auto it = m_sessions.find(vi);
        return it == m_sessions.end() ? IVI_ERROR_INVALID_SESSION_HANDLE : op(*it->second, held, keep);
    }

    // Disposes of the session of vi and takes it out of the table.
    ViStatus Dispose(ViSession vi);

private:
    std::mutex m_mutex;
    std::unordered_map<ViSession, std::shared_ptr<CSession>> m_sessions;
    ViSession m_lastHandle = VI_NULL;
};
