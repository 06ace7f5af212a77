#pragma once
// Joining the calling thread to COM, once per thread, before the bridge creates or looks up a driver.

#include <comrt/com.h>

// S_OK once the thread can make COM calls: it joined the multithreaded apartment through the bridge (never left
// again), or it already lived in an apartment of its own, which is left as it is. Any other failure is returned.
HRESULT EnsureComInitialized() noexcept;
