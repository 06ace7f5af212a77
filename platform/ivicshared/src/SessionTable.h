#pragma once
// The process's sessions by handle. Handles count up from 1 and are never handed out twice.

#include "Session.h"

#include <ivicshared/visatype.h>

#include <memory>
#include <mutex>
#include <unordered_map>

class CSessionTable {
public:
    static CSessionTable& Instance();

    // VI_SUCCESS and a new handle; IVI_ERROR_OUT_OF_MEMORY when memory or handles are exhausted.
    ViStatus Add(ViSession* vi);
    // The session of vi, or null (VI_NULL included). The caller's reference keeps it alive after a Remove.
    std::shared_ptr<CSession> Find(ViSession vi) const;
    void Remove(ViSession vi) noexcept;

private:
    mutable std::mutex m_mutex;
    std::unordered_map<ViSession, std::shared_ptr<CSession>> m_sessions;
    ViSession m_lastHandle = VI_NULL;
};
