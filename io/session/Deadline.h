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
    // `timeoutMs` from now; -1 is no limit, and less keeps the session's own time-out.
    explicit CDeadline(LONG timeoutMs) : m_timeout(timeoutMs)
    {
        if (timeoutMs >= 0) {
            m_span = std::chrono::milliseconds(timeoutMs);
            m_end = Clock::now() + m_span;
        }
    }

    bool Set() const { return m_end.has_value(); }
    bool Passed() const { return m_end && Clock::now() >= *m_end; }
    LONG SpanMs() const { return static_cast<LONG>(m_span.count()); }
    // The time-out it was made with, for another operation under the same one.
    LONG Timeout() const { return m_timeout; }

    // The time-out argument of the next transfer: what is left of it, handed to the channel with the transfer, so
    // that the session's own setting is never changed for an operation.
    LONG TransferTimeout() const
    {
        if (!m_end) {
            return m_timeout == kNoTimeLimit ? kNoTimeLimit : kKeepSessionTimeout;
        }
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(*m_end - Clock::now()).count();
        return static_cast<LONG>(std::clamp<long long>(left, 0, m_span.count()));
    }
    // Whether a transfer given `wait` waited for less than the whole time-out.
    bool PartOf(LONG wait) const { return m_end && wait < SpanMs(); }

private:
    using Clock = std::chrono::steady_clock;
    LONG m_timeout = kKeepSessionTimeout;
    std::optional<Clock::time_point> m_end;
    std::chrono::milliseconds m_span{0};
};