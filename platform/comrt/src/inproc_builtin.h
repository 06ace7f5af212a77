// The runtime's own creatable classes, served before the class registry is consulted.
#pragma once

#include <comrt/unknown.h>

// Each returns the process-wide instance (not reference-counted).
IUnknown* ComRtCategoryManager();
IUnknown* ComRtGlobalInterfaceTable();
