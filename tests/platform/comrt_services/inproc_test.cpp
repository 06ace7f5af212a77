#include "registry_fixture.h"
#include "test_server.h"
#include "thread_error.h"

#include <comrt/com.h>
#include <comrt/inproc.h>
#include <comrt/module.h>
#include <comrt/registry.h>

#include <dlfcn.h>
#include <filesystem>
#include <sys/stat.h>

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
    Register(ComRtModulePathOf(reinterpret_cast<const void*>(&CoCreateInstance)));
    EXPECT_EQ(CoCreateInstance(CLSID_TestServer, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&object)),
              CO_E_ERRORINDLL);
}

// Its code would run in the process: a library is loaded only when no other user could have put it there or could
// replace it. The SONAME link that a registration records serves when it and its folders are of root or this user.
TEST_F(InprocServers, OnlyALibraryNoOtherUserCouldReplaceIsLoaded)
{
    const std::string lib = dir_ + "/lib", shared = dir_ + "/shared";
    std::filesystem::create_directories(lib);
    std::filesystem::create_directories(shared);
    ::chmod(shared.c_str(), 0777);
    std::filesystem::copy_file(TEST_SERVER_PATH, lib + "/libserver.so.1.0");
    std::filesystem::create_symlink("libserver.so.1.0", lib + "/libserver.so.1");
    std::filesystem::copy_file(TEST_SERVER_PATH, shared + "/libserver.so");
    const std::string notLoaded = "The library '" + shared + "/libserver.so' that is registered for the class " +
                                  GuidToString(CLSID_TestServer) + " is not loaded: ";
    const struct {
        std::string registered;
        HRESULT expected;
        std::string says;
    } cases[] = {
        {shared + "/libserver.so", E_ACCESSDENIED,
         notLoaded + "the folder '" + shared +
             "' may be written by its group or by others (mode 0777), so another "
             "user could replace or change the file: make it and every folder above it belong to root or to "
             "this user and writable by its owner alone (chown, chmod go-w)."},
        {"libserver.so", E_ACCESSDENIED,
         "The library 'libserver.so' that is registered for the class " + GuidToString(CLSID_TestServer) +
             " is not loaded: 'libserver.so' is no absolute path, so which file it names would depend on the "
             "process that uses it (its current folder, its library search path)."},
        {lib + "/libserver.so.1", S_OK, "(none)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.registered);
        Register(c.registered);
        ITestServer* server = nullptr;
        EXPECT_EQ(CoCreateInstance(CLSID_TestServer, nullptr, CLSCTX_ALL, ITestServer::iid,
                                   reinterpret_cast<void**>(&server)),
                  c.expected);
        EXPECT_EQ(TakeThreadErrorText("(none)"), c.says);
        if (server) {
            EXPECT_EQ(AnswerOf(server), kTestServerAnswer);
            server->Release();
        }
    }
    CoFreeUnusedLibraries();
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
