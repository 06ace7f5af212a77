// The coclass as a COM object: one identity behind 26 interfaces with the two aliases, aggregation, the creation
// refusals, error-information support and class information, and what a new object answers before Initialize.

#include "com/driver/Dorvex.h"
#include "fakes/dorvex/ProbeDorvex.h"
#include "fakes/driver/DorvexRegistration.h"
#include "fakes/driver/ErrorInfoProbe.h"

#include <comlib/comlib.h>

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace {

// Turns each entry of the coclass's own interface list into the address of its IID and drops the
// other arguments, so an interface added to that list is covered by the loops below.
#define DORVEX_IID_OF(itf, ...) &IID_##itf,
const IID* const kInterfaces[] = {DORVEX_COCLASS_INTERFACES(DORVEX_IID_OF)};
#undef DORVEX_IID_OF

// Stands for an interface that the coclass does not implement.
constexpr IID kUnknownIid = MakeGuid("{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}");

class Coclass : public ::testing::Test {
protected:
    static void SetUpTestSuite() { UseTemporaryRegistryWithDorvexProgId(); }

    void SetUp() override
    {
        // Read before the object exists, so that the object's own lock shows up as a difference of
        // one.
        locksBefore = _pAtlModule->GetLockCount();
        ASSERT_EQ(Dorvex::CreateInstance(&object), S_OK);
    }

    // Uses EXPECT because a function that returns a value cannot use ASSERT. On failure the result
    // is null, and a caller that goes on to use it would dereference null.
    template <class I>
    CComPtr<I> As()
    {
        CComPtr<I> p;
        EXPECT_EQ(object->QueryInterface(uuidof<I>(), reinterpret_cast<void**>(&p)), S_OK);
        return p;
    }

    CComPtr<IUnknown> object;
    LONG locksBefore = 0;
};

// Returns a pointer for comparison only. The reference is given back at once, so the caller must
// keep the object alive through another one.
IUnknown* IdentityOf(IUnknown* p)
{
    IUnknown* identity = nullptr;
    EXPECT_EQ(p->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
    identity->Release();
    return identity;
}

TEST_F(Coclass, EveryInterfaceLeadsBackToOneIdentity)
{
    IUnknown* const identity = IdentityOf(object);
    // IUnknown is answered with the ISupportErrorInfo table, so both pointers have the same
    // address.
    EXPECT_EQ(identity, As<ISupportErrorInfo>().p);
    for (const IID* iid : kInterfaces) {
        CComPtr<IUnknown> p;
        ASSERT_EQ(object->QueryInterface(*iid, reinterpret_cast<void**>(&p)), S_OK);
        EXPECT_EQ(IdentityOf(p), identity);
    }
    EXPECT_EQ(IdentityOf(As<IProvideClassInfo>()), identity);
    EXPECT_EQ(IdentityOf(As<IProvideClassInfo2>()), identity);
}

// Asking for a base interface must give the very pointer of the derived one, which shows that no
// separate table serves the base.
TEST_F(Coclass, BaseInterfacesAnswerWithTheTablesThatDeriveThem)
{
    EXPECT_EQ(static_cast<IUnknown*>(As<IIviDriver>().p), static_cast<IUnknown*>(As<IDorvex>().p));
    EXPECT_EQ(static_cast<IUnknown*>(As<IIviComponentIdentity>().p),
              static_cast<IUnknown*>(As<IIviDriverIdentity>().p));
}

TEST_F(Coclass, UnknownInterfacesAreRefused)
{
    // A non-null start value proves that a refusal clears the output pointer.
    void* p = reinterpret_cast<void*>(1);
    EXPECT_EQ(object->QueryInterface(kUnknownIid, &p), E_NOINTERFACE);
    EXPECT_EQ(p, nullptr);
    // There is no late binding: the object offers no IDispatch.
    EXPECT_EQ(object->QueryInterface(IID_IDispatch, &p), E_NOINTERFACE);
    EXPECT_EQ(object->QueryInterface(IID_IDorvex, nullptr), E_POINTER);
}

TEST_F(Coclass, ErrorInformationIsSupportedByTheTwentyEightInterfacesOnly)
{
    const CComPtr<ISupportErrorInfo> support = As<ISupportErrorInfo>();
    for (const IID* iid : kInterfaces)
        EXPECT_EQ(support->InterfaceSupportsErrorInfo(*iid), S_OK);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IProvideClassInfo), S_OK);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IProvideClassInfo2), S_OK);
    // S_FALSE is itself a success code, so callers have to compare with S_OK; SUCCEEDED would
    // accept a refusal.
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IUnknown), S_FALSE);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_ISupportErrorInfo), S_FALSE);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(kUnknownIid), S_FALSE);
}

TEST_F(Coclass, ClassInformationHasNoOutgoingInterface)
{
    const CComPtr<IProvideClassInfo2> info = As<IProvideClassInfo2>();
    EXPECT_EQ(info->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, nullptr), E_POINTER);
    // Starts as a real IID so that the GUID_NULL below proves the output is cleared on failure
    // too; it is set again before the second call for the same reason.
    GUID guid = IID_IDorvex;
    EXPECT_EQ(info->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &guid), E_FAIL);
    EXPECT_EQ(guid, GUID_NULL);
    guid = IID_IDorvex;
    EXPECT_EQ(info->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID + 1, &guid), E_INVALIDARG);
    EXPECT_EQ(guid, GUID_NULL);

    // The type library is not registered in the test's registry: a failure and no type information.
    EXPECT_EQ(info->GetClassInfo(nullptr), E_POINTER);
    // An invalid address that is never dereferenced; it shows that the failing call stores null.
    ITypeInfo* typeInfo = reinterpret_cast<ITypeInfo*>(uintptr_t{1});
    EXPECT_TRUE(FAILED(info->GetClassInfo(&typeInfo)));
    EXPECT_EQ(typeInfo, nullptr);
}

TEST_F(Coclass, NewObjectServesItsIdentityButNotTheInstrument)
{
    const CComPtr<IIviDriverIdentity> identity = As<IIviDriverIdentity>();
    CComBSTR text;
    EXPECT_EQ(identity->get_Identifier(&text), S_OK);
    EXPECT_EQ(NarrowFromBstr(text), "Dorvex");
    LONG version = 0;
    EXPECT_EQ(identity->get_SpecificationMajorVersion(&version), S_OK);
    EXPECT_EQ(version, 4);
    EXPECT_EQ(identity->get_SpecificationMinorVersion(&version), S_OK);
    EXPECT_EQ(version, 1);
    // Frees the identifier first, since the next getter receives the address of the same BSTR and
    // could overwrite it without freeing it.
    text.Empty();
    // The identifier and specification versions need no instrument, but the model does, so it
    // fails with the code for a missing connection.
    EXPECT_EQ(static_cast<uint32_t>(identity->get_InstrumentModel(&text)), 0x8004701Du);
    // Taken straight after the failing call, because a later call on the thread could replace the
    // error information.
    const ErrorInfoProbe info = ErrorInfoProbe::Take();
    EXPECT_EQ(info.description, "Dorvex: A connection to the instrument has not been established.");
    EXPECT_EQ(info.iid, IID_IIviDriverIdentity);
}

TEST_F(Coclass, CloseThroughAnyRootInterfaceIsTheIviDriverMember)
{
    const CComPtr<IIviDriver> driver = As<IIviDriver>();
    const CComPtr<IIviDmm> dmm = As<IIviDmm>();
    const CComPtr<IDorvex> dorvex = As<IDorvex>();
    // The three pointers are separate entry points to Close, and each must name IIviDriver as the
    // source of the error, not the interface it was reached through. The smart pointers above keep
    // the raw ones valid.
    for (IIviDriver* root : {driver.p, static_cast<IIviDriver*>(dmm.p), static_cast<IIviDriver*>(dorvex.p)}) {
        EXPECT_EQ(static_cast<uint32_t>(root->Close()), 0x8004701Du);
        EXPECT_EQ(ErrorInfoProbe::Take().iid, IID_IIviDriver);
    }
}

TEST_F(Coclass, SubInterfaceGettersAnswerBeforeInitialize)
{
    const CComPtr<IDorvex> dorvex = As<IDorvex>();
    CComPtr<IDorvexSystem> system;
    EXPECT_EQ(dorvex->get_System(&system), S_OK);
    EXPECT_EQ(IdentityOf(system), IdentityOf(object));
    CComPtr<IIviDriverUtility> utility;
    EXPECT_EQ(dorvex->get_Utility(&utility), S_OK);
    EXPECT_EQ(IdentityOf(utility), IdentityOf(object));
    // A null output pointer is reported with the method and parameter names filled into the
    // message's two placeholders.
    EXPECT_EQ(static_cast<uint32_t>(dorvex->get_System(nullptr)), 0x80047058u);
    EXPECT_EQ(ErrorInfoProbe::Take().description,
              "Dorvex: Null pointer passed for method 'get_System', parameter 'val'.");
}

TEST_F(Coclass, ModuleHoldsOneLockPerObject)
{
    EXPECT_EQ(_pAtlModule->GetLockCount(), locksBefore + 1);
    // The fixture holds the sole reference here, so releasing it destroys the object and must
    // return its lock.
    object.Release();
    EXPECT_EQ(_pAtlModule->GetLockCount(), locksBefore);
}

// An outer object that aggregates the driver: its own identity and count, every other interface from the inner.
class COuter : public IUnknown {
public:
    HRESULT Create()
    {
        CComPtr<IClassFactory> factory;
        HRESULT hr = Dorvex::GetClassObject(IID_IClassFactory, reinterpret_cast<void**>(&factory));
        // Passing this makes the new object an aggregate. COM requires IID_IUnknown in that case,
        // since the outer object needs the inner's own IUnknown to control its lifetime.
        if (SUCCEEDED(hr))
            hr = factory->CreateInstance(this, IID_IUnknown, reinterpret_cast<void**>(&inner));
        return hr;
    }
    // Gives up the one reference obtained in Create, which ends the inner object; after a failed
    // Create there is none to release.
    ~COuter()
    {
        if (inner != nullptr)
            inner->Release();
    }
    // The count starts at 1 for the test itself, so balanced use never brings it to zero.
    ULONG AddRef() override { return ++count; }
    ULONG Release() override { return --count; } // lives on the test's stack
    // Valid for interfaces other than IUnknown only after a successful Create, because inner is
    // dereferenced unchecked. The forwarded call needs no AddRef here: the inner's interfaces
    // count on this object themselves.
    HRESULT QueryInterface(REFIID iid, void** ppv) override
    {
        if (IsEqualIID(iid, IID_IUnknown)) {
            *ppv = static_cast<IUnknown*>(this);
            AddRef();
            return S_OK;
        }
        return inner->QueryInterface(iid, ppv);
    }

    std::atomic<ULONG> count{1};
    IUnknown* inner = nullptr; // the inner object's own, non-delegating IUnknown
};

TEST(Aggregation, InnerInterfacesDelegateToTheOuterObject)
{
    // The inner block ends before the final check, so that the outer object's destructor has
    // released the inner one by then.
    const LONG locksBefore = _pAtlModule->GetLockCount();
    {
        COuter outer;
        ASSERT_EQ(outer.Create(), S_OK);
        EXPECT_EQ(_pAtlModule->GetLockCount(), locksBefore + 1);

        // The non-delegating IUnknown answers IUnknown with itself.
        IUnknown* self = nullptr;
        ASSERT_EQ(outer.inner->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&self)), S_OK);
        EXPECT_EQ(self, outer.inner);
        self->Release();

        IDorvex* dorvex = nullptr;
        ASSERT_EQ(outer.QueryInterface(IID_IDorvex, reinterpret_cast<void**>(&dorvex)), S_OK);
        // One for the test and one for dorvex.
        EXPECT_EQ(outer.count.load(), 2u); // counted by the outer object
        IUnknown* identity = nullptr;
        ASSERT_EQ(dorvex->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
        EXPECT_EQ(identity, static_cast<IUnknown*>(&outer));
        // The identity query raised the outer count to 3; this brings it back to 2 before the next
        // step.
        identity->Release();

        IDorvexTemperature* temperature = nullptr;
        ASSERT_EQ(dorvex->get_Temperature(&temperature), S_OK);
        // Sub-interface getters delegate as well: the test, dorvex and temperature make three.
        EXPECT_EQ(outer.count.load(), 3u);
        temperature->Release();
        dorvex->Release();
        EXPECT_EQ(outer.count.load(), 1u);
    }
    EXPECT_EQ(_pAtlModule->GetLockCount(), locksBefore);
}

TEST(Creation, RefusalsLeaveTheModuleLockCountAlone)
{
    // Read before the factory is obtained and compared while it is still held, so the checks also
    // show that holding the factory adds no lock.
    const LONG locksBefore = _pAtlModule->GetLockCount();
    CComPtr<IClassFactory> factory;
    ASSERT_EQ(Dorvex::GetClassObject(IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);

    // Never given an inner object, which is enough because the aggregation request is refused.
    COuter outer;
    void* p = reinterpret_cast<void*>(1);
    // Aggregation with an IID other than IUnknown must fail, as it would hand out a delegating
    // interface before the outer object holds the inner's own IUnknown.
    EXPECT_EQ(factory->CreateInstance(&outer, IID_IDorvex, &p), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(p, nullptr);
    // Here the object can be built but lacks the requested interface, so it has to be destroyed
    // again for the lock count to match.
    EXPECT_EQ(factory->CreateInstance(nullptr, kUnknownIid, &p), E_NOINTERFACE);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(_pAtlModule->GetLockCount(), locksBefore);

    // No reporter, no object.
    CProbeDorvex::failReporterAllocation = true;
    CComObject<CProbeDorvex>* object = nullptr;
    EXPECT_EQ(CComObject<CProbeDorvex>::CreateInstance(&object), E_OUTOFMEMORY);
    // The flag is static and would make later creations fail, so it is reset before the remaining
    // checks. The EXPECT above lets the test reach this line even when it fails.
    CProbeDorvex::failReporterAllocation = false;
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(_pAtlModule->GetLockCount(), locksBefore);
}

} // namespace
