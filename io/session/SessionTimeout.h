#pragma once

#include <comrt/com.h>

// The time-out argument that keeps the session's own time-out for a call or a transfer.
inline constexpr LONG kKeepSessionTimeout = -2;
// A time-out of no limit, as VISA takes it.
inline constexpr LONG kNoTimeLimit = -1;
