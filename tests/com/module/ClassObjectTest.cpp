// The class object behind DllGetClassObject and the lock count behind DllCanUnloadNow, through the library's exports.

#include "com/interfaces/DorvexInterfaces.h"
#include "ServerFixture.h"

#include <atomic>

namespace {

constexpr CLSID kForeignClsid = MakeGuid("{5A0C8E41-7D3B-4F26-9E18-2B6C4D7A9F30}");

using ClassObject = ServerLibrary;

TEST_F(ClassObject, RefusesForeignClassesAndNullOutput)
{
    for (const IID* iid : {&IID_IClassFactory, &IID_IUnknown, &IID_IDorvex}) {
        // A non-null start value makes the null check below meaningful: it passes only if the
        // refused call itself cleared the output.
        void* p = reinterpret_cast<void*>(1);
        // Even IID_IDorvex, which a class object would not normally serve, gives the class error,
        // so the foreign CLSID decides the result whatever interface is asked for.
        EXPECT_EQ(static_cast<uint32_t>(getClassObject(kForeignClsid, *iid, &p)), 0x80040111u);
        EXPECT_EQ(p, nullptr);
    }
    EXPECT_EQ(getClassObject(CLSID_Dorvex, IID_IClassFactory, nullptr), E_POINTER);
    // None of the refused calls may leave a count behind, or the library could never unload.
    EXPECT_EQ(canUnloadNow(), S_OK);
}

TEST_F(ClassObject, ServesOneCachedFactory)
{
    IClassFactory* first = nullptr;
    IUnknown* second = nullptr;
    ASSERT_EQ(getClassObject(CLSID_Dorvex, IID_IClassFactory, reinterpret_cast<void**>(&first)), S_OK);
    ASSERT_EQ(getClassObject(CLSID_Dorvex, IID_IUnknown, reinterpret_cast<void**>(&second)), S_OK);
    // COM identity is compared through IUnknown, so both requests must have reached one object.
    EXPECT_EQ(static_cast<IUnknown*>(first), second);
    second->Release();
    EXPECT_EQ(canUnloadNow(), S_FALSE); // a client still holds it
    first->Release();
    EXPECT_EQ(canUnloadNow(), S_OK);
    // Released by every client, it is still the same factory.
    IClassFactory* again = nullptr;
    ASSERT_EQ(getClassObject(CLSID_Dorvex, IID_IClassFactory, reinterpret_cast<void**>(&again)), S_OK);
    EXPECT_EQ(again, first);
    again->Release();
}

// An outer object on the test's stack that aggregates the driver.
class Outer : public IUnknown {
public:
    ULONG AddRef() override { return ++count; }
    // Reaching zero deletes nothing, since the object lives on the stack and `count` starts at 1
    // for the test itself.
    ULONG Release() override { return --count; }
    HRESULT QueryInterface(REFIID iid, void** ppv) override
    {
        // IUnknown must be answered here and not by `inner`, so that the aggregate has a single
        // identity.
        if (IsEqualIID(iid, IID_IUnknown)) {
            *ppv = static_cast<IUnknown*>(this);
            AddRef();
            return S_OK;
        }
        return inner != nullptr ? inner->QueryInterface(iid, ppv) : E_NOINTERFACE;
    }
    std::atomic<ULONG> count{1};
    // Holds the inner object's own IUnknown, whose count is separate from `count`. No destructor
    // releases it, so the test has to.
    IUnknown* inner = nullptr;
};

TEST_F(ClassObject, FactoryCreatesPlainAndAggregatedObjects)
{
    IClassFactory* factory = nullptr;
    ASSERT_EQ(getClassObject(CLSID_Dorvex, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);

    IDorvex* plain = nullptr;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IDorvex, reinterpret_cast<void**>(&plain)), S_OK);
    IIviDriverIdentity* identity = nullptr;
    ASSERT_EQ(plain->QueryInterface(IID_IIviDriverIdentity, reinterpret_cast<void**>(&identity)), S_OK);
    BSTR vendor = nullptr;
    ASSERT_EQ(identity->get_Vendor(&vendor), S_OK);
    EXPECT_EQ(NarrowFromBstr(vendor), "Brevalon");
    SysFreeString(vendor);
    identity->Release();

    Outer outer;
    void* refused = reinterpret_cast<void*>(1);
    // An aggregated object may be requested only as IUnknown, because the outer object needs the
    // inner one's own IUnknown to control its lifetime.
    EXPECT_EQ(factory->CreateInstance(&outer, IID_IDorvex, &refused), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(refused, nullptr);
    ASSERT_EQ(factory->CreateInstance(&outer, IID_IUnknown, reinterpret_cast<void**>(&outer.inner)), S_OK);
    IDorvex* aggregated = nullptr;
    ASSERT_EQ(outer.QueryInterface(IID_IDorvex, reinterpret_cast<void**>(&aggregated)), S_OK);
    EXPECT_EQ(outer.count.load(), 2u); // the inner object's interfaces count on the outer object
    // This takes the outer count from 2 back to 1 and leaves the inner object alive.
    aggregated->Release();
    factory->Release();

    // Each object holds the module until it goes.
    EXPECT_EQ(canUnloadNow(), S_FALSE);
    plain->Release();
    EXPECT_EQ(canUnloadNow(), S_FALSE);
    // Ends the inner object while `outer` is still in scope, as the inner one refers to it.
    outer.inner->Release();
    EXPECT_EQ(canUnloadNow(), S_OK);
}

TEST_F(ClassObject, ServerLocksHoldTheModule)
{
    IClassFactory* factory = nullptr;
    ASSERT_EQ(getClassObject(CLSID_Dorvex, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
    ASSERT_EQ(factory->LockServer(TRUE), S_OK);
    ASSERT_EQ(factory->LockServer(TRUE), S_OK);
    // With no factory reference left, only the two locks can keep the module loaded.
    factory->Release();
    EXPECT_EQ(canUnloadNow(), S_FALSE);
    IClassFactory* again = nullptr;
    ASSERT_EQ(getClassObject(CLSID_Dorvex, IID_IClassFactory, reinterpret_cast<void**>(&again)), S_OK);
    // Locks belong to the module, so a newly fetched factory pointer can undo one: 2 becomes 1,
    // and the second round below brings it to 0.
    again->LockServer(FALSE);
    again->Release();
    EXPECT_EQ(canUnloadNow(), S_FALSE);
    ASSERT_EQ(getClassObject(CLSID_Dorvex, IID_IClassFactory, reinterpret_cast<void**>(&again)), S_OK);
    again->LockServer(FALSE);
    again->Release();
    EXPECT_EQ(canUnloadNow(), S_OK);
}

} // namespace
