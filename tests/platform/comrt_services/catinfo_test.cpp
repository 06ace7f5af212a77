/*
 * Runs the component categories manager against a temporary registry: classes are registered under
 * categories through ICatRegister and read back through ICatInformation and its GUID enumerator.
 * The fixture holds both interfaces of one manager object for the length of a test. The tests
 * cover batch boundaries, filtering by required categories, and the enumerator's position, cloning
 * and argument checks.
 */
#include "registry_fixture.h"

#include <comrt/catinfo.h>
#include <comrt/com.h>
#include <comrt/registry.h>

#include <set>
#include <vector>

namespace {

const CATID kListeners = MakeGuid("{A1B2C3D4-0000-4000-8000-000000000001}");
const CATID kOther = MakeGuid("{A1B2C3D4-0000-4000-8000-000000000002}");

// Puts n in the 16-bit Data2 field, so ids are distinct for n up to 65535; NthClass(1000) has
// Data2 0x03E8.
GUID NthClass(unsigned n)
{
    GUID g = MakeGuid("{0C1A5500-0000-4000-8000-000000000000}");
    g.Data2 = static_cast<uint16_t>(n);
    return g;
}

class ComponentCategories : public TempRegistry {
protected:
    void SetUp() override
    {
        // The base prepares the registry before the manager is created, and TearDown releases both
        // interfaces before the base cleans up.
        TempRegistry::SetUp();
        ASSERT_EQ(CoCreateInstance(CLSID_StdComponentCategoriesMgr, nullptr, 0x17, ICatInformation::iid,
                                   reinterpret_cast<void**>(&info_)),
                  S_OK);
        ASSERT_EQ(info_->QueryInterface(ICatRegister::iid, reinterpret_cast<void**>(&reg_)), S_OK);
    }
    void TearDown() override
    {
        // TearDown also runs when an assertion ended SetUp early, so either pointer may still be
        // null.
        if (reg_)
            reg_->Release();
        if (info_)
            info_->Release();
        TempRegistry::TearDown();
    }
    void RegisterClass(REFCLSID clsid, CATID catid)
    {
        ASSERT_EQ(reg_->RegisterClassImplCategories(clsid, 1, &catid), S_OK);
    }

    // The default count of -1 turns off the check of required categories, while 0 means the caller
    // offers none. The caller must release the enumerator, which is null if the call failed.
    IEnumGUID* EnumListeners(ULONG cRequired = static_cast<ULONG>(-1), const CATID* req = nullptr)
    {
        IEnumGUID* e = nullptr;
        EXPECT_EQ(info_->EnumClassesOfCategories(1, &kListeners, cRequired, req, &e), S_OK);
        return e;
    }

    ICatInformation* info_ = nullptr;
    ICatRegister* reg_ = nullptr;
};

TEST_F(ComponentCategories, EveryClassComesBackInBatchesIncludingTheShortLastOne)
{
    // The counts sit around the batch size of 64: nothing, a short batch, exactly one full batch,
    // and one class more.
    for (unsigned count : {0u, 1u, 64u, 65u}) {
        SCOPED_TRACE(count);
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, "Software\\Classes\\CLSID"); // start each round empty
        std::set<GUID> registered;
        for (unsigned i = 0; i < count; ++i) {
            RegisterClass(NthClass(i), kListeners);
            registered.insert(NthClass(i));
        }
        RegisterClass(NthClass(1000), kOther); // another category's class is not listed

        IEnumGUID* e = EnumListeners();
        ASSERT_NE(e, nullptr);
        std::set<GUID> seen;
        std::vector<HRESULT> results;
        GUID batch[64];
        for (;;) {
            // 99 is more than a batch can hold, so a count that Next left unwritten fails the
            // check below.
            ULONG fetched = 99;
            HRESULT hr = e->Next(64, batch, &fetched);
            results.push_back(hr);
            ASSERT_LE(fetched, 64u);
            seen.insert(batch, batch + fetched);
            if (hr != S_OK) {
                EXPECT_EQ(hr, S_FALSE);
                // For 65 classes the last batch holds 65 % 64 = 1; for 64 it holds 0, since the
                // full batch before it still returned S_OK.
                EXPECT_EQ(fetched, count % 64);
                break;
            }
            EXPECT_EQ(fetched, 64u);
        }
        e->Release();
        // The set alone would hide duplicates, but the batch counts add up to exactly the number
        // registered.
        EXPECT_EQ(seen, registered);
        EXPECT_EQ(results.size(), count / 64 + 1);
    }
}

TEST_F(ComponentCategories, RequiredCategoriesAndUnregistrationFilterClasses)
{
    const GUID plain = NthClass(1), needy = NthClass(2);
    RegisterClass(plain, kListeners);
    RegisterClass(needy, kListeners);
    CATID required = kOther;
    ASSERT_EQ(reg_->RegisterClassReqCategories(needy, 1, &required), S_OK);

    auto classes = [&](ULONG cReq, const CATID* req) {
        std::set<GUID> out;
        IEnumGUID* e = EnumListeners(cReq, req);
        GUID g;
        // A null count is allowed here because just one element is asked for.
        while (e && e->Next(1, &g, nullptr) == S_OK)
            out.insert(g);
        if (e)
            e->Release();
        return out;
    };
    EXPECT_EQ(classes(static_cast<ULONG>(-1), nullptr), (std::set<GUID>{plain, needy}));
    EXPECT_EQ(classes(0, nullptr), std::set<GUID>{plain}); // a class needing a category the caller lacks is left out
    EXPECT_EQ(classes(1, &kOther), (std::set<GUID>{plain, needy}));
    // S_FALSE is a success code, so a caller must compare with S_OK to learn whether the class
    // matches.
    EXPECT_EQ(info_->IsClassOfCategories(needy, 1, &kListeners, 0, nullptr), S_FALSE);
    EXPECT_EQ(info_->IsClassOfCategories(plain, 1, &kListeners, 0, nullptr), S_OK);

    CATID listeners = kListeners;
    ASSERT_EQ(reg_->UnRegisterClassImplCategories(plain, 1, &listeners), S_OK);
    EXPECT_EQ(classes(static_cast<ULONG>(-1), nullptr), std::set<GUID>{needy});
    // The category count is zero here as well, so the missing output pointer is reported ahead of
    // it.
    EXPECT_EQ(info_->EnumClassesOfCategories(0, nullptr, 0, nullptr, nullptr), E_POINTER);
    IEnumGUID* e = nullptr;
    EXPECT_EQ(info_->EnumClassesOfCategories(0, &kListeners, 0, nullptr, &e), E_INVALIDARG);
}

TEST_F(ComponentCategories, EnumeratorFollowsTheComRules)
{
    for (unsigned i = 0; i < 3; ++i)
        RegisterClass(NthClass(i), kListeners);
    IEnumGUID* e = EnumListeners();
    ASSERT_NE(e, nullptr);
    GUID batch[4];
    EXPECT_EQ(e->Next(2, batch, nullptr), E_INVALIDARG); // more than one needs the count
    ASSERT_EQ(e->Skip(1), S_OK);
    IEnumGUID* clone = nullptr;
    // Both enumerators now stand at class 1 with two left; the refused Next above did not move the
    // position.
    ASSERT_EQ(e->Clone(&clone), S_OK);
    ULONG fetched = 0;
    EXPECT_EQ(e->Next(4, batch, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 2u);
    EXPECT_EQ(batch[0], NthClass(1));
    EXPECT_EQ(clone->Next(2, batch, &fetched), S_OK); // the clone keeps its own position
    EXPECT_EQ(batch[1], NthClass(2));
    // The clone has already read classes 1 and 2, so nothing is left to skip.
    EXPECT_EQ(clone->Skip(5), S_FALSE);
    ASSERT_EQ(e->Reset(), S_OK);
    EXPECT_EQ(e->Next(1, batch, nullptr), S_OK);
    EXPECT_EQ(batch[0], NthClass(0));
    clone->Release();
    e->Release();
}

} // namespace
