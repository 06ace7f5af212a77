// Recursive critical sections over pthread mutexes. Creation can be made to fail for tests.
#include <comrt/win32.h>

#include <atomic>

namespace {

std::atomic<int> g_failNextInits{0};

// Takes one pending failure, if any.
bool ConsumeInjectedFailure()
{
    // A failed exchange reloads n, so threads racing for the last pending failure cannot push the
    // count below zero.
    int n = g_failNextInits.load();
    while (n > 0) {
        if (g_failNextInits.compare_exchange_weak(n, n - 1))
            return true;
    }
    return false;
}

bool InitMutex(LPCRITICAL_SECTION cs, DWORD spinCount)
{
    pthread_mutexattr_t attr;
    if (pthread_mutexattr_init(&attr) != 0)
        return false;
    // The recursive type lets the owning thread enter again; each entry then needs its own
    // LeaveCriticalSection.
    bool ok =
        pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE) == 0 && pthread_mutex_init(&cs->Mutex, &attr) == 0;
    pthread_mutexattr_destroy(&attr);
    cs->SpinCount = spinCount;
    // DeleteCriticalSection reads this flag to decide whether there is a mutex to destroy.
    cs->Initialized = ok ? TRUE : FALSE;
    return ok;
}

} // namespace

void ComRtFailNextCriticalSectionInits(int count)
{
    // Replaces any count still pending rather than adding to it; a negative count means none.
    g_failNextInits.store(count > 0 ? count : 0);
}

void InitializeCriticalSection(LPCRITICAL_SECTION lpCriticalSection)
{
    // Goes straight to InitMutex, so it uses up no injected failure and sets no last error.
    if (lpCriticalSection)
        InitMutex(lpCriticalSection, 0);
}

BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION lpCriticalSection, DWORD dwSpinCount)
{
    if (!lpCriticalSection) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (ConsumeInjectedFailure() || !InitMutex(lpCriticalSection, dwSpinCount)) {
        // An injected failure skips InitMutex altogether, so the flag has to be cleared here as
        // well.
        lpCriticalSection->Initialized = FALSE;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    return TRUE;
}

BOOL InitializeCriticalSectionEx(LPCRITICAL_SECTION lpCriticalSection, DWORD dwSpinCount, DWORD Flags)
{
    (void)Flags;
    return InitializeCriticalSectionAndSpinCount(lpCriticalSection, dwSpinCount);
}

void EnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection)
{
    pthread_mutex_lock(&lpCriticalSection->Mutex);
}

BOOL TryEnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection)
{
    // Also succeeds when the calling thread already owns the section, and that entry must be left
    // too.
    return pthread_mutex_trylock(&lpCriticalSection->Mutex) == 0 ? TRUE : FALSE;
}

void LeaveCriticalSection(LPCRITICAL_SECTION lpCriticalSection)
{
    pthread_mutex_unlock(&lpCriticalSection->Mutex);
}

void DeleteCriticalSection(LPCRITICAL_SECTION lpCriticalSection)
{
    if (lpCriticalSection && lpCriticalSection->Initialized) {
        pthread_mutex_destroy(&lpCriticalSection->Mutex);
        // Makes a second delete do nothing.
        lpCriticalSection->Initialized = FALSE;
    }
}
