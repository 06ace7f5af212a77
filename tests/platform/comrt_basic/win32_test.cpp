/*
 * Checks Win32-style calls on the host platform: critical sections, thread-local slots, the
 * performance counter, process and thread ids, and local time. Each test sets up and frees its own
 * objects. Where ownership or storage belongs to a thread, a short-lived second thread does the
 * probing and is joined at once, so the captured locals need no further locking.
 */
#include <comrt/com.h>

#include <gtest/gtest.h>

#include <atomic>
#include <unistd.h>
#include <thread>

namespace {

TEST(CriticalSection, InjectedCreationFailuresThenRecovery)
{
    ComRtFailNextCriticalSectionInits(2);
    CRITICAL_SECTION cs;
    // Cleared first so that the code read two lines below can only come from the failed call.
    SetLastError(0);
    EXPECT_FALSE(InitializeCriticalSectionAndSpinCount(&cs, 0));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_ENOUGH_MEMORY));
    // Uses up the second injected failure, so both entry points draw on one count.
    EXPECT_FALSE(InitializeCriticalSectionEx(&cs, 0, 0));
    ASSERT_TRUE(InitializeCriticalSectionAndSpinCount(&cs, 4000)) << "only two were to fail";
    DeleteCriticalSection(&cs);

    ComRtFailNextCriticalSectionInits(5);
    ComRtFailNextCriticalSectionInits(0); // cancels
    ASSERT_TRUE(InitializeCriticalSectionAndSpinCount(&cs, 0));
    DeleteCriticalSection(&cs);
    DeleteCriticalSection(&cs); // a second delete is harmless
}

TEST(CriticalSection, RecursiveAndExclusive)
{
    CRITICAL_SECTION cs;
    InitializeCriticalSection(&cs);
    EnterCriticalSection(&cs);
    EnterCriticalSection(&cs); // the holder re-enters
    std::atomic<bool> otherGotIt{true};
    // The try has to come from another thread, because the holder's own try would succeed by
    // re-entry.
    std::thread([&] { otherGotIt = TryEnterCriticalSection(&cs); }).join();
    EXPECT_FALSE(otherGotIt);
    // Two enters need two leaves; after one, the section would still be held.
    LeaveCriticalSection(&cs);
    LeaveCriticalSection(&cs);
    std::thread([&] {
        otherGotIt = TryEnterCriticalSection(&cs);
        // Only the thread that entered may leave, so it does so before it ends.
        if (otherGotIt)
            LeaveCriticalSection(&cs);
    }).join();
    EXPECT_TRUE(otherGotIt);
    DeleteCriticalSection(&cs);
}

TEST(ThreadSlots, ValuesArePerThreadAndFreeClearsThem)
{
    DWORD slot = TlsAlloc();
    ASSERT_NE(slot, TLS_OUT_OF_INDEXES);
    int mine = 1, theirs = 2;
    ASSERT_TRUE(TlsSetValue(slot, &mine));
    std::thread([&] {
        EXPECT_EQ(TlsGetValue(slot), nullptr);
        TlsSetValue(slot, &theirs);
        EXPECT_EQ(TlsGetValue(slot), &theirs);
    }).join();
    EXPECT_EQ(TlsGetValue(slot), &mine);

    ASSERT_TRUE(TlsFree(slot));
    EXPECT_FALSE(TlsFree(slot));
    SetLastError(0);
    EXPECT_EQ(TlsGetValue(slot), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(TlsSetValue(slot, &mine));
    DWORD again = TlsAlloc();
    ASSERT_NE(again, TLS_OUT_OF_INDEXES);
    EXPECT_EQ(TlsGetValue(again), nullptr) << "a reused index starts empty";
    // A null value and a failure look alike in the return value; the last error tells them apart.
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SUCCESS));
    TlsFree(again);
    EXPECT_EQ(TlsGetValue(0xFFFFu), nullptr);
}

TEST(Clocks, CounterIdsAndLocalTime)
{
    LARGE_INTEGER f{}, a{}, b{};
    ASSERT_TRUE(QueryPerformanceFrequency(&f));
    EXPECT_GT(f.QuadPart, 0);
    QueryPerformanceCounter(&a);
    Sleep(2);
    QueryPerformanceCounter(&b);
    // With a frequency of 10000000, the bound is 10000000 / 1000 * 2 = 20000 ticks.
    EXPECT_GE(b.QuadPart - a.QuadPart, f.QuadPart / 1000 * 2) << "Sleep(2) lasts at least 2 ms";

    EXPECT_EQ(GetCurrentProcessId(), DWORD(getpid()));
    DWORD main = GetCurrentThreadId(), other = 0;
    std::thread([&] { other = GetCurrentThreadId(); }).join();
    EXPECT_NE(main, other);

    SYSTEMTIME st{};
    GetLocalTime(&st);
    EXPECT_GE(st.wYear, 2020);
    EXPECT_TRUE(st.wMonth >= 1 && st.wMonth <= 12);
    EXPECT_TRUE(st.wDay >= 1 && st.wDay <= 31);
    EXPECT_LE(st.wDayOfWeek, 6);
    EXPECT_LE(st.wHour, 23);
    EXPECT_LE(st.wMinute, 59);
    EXPECT_LE(st.wSecond, 59);
    EXPECT_LE(st.wMilliseconds, 999);
}

} // namespace
