// The module lock count: every live object and every LockServer(TRUE) holds the module; DllCanUnloadNow asks
// GetLockCount() == 0. The counter is hidden per shared library (each library is its own module).
#pragma once

#include <comrt/com.h>

#include <atomic>

class CAtlModule {
public:
    constexpr CAtlModule() noexcept = default;
    LONG Lock() noexcept { return m_nLockCnt.fetch_add(1) + 1; }
    LONG Unlock() noexcept { return m_nLockCnt.fetch_sub(1) - 1; }
    LONG GetLockCount() const noexcept { return m_nLockCnt.load(); }

private:
    std::atomic<LONG> m_nLockCnt{0};
};

__attribute__((visibility("hidden"))) inline CAtlModule _AtlModuleInstance;
__attribute__((visibility("hidden"))) inline CAtlModule* const _pAtlModule = &_AtlModuleInstance;
