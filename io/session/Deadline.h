#pragma once

#include <algorithm>
#include <chrono>
#include <optional>

#include <comrt/com.h>

#include "io/session/SessionTimeout.h"

// The one deadline of a user's call: every transfer the call makes, a resync included, waits no longer than what is
// left of it, and no transfer starts once it has passed (the first always runs, so a call with a time-out of 0 still
// tries once).
class CDeadline {
public:
    // No deadline: transfers run under the session's own time-out.
    CDeadline() = default;
    // `timeoutMs` from now; a negative time-out sets none.
    explicit CDeadline(LONG timeoutMs)
    {
        if (timeoutMs >= 0) {
            m_span = std::chrono::milliseconds(timeoutMs);
            m_end = Clock::now() + m_span;
        }
    }

    bool Set() const { return m_end.has_value(); }
    bool Passed() const { return m_end && Clock::now() >= *m_end; }
    LONG SpanMs() const { return static_cast<LONG>(m_span.count()); }

    // The time-out argument of the next transfer: what is left, or the session's own time-out while all of it is left
    // (no need to change the channel's setting for the first transfer).
    LONG TransferTimeout() const
    {
        if (!m_end) {
            return kKeepSessionTimeout;
        }
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(*m_end - Clock::now()).count();
        return left >= m_span.count() ? kKeepSessionTimeout : static_cast<LONG>(std::max<long long>(left, 0));
    }

private:
    using Clock = std::chrono::steady_clock;
    std::optional<Clock::time_point> m_end;
    std::chrono::milliseconds m_span{0};
};
