#include "SessionFixture.h"

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Long enough for a thread that wrongly got through to show it; a pass never depends on it.
constexpr auto kGrace = 50ms;

TEST_F(SessionTest, LockIsReentrantForItsHolderAndExcludesOtherThreads)
{
    ASSERT_EQ(IviSession_Lock(vi, nullptr), VI_SUCCESS);
    ASSERT_EQ(IviSession_Lock(vi, nullptr), VI_SUCCESS); // the holder passes again

    std::atomic<bool> acquired{false};
    std::thread other([&] {
        EXPECT_EQ(IviSession_Lock(vi, nullptr), VI_SUCCESS);
        acquired = true;
        EXPECT_EQ(IviSession_Unlock(vi, nullptr), VI_SUCCESS);
    });
    std::this_thread::sleep_for(kGrace);
    EXPECT_FALSE(acquired);

    EXPECT_EQ(IviSession_Unlock(vi, nullptr), VI_SUCCESS);
    std::this_thread::sleep_for(kGrace);
    EXPECT_FALSE(acquired) << "one Unlock released two holds";

    EXPECT_EQ(IviSession_Unlock(vi, nullptr), VI_SUCCESS);
    other.join();
    EXPECT_TRUE(acquired);
}

TEST_F(SessionTest, NestedHoldsKeepMutualExclusionUnderContention)
{
    constexpr int kThreads = 4;
    constexpr int kRounds = 2000;
    long counter = 0; // deliberately not atomic: only the session lock protects it
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < kRounds; ++i) {
                IviSession_Lock(vi, nullptr);
                IviSession_Lock(vi, nullptr);
                const long seen = counter;
                IviSession_Unlock(vi, nullptr); // still held once: nobody may slip in here
                std::this_thread::yield();
                counter = seen + 1;
                IviSession_Unlock(vi, nullptr);
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(counter, kThreads * kRounds);
}

TEST_F(SessionTest, UnlockWithoutHoldingTheLockIsRefused)
{
    EXPECT_EQ(IviSession_Unlock(vi, nullptr), IVISESSION_ERROR_LOCK_NOT_HELD);

    ASSERT_EQ(IviSession_Lock(vi, nullptr), VI_SUCCESS);
    std::async(std::launch::async, [&] {
        EXPECT_EQ(IviSession_Unlock(vi, nullptr), IVISESSION_ERROR_LOCK_NOT_HELD);
    }).get();
    EXPECT_EQ(IviSession_Unlock(vi, nullptr), VI_SUCCESS); // the stranger's attempt released nothing
}

TEST_F(SessionTest, CallerHasLockFlagPreventsDoubleTakingAndDoubleReleasing)
{
    ViBoolean hasLock = VI_FALSE;
    ASSERT_EQ(IviSession_Lock(vi, &hasLock), VI_SUCCESS);
    EXPECT_EQ(hasLock, VI_TRUE);
    ASSERT_EQ(IviSession_Lock(vi, &hasLock), VI_SUCCESS); // already held per the flag: no second hold
    ASSERT_EQ(IviSession_Unlock(vi, &hasLock), VI_SUCCESS);
    EXPECT_EQ(hasLock, VI_FALSE);
    EXPECT_EQ(IviSession_Unlock(vi, nullptr), IVISESSION_ERROR_LOCK_NOT_HELD);

    ASSERT_EQ(IviSession_Lock(vi, nullptr), VI_SUCCESS);
    ASSERT_EQ(IviSession_Unlock(vi, &hasLock), VI_SUCCESS); // flag false: nothing to release
    EXPECT_EQ(IviSession_Unlock(vi, nullptr), VI_SUCCESS);
}

TEST_F(SessionTest, DisposeWaitsForAnotherThreadsHold)
{
    ASSERT_EQ(IviSession_Lock(vi, nullptr), VI_SUCCESS);
    auto disposal = std::async(std::launch::async, [&] { return IviSession_Dispose(vi); });
    EXPECT_EQ(disposal.wait_for(kGrace), std::future_status::timeout);
    ViAddr data = nullptr;
    EXPECT_EQ(IviSession_GetDataPtr(vi, &data), VI_SUCCESS); // still there for the holder

    ASSERT_EQ(IviSession_Unlock(vi, nullptr), VI_SUCCESS);
    EXPECT_EQ(disposal.get(), VI_SUCCESS);
    EXPECT_EQ(IviSession_GetDataPtr(vi, &data), IVI_ERROR_INVALID_SESSION_HANDLE);
}

TEST_F(SessionTest, HolderMayDisposeAndThreadsWaitingForTheLockAreReleased)
{
    ASSERT_EQ(IviSession_Lock(vi, nullptr), VI_SUCCESS);
    ASSERT_EQ(IviSession_Lock(vi, nullptr), VI_SUCCESS);
    auto waiter = std::async(std::launch::async, [&] { return IviSession_Lock(vi, nullptr); });
    std::this_thread::sleep_for(kGrace);

    EXPECT_EQ(IviSession_Dispose(vi), VI_SUCCESS);
    EXPECT_EQ(waiter.get(), IVI_ERROR_INVALID_SESSION_HANDLE);
    EXPECT_EQ(IviSession_Unlock(vi, nullptr), IVI_ERROR_INVALID_SESSION_HANDLE);
}

TEST(SessionLocks, SessionsLockIndependently)
{
    ViSession a = VI_NULL, b = VI_NULL;
    ASSERT_EQ(IviSession_New(&a), VI_SUCCESS);
    ASSERT_EQ(IviSession_New(&b), VI_SUCCESS);
    ASSERT_EQ(IviSession_Lock(a, nullptr), VI_SUCCESS);
    std::async(std::launch::async, [&] {
        EXPECT_EQ(IviSession_Lock(b, nullptr), VI_SUCCESS);
        EXPECT_EQ(IviSession_Unlock(b, nullptr), VI_SUCCESS);
    }).get();
    IviSession_Unlock(a, nullptr);
    IviSession_Dispose(a);
    IviSession_Dispose(b);
}

} // namespace
