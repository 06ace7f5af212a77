/*
 * Checks the comrt runtime's COM entry points through their return codes and reference counts:
 * apartment initialisation, class registration, task memory and the HRESULT macros. A Factory on
 * the test's stack is registered under a test CLSID, and creation by that CLSID is expected to
 * reach its CreateInstance and hand out its embedded product. Neither object deletes itself, so
 * the counts stay readable after each call and show which references the runtime took or gave
 * back. A registration has to be revoked before its Factory leaves scope, because the runtime
 * holds a pointer to it until then.
 */
#include "counted_unknown.h"

#include <comrt/com.h>

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

namespace {

TEST(Apartment, CoInitializeExCodes)
{
    // A fresh thread starts with no initialisation state and leaves none behind for the other
    // tests.
    std::thread([] {
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_FALSE);
        // A refused call is not counted. Two successes came before it, so exactly two
        // CoUninitialize calls bring the thread back to the uninitialised state.
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), RPC_E_CHANGED_MODE);
        CoUninitialize();
        EXPECT_EQ(CoInitialize(nullptr), RPC_E_CHANGED_MODE) << "one success still outstanding";
        CoUninitialize();
        EXPECT_EQ(CoInitialize(nullptr), S_OK) << "fully uninitialised: any model again";
        // The extra flag does not change the threading model, so this is a nested success that
        // needs its own CoUninitialize.
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE), S_FALSE);
        CoUninitialize();
        CoUninitialize();
        CoUninitialize(); // one too many is harmless
    }).join();
    std::thread([] {
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK) << "state is per thread";
        CoUninitialize();
    }).join();
}

constexpr CLSID kClsid = MakeGuid("{0D7E0A41-2F64-4E27-9C0B-5A1F3E1B7C01}");
constexpr CLSID kUnknownClsid = MakeGuid("{0D7E0A41-2F64-4E27-9C0B-5A1F3E1B7C02}");

// A class factory whose products are CountedUnknown objects it owns.
struct Factory : IClassFactory {
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        *ppv = nullptr;
        if (riid != IID_IUnknown && riid != IID_IClassFactory)
            return E_NOINTERFACE;
        *ppv = this;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++refs; }
    // Only counts down: the object lives on the stack, so reaching zero must not free it.
    ULONG Release() override { return --refs; }
    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override
    {
        // The outer object is recorded for the test to inspect and otherwise ignored. The
        // reference that product adds here belongs to the caller.
        lastOuter = outer;
        return product.QueryInterface(riid, ppv);
    }
    HRESULT LockServer(BOOL) override { return S_OK; }
    // The initial one stands for the stack owner, so a single registration reads as 2.
    ULONG refs = 1;
    IUnknown* lastOuter = nullptr;
    CountedUnknown product;
};

TEST(ClassObjects, RegisteredFactoryCreatesUntilRevoked)
{
    Factory factory;
    DWORD cookie = 0;
    ASSERT_EQ(CoRegisterClassObject(kClsid, &factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie), S_OK);
    EXPECT_NE(cookie, 0u);
    EXPECT_EQ(factory.refs, 2u);

    IUnknown* obj = nullptr;
    ASSERT_EQ(CoCreateInstance(kClsid, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&obj)), S_OK);
    EXPECT_EQ(obj, &factory.product);
    obj->Release();
    EXPECT_EQ(factory.refs, 2u) << "the factory reference taken for the creation was returned";

    CountedUnknown outer;
    // The factory's product would have answered E_NOINTERFACE, so this code shows the runtime
    // itself refusing an outer object combined with an interface other than IUnknown.
    EXPECT_EQ(CoCreateInstance(kClsid, &outer, CLSCTX_ALL, IID_IClassFactory, reinterpret_cast<void**>(&obj)),
              CLASS_E_NOAGGREGATION);
    // obj still held the released product pointer before the call, so null proves that failure
    // clears the output.
    EXPECT_EQ(obj, nullptr);
    ASSERT_EQ(CoCreateInstance(kClsid, &outer, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&obj)), S_OK);
    EXPECT_EQ(factory.lastOuter, &outer);
    obj->Release();

    IClassFactory* cf = nullptr;
    EXPECT_EQ(CoGetClassObject(kClsid, CLSCTX_LOCAL_SERVER, nullptr, IID_IClassFactory, reinterpret_cast<void**>(&cf)),
              REGDB_E_CLASSNOTREG)
        << "context must match";

    // Revoking returns the runtime's reference, 2 to 1; repeating it with the same cookie is an
    // error and not a second release.
    ASSERT_EQ(CoRevokeClassObject(cookie), S_OK);
    EXPECT_EQ(factory.refs, 1u);
    EXPECT_EQ(CoRevokeClassObject(cookie), CO_E_OBJNOTREG);
    EXPECT_EQ(CoCreateInstance(kClsid, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&obj)),
              REGDB_E_CLASSNOTREG);

    DWORD second = 0;
    ASSERT_EQ(CoRegisterClassObject(kClsid, &factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &second), S_OK);
    EXPECT_NE(second, cookie) << "cookies are never reused";
    CoRevokeClassObject(second);
}

TEST(ClassObjects, UnknownClassAndBadArguments)
{
    // The junk start value makes it visible that a failed creation writes null.
    void* p = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(CoCreateInstance(kUnknownClsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &p), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(CoCreateInstance(kUnknownClsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, nullptr), E_INVALIDARG);
    DWORD cookie = 0;
    EXPECT_EQ(CoRegisterClassObject(kClsid, nullptr, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie), E_INVALIDARG);
}

TEST(TaskMemory, AllocReallocFree)
{
    char* p = static_cast<char*>(CoTaskMemAlloc(4));
    ASSERT_NE(p, nullptr);
    // Four bytes include the terminator, which the string comparison after the move to a larger
    // block relies on.
    std::memcpy(p, "abc", 4);
    p = static_cast<char*>(CoTaskMemRealloc(p, 64));
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p, "abc");
    CoTaskMemFree(p);
    CoTaskMemFree(nullptr);
    // A zero-byte request still yields a real block, so null can keep meaning failure.
    void* zero = CoTaskMemAlloc(0);
    EXPECT_NE(zero, nullptr);
    CoTaskMemFree(zero);
}

TEST(Hresult, MacrosAndWin32Codes)
{
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED), E_ACCESSDENIED);
    // Severity bit, facility 7 and code 8 combine to 0x80070008.
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_NOT_ENOUGH_MEMORY), COMRT_HR(0x80070008));
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_INVALID_PARAMETER), E_INVALIDARG);
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_SUCCESS), S_OK);
    EXPECT_EQ(HRESULT_FROM_WIN32(E_FAIL), E_FAIL) << "an HRESULT passes through";
    EXPECT_EQ(MAKE_HRESULT(SEVERITY_ERROR, FACILITY_ITF, 0x154), REGDB_E_CLASSNOTREG);
    // DISP_E_OVERFLOW is 0x8002000A: the low word gives 0xA and the facility bits give 2.
    EXPECT_EQ(HRESULT_CODE(DISP_E_OVERFLOW), 0xA);
    EXPECT_EQ(HRESULT_FACILITY(DISP_E_OVERFLOW), FACILITY_DISPATCH);
    EXPECT_EQ(HRESULT_SEVERITY(S_FALSE), SEVERITY_SUCCESS);
    EXPECT_TRUE(SUCCEEDED(S_FALSE));
    EXPECT_TRUE(FAILED(E_UNEXPECTED));
}

} // namespace
