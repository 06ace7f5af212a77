#include "registry_fixture.h"
#include "test_server.h"

#include <comrt/com.h>
#include <comrt/inproc.h>
#include <comrt/registry.h>

#include <dlfcn.h>

namespace {

class InprocServers : public TempRegistry {
protected:
    void SetUp() override
    {
        TempRegistry::SetUp();
        Register(TEST_SERVER_PATH);
    }
    static void Register(const std::string& path)
    {
        std::string clsid = GuidToString(CLSID_TestServer);
        ASSERT_EQ(ComRtRegSetString(HKEY_CLASSES_ROOT, "CLSID\\" + clsid + "\\InprocServer32", "", path),
                  ERROR_SUCCESS);
        ASSERT_EQ(ComRtRegSetString(HKEY_CLASSES_ROOT, "CLSID\\" + clsid + "\\ProgID", "", kTestServerProgId),
                  ERROR_SUCCESS);
        ASSERT_EQ(ComRtRegSetString(HKEY_CLASSES_ROOT, std::string(kTestServerProgId) + "\\CLSID", "", clsid),
                  ERROR_SUCCESS);
    }
    static bool ServerLoaded()
    {
        void* h = ::dlopen(TEST_SERVER_PATH, RTLD_NOW | RTLD_NOLOAD);
        if (h)
            ::dlclose(h);
        return h != nullptr;
    }
    // Live objects and locks of the loaded server, read through its export.
    static long ServerLocks()
    {
        void* h = ::dlopen(TEST_SERVER_PATH, RTLD_NOW | RTLD_NOLOAD);
        if (!h)
            return -1;
        auto count = reinterpret_cast<long (*)()>(::dlsym(h, "TestServerLockCount"));
        long n = count ? count() : -1;
        ::dlclose(h);
        return n;
    }
    static LONG AnswerOf(ITestServer* server)
    {
        LONG value = 0;
        EXPECT_EQ(server->Answer(&value), S_OK);
        return value;
    }
};

TEST_F(InprocServers, CreatesTheRegisteredServerByClsidAndByProgId)
{
    ITestServer* server = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_TestServer, nullptr, CLSCTX_INPROC_SERVER, ITestServer::iid,
                               reinterpret_cast<void**>(&server)),
              S_OK);
    EXPECT_EQ(AnswerOf(server), kTestServerAnswer);

    std::u16string progId = WidenLatin1(kTestServerProgId);
    CLSID clsid = GUID_NULL;
    ASSERT_EQ(CLSIDFromProgID(progId.c_str(), &clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_TestServer);
    ITestServer* second = nullptr;
    ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, ITestServer::iid, reinterpret_cast<void**>(&second)), S_OK);
    EXPECT_NE(second, server);
    EXPECT_EQ(ServerLocks(), 2);

    LPOLESTR text = nullptr;
    ASSERT_EQ(ProgIDFromCLSID(CLSID_TestServer, &text), S_OK);
    EXPECT_EQ(NarrowFromOleStr(text), kTestServerProgId);
    CoTaskMemFree(text);
    second->Release();
    server->Release();
}

TEST_F(InprocServers, LookupFailuresHaveTheirOwnCodes)
{
    const CLSID unknown = MakeGuid("{00000000-1111-2222-3333-444444444444}");
    IUnknown* object = nullptr;
    EXPECT_EQ(CoCreateInstance(unknown, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&object)),
              REGDB_E_CLASSNOTREG);
    EXPECT_EQ(object, nullptr);
    LPOLESTR text = nullptr;
    EXPECT_EQ(ProgIDFromCLSID(unknown, &text), REGDB_E_CLASSNOTREG);
    CLSID clsid;
    for (const char* progId : {"No.Such.Class", "", "CLSID\\{6F1D2C8A-3B7E-4E52-9A61-0C4D8E2F7A11}"}) {
        std::u16string wide = WidenLatin1(progId);
        EXPECT_EQ(CLSIDFromProgID(wide.c_str(), &clsid), CO_E_CLASSSTRING) << progId;
    }
    ASSERT_EQ(ComRtRegSetString(HKEY_CLASSES_ROOT, "Bad.ProgId\\CLSID", "", "not a guid"), ERROR_SUCCESS);
    EXPECT_EQ(CLSIDFromProgID(u"Bad.ProgId", &clsid), CO_E_CLASSSTRING);

    // A path that does not load, and a library that is no COM server.
    Register("/nonexistent/libnothing.so");
    EXPECT_EQ(CoCreateInstance(CLSID_TestServer, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&object)),
              CO_E_DLLNOTFOUND);
    Register("libm.so.6");
    EXPECT_EQ(CoCreateInstance(CLSID_TestServer, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&object)),
              CO_E_ERRORINDLL);
}

TEST_F(InprocServers, UnusedLibrariesAreUnloadedOnlyWhenTheyAgree)
{
    ITestServer* server = nullptr;
    ASSERT_EQ(
        CoCreateInstance(CLSID_TestServer, nullptr, CLSCTX_ALL, ITestServer::iid, reinterpret_cast<void**>(&server)),
        S_OK);
    CoFreeUnusedLibraries();
    ASSERT_TRUE(ServerLoaded()); // an object is alive: the server answers S_FALSE
    EXPECT_EQ(AnswerOf(server), kTestServerAnswer);
    server->Release();

    CoFreeUnusedLibraries();
    EXPECT_FALSE(ServerLoaded());

    // Loaded again on the next creation.
    ASSERT_EQ(
        CoCreateInstance(CLSID_TestServer, nullptr, CLSCTX_ALL, ITestServer::iid, reinterpret_cast<void**>(&server)),
        S_OK);
    EXPECT_EQ(AnswerOf(server), kTestServerAnswer);
    server->Release();
    CoFreeUnusedLibraries();
}

} // namespace
