#include "SessionFixture.h"

#include <cstdint>
#include <functional>
#include <set>
#include <thread>
#include <vector>

namespace {

TEST(SessionHandles, AreNonZeroAndNeverReusedEvenAcrossThreads)
{
    constexpr int kThreads = 4;
    constexpr int kPerThread = 300;
    std::vector<std::vector<ViSession>> made(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&made, t] {
            for (int i = 0; i < kPerThread; ++i) {
                ViSession vi = VI_NULL;
                ASSERT_EQ(IviSession_New(&vi), VI_SUCCESS);
                made[t].push_back(vi);
                ASSERT_EQ(IviSession_Dispose(vi), VI_SUCCESS); // freed at once: a reusing table would hand it out again
            }
        });
    for (auto& thread : threads)
        thread.join();

    std::set<ViSession> unique;
    for (const auto& list : made)
        unique.insert(list.begin(), list.end());
    EXPECT_EQ(unique.size(), static_cast<std::size_t>(kThreads * kPerThread));
    EXPECT_EQ(unique.count(VI_NULL), 0u);
}

TEST_F(SessionTest, NullOutputsAreRejected)
{
    EXPECT_EQ(IviSession_New(nullptr), IVI_ERROR_NULL_POINTER);
    EXPECT_EQ(IviSession_GetDataPtr(vi, nullptr), IVI_ERROR_NULL_POINTER);
}

// Every function fails the same way for VI_NULL, a handle never made and a disposed one.
TEST(SessionHandles, HandlesThatNameNoSessionAreRefusedByEveryFunction)
{
    ViSession disposed = VI_NULL;
    ASSERT_EQ(IviSession_New(&disposed), VI_SUCCESS);
    ASSERT_EQ(IviSession_Dispose(disposed), VI_SUCCESS);

    ViAddr data = nullptr;
    ViStatus code = 0;
    ViChar text[8] = {};
    const std::vector<std::pair<const char*, std::function<ViStatus(ViSession)>>> calls = {
        {"Dispose", [](ViSession vi) { return IviSession_Dispose(vi); }},
        {"Lock", [](ViSession vi) { return IviSession_Lock(vi, nullptr); }},
        {"Unlock", [](ViSession vi) { return IviSession_Unlock(vi, nullptr); }},
        {"SetDataPtr", [](ViSession vi) { return IviSession_SetDataPtr(vi, nullptr); }},
        {"GetDataPtr", [&](ViSession vi) { return IviSession_GetDataPtr(vi, &data); }},
    };
    // The error functions take VI_NULL as the thread's own record, so only real handles fail there.
    const std::vector<std::pair<const char*, std::function<ViStatus(ViSession)>>> errorCalls = {
        {"SetError", [](ViSession vi) { return IviSession_SetError(vi, -1, "x"); }},
        {"GetError", [&](ViSession vi) { return IviSession_GetError(vi, sizeof text, &code, text); }},
        {"ClearError", [](ViSession vi) { return IviSession_ClearError(vi); }},
    };
    for (const ViSession vi : {ViSession{VI_NULL}, disposed, ViSession{0xFFFFFFFFu}}) {
        for (const auto& [name, call] : calls)
            EXPECT_EQ(call(vi), IVI_ERROR_INVALID_SESSION_HANDLE) << name << " on " << vi;
        if (vi == VI_NULL)
            continue;
        for (const auto& [name, call] : errorCalls)
            EXPECT_EQ(call(vi), IVI_ERROR_INVALID_SESSION_HANDLE) << name << " on " << vi;
    }
}

TEST_F(SessionTest, DataPointerStartsNullAndKeepsEveryBit)
{
    ViAddr data = reinterpret_cast<ViAddr>(std::uintptr_t{1});
    ASSERT_EQ(IviSession_GetDataPtr(vi, &data), VI_SUCCESS);
    EXPECT_EQ(data, nullptr);

    // A 32-bit cookie stored zero-extended must come back unchanged.
    const auto cookie = reinterpret_cast<ViAddr>(std::uintptr_t{0xFFFFFFFFu});
    ASSERT_EQ(IviSession_SetDataPtr(vi, cookie), VI_SUCCESS);
    ASSERT_EQ(IviSession_GetDataPtr(vi, &data), VI_SUCCESS);
    EXPECT_EQ(data, cookie);
}

TEST_F(SessionTest, SessionsKeepTheirOwnData)
{
    ViSession other = VI_NULL;
    ASSERT_EQ(IviSession_New(&other), VI_SUCCESS);
    int a = 0, b = 0;
    IviSession_SetDataPtr(vi, &a);
    IviSession_SetDataPtr(other, &b);
    ViAddr data = nullptr;
    IviSession_GetDataPtr(vi, &data);
    EXPECT_EQ(data, &a);
    IviSession_Dispose(other);
    IviSession_GetDataPtr(vi, &data);
    EXPECT_EQ(data, &a);
}

} // namespace
