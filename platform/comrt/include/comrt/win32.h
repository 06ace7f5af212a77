// Win32 bits: last error, critical sections, thread-local slots, clocks, ids, local time, sleep.
#pragma once

#include <comrt/hresult.h>
#include <comrt/types.h>

#include <pthread.h>

DWORD GetLastError();
void SetLastError(DWORD dwErrCode);

// Recursive critical section. The BOOL-returning initialisers can fail (FALSE, GetLastError() ==
// ERROR_NOT_ENOUGH_MEMORY); InitializeCriticalSection cannot report failure and never fails.
struct CRITICAL_SECTION {
    pthread_mutex_t Mutex;
    DWORD SpinCount;
    BOOL Initialized;
};
typedef CRITICAL_SECTION* LPCRITICAL_SECTION;
typedef CRITICAL_SECTION* PCRITICAL_SECTION;

void InitializeCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION lpCriticalSection, DWORD dwSpinCount);
BOOL InitializeCriticalSectionEx(LPCRITICAL_SECTION lpCriticalSection, DWORD dwSpinCount, DWORD Flags);
void EnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
BOOL TryEnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
void LeaveCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
void DeleteCriticalSection(LPCRITICAL_SECTION lpCriticalSection);

// Test hook: the next `count` calls of InitializeCriticalSectionAndSpinCount/Ex fail (0 cancels).
void ComRtFailNextCriticalSectionInits(int count);

// Thread-local slots. TlsFree clears the slot in every thread; a freed index may be handed out again.
#define TLS_OUT_OF_INDEXES ((DWORD)0xFFFFFFFF)
DWORD TlsAlloc();
BOOL TlsFree(DWORD dwTlsIndex);
LPVOID TlsGetValue(DWORD dwTlsIndex); // null (and ERROR_SUCCESS) when unset; null and ERROR_INVALID_PARAMETER when bad
BOOL TlsSetValue(DWORD dwTlsIndex, LPVOID lpTlsValue);

// Monotonic high-resolution counter (ticks of 1 ns; frequency 1 000 000 000).
BOOL QueryPerformanceCounter(LARGE_INTEGER* lpPerformanceCount);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* lpFrequency);
DWORD GetTickCount(); // milliseconds since an arbitrary start, wraps after 49.7 days
ULONGLONG GetTickCount64();

DWORD GetCurrentProcessId();
DWORD GetCurrentThreadId();

struct SYSTEMTIME {
    WORD wYear;
    WORD wMonth;
    WORD wDayOfWeek; // 0 = Sunday
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
};
typedef SYSTEMTIME* LPSYSTEMTIME;
void GetLocalTime(LPSYSTEMTIME lpSystemTime);
void GetSystemTime(LPSYSTEMTIME lpSystemTime); // UTC

#define INFINITE 0xFFFFFFFF
void Sleep(DWORD dwMilliseconds);
