// The component category in which trace-listener classes register themselves (docs/trace-listeners.md).
#pragma once

#include <comrt/guid.h>

inline constexpr CATID CATID_DorvexTraceListener = MakeGuid("{B3F1FD71-05F9-4A52-BEB2-678CD5B04451}");
