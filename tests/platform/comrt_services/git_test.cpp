#include <gtest/gtest.h>

#include <comrt/com.h>
#include <comrt/git.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

// Counts its references; runs `onDestroy` when the last one goes.
class Counted : public IUnknown {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (riid != IID_IUnknown) {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        *ppv = this;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override
    {
        ULONG left = --refs;
        if (left == 0 && onDestroy)
            onDestroy();
        return left;
    }
    std::atomic<ULONG> refs{1};
    std::function<void()> onDestroy;
};

IGlobalInterfaceTable* Table()
{
    IGlobalInterfaceTable* git = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_StdGlobalInterfaceTable, nullptr, CLSCTX_ALL, IGlobalInterfaceTable::iid,
                               reinterpret_cast<void**>(&git)),
              S_OK);
    return git;
}

TEST(GlobalInterfaceTable, HoldsOneReferenceAndNeverReusesARevokedCookie)
{
    IGlobalInterfaceTable* git = Table();
    ASSERT_NE(git, nullptr);
    IGlobalInterfaceTable* again = Table();
    EXPECT_EQ(git, again); // one table per process
    again->Release();

    Counted object;
    DWORD cookie = 0;
    ASSERT_EQ(git->RegisterInterfaceInGlobal(&object, IID_IUnknown, &cookie), S_OK);
    EXPECT_NE(cookie, 0u);
    EXPECT_EQ(object.refs, 2u);
    IUnknown* fetched = nullptr;
    ASSERT_EQ(git->GetInterfaceFromGlobal(cookie, IID_IUnknown, reinterpret_cast<void**>(&fetched)), S_OK);
    EXPECT_EQ(fetched, &object);
    EXPECT_EQ(object.refs, 3u);
    fetched->Release();
    void* none = &object;
    EXPECT_EQ(git->GetInterfaceFromGlobal(cookie, IGlobalInterfaceTable::iid, &none), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);

    ASSERT_EQ(git->RevokeInterfaceFromGlobal(cookie), S_OK);
    EXPECT_EQ(object.refs, 1u);
    EXPECT_EQ(git->RevokeInterfaceFromGlobal(cookie), E_INVALIDARG);
    EXPECT_EQ(git->GetInterfaceFromGlobal(cookie, IID_IUnknown, reinterpret_cast<void**>(&fetched)), E_INVALIDARG);
    EXPECT_EQ(git->RevokeInterfaceFromGlobal(0), E_INVALIDARG);
    EXPECT_EQ(git->RegisterInterfaceInGlobal(nullptr, IID_IUnknown, &cookie), E_INVALIDARG);

    std::set<DWORD> cookies{cookie};
    for (int i = 0; i < 100; ++i) {
        DWORD c = 0;
        ASSERT_EQ(git->RegisterInterfaceInGlobal(&object, IID_IUnknown, &c), S_OK);
        EXPECT_TRUE(cookies.insert(c).second) << "cookie " << c << " handed out twice";
        ASSERT_EQ(git->RevokeInterfaceFromGlobal(c), S_OK);
    }
    EXPECT_EQ(git->GetInterfaceFromGlobal(cookie, IID_IUnknown, reinterpret_cast<void**>(&fetched)), E_INVALIDARG);
    git->Release();
}

TEST(GlobalInterfaceTable, ReleasesOutsideItsLock)
{
    IGlobalInterfaceTable* git = Table();
    Counted other;
    DWORD otherCookie = 0;
    ASSERT_EQ(git->RegisterInterfaceInGlobal(&other, IID_IUnknown, &otherCookie), S_OK);

    // The object's last release revokes another entry: a table still holding its lock would deadlock here.
    Counted object;
    object.onDestroy = [&] { EXPECT_EQ(git->RevokeInterfaceFromGlobal(otherCookie), S_OK); };
    DWORD cookie = 0;
    ASSERT_EQ(git->RegisterInterfaceInGlobal(&object, IID_IUnknown, &cookie), S_OK);
    object.Release(); // the table now holds the only reference
    ASSERT_EQ(git->RevokeInterfaceFromGlobal(cookie), S_OK);
    EXPECT_EQ(other.refs, 1u);
    git->Release();
}

TEST(GlobalInterfaceTable, ConcurrentUseKeepsCountsAndCookiesExact)
{
    IGlobalInterfaceTable* git = Table();
    constexpr int kThreads = 8, kRounds = 400;
    Counted shared;
    std::mutex cookiesMutex;
    std::set<DWORD> allCookies;
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            std::vector<DWORD> mine;
            for (int i = 0; i < kRounds; ++i) {
                DWORD c = 0;
                if (git->RegisterInterfaceInGlobal(&shared, IID_IUnknown, &c) != S_OK)
                    ++failures;
                mine.push_back(c);
                IUnknown* p = nullptr;
                if (git->GetInterfaceFromGlobal(c, IID_IUnknown, reinterpret_cast<void**>(&p)) != S_OK || p != &shared)
                    ++failures;
                else
                    p->Release();
                if (i % 2 && git->RevokeInterfaceFromGlobal(mine[i - 1]) != S_OK)
                    ++failures;
            }
            for (std::size_t i = 0; i < mine.size(); i += 2)
                if (git->RevokeInterfaceFromGlobal(mine[i + 1]) != S_OK)
                    ++failures;
            std::lock_guard<std::mutex> lock(cookiesMutex);
            allCookies.insert(mine.begin(), mine.end());
        });
    }
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(allCookies.size(), static_cast<std::size_t>(kThreads * kRounds));
    EXPECT_EQ(shared.refs, 1u);
    git->Release();
}

} // namespace
