// A minimal in-process COM server: one class behind DllGetClassObject, a type library table and a version record.
#include "test_server.h"

#include <comrt/inproc.h>
#include <comrt/module.h>

#include <atomic>
#include <new>
#include <string>

namespace {

// One counter holds two things: the constructor and destructor of Server move it, and so does
// LockServer. DllCanUnloadNow therefore needs a single comparison with zero to know that neither
// objects nor locks remain.
std::atomic<long> g_locks{0};

// Lives on the heap only: the destructor is private, so Release is the one way to end an object.
class Server final : public ITestServer {
public:
    Server() { ++g_locks; }
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == ITestServer::iid) {
            *ppv = static_cast<ITestServer*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override
    {
        // The new count is kept in a local because refs_ is gone once the object has deleted
        // itself.
        ULONG left = --refs_;
        if (left == 0)
            delete this;
        return left;
    }
    HRESULT Answer(LONG* value) override
    {
        if (!value)
            return E_POINTER;
        *value = kTestServerAnswer;
        return S_OK;
    }

private:
    virtual ~Server() { --g_locks; }
    // Starts at zero, so whoever creates a Server must call AddRef before anything that may call
    // Release.
    std::atomic<ULONG> refs_{0};
};

class Factory final : public IClassFactory {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IClassFactory) {
            *ppv = static_cast<IClassFactory*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    // The factory is a static object that is never deleted, so both counts are constants and
    // references to it do not keep the module loaded; LockServer does that.
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        auto* server = new (std::nothrow) Server;
        if (!server)
            return E_OUTOFMEMORY;
        // This reference keeps the object alive across QueryInterface. For a known interface the
        // count runs 1, 2, 1 and the caller owns the one left; for an unknown one it runs 1, 0 and
        // Release deletes the object.
        server->AddRef();
        HRESULT hr = server->QueryInterface(riid, ppv);
        server->Release();
        return hr;
    }
    HRESULT LockServer(BOOL lock) override
    {
        // Nothing stops the sum at zero, so each unlock has to follow a lock of its own.
        g_locks += lock ? 1 : -1;
        return S_OK;
    }
};

Factory g_factory;

// The retval flag makes the out pointer of Answer(LONG*) the value of the property; VT_I4 matches
// the 32-bit LONG.
constexpr TypeLibParamDesc kAnswerParams[] = {{"Value", VT_I4, PARAMFLAG_FOUT | PARAMFLAG_FRETVAL}};
constexpr TypeLibMemberDesc kServerFunctions[] = {{.name = "Answer",
                                                   .memid = 0x60020000,
                                                   .invkind = INVOKE_PROPERTYGET,
                                                   .params = kAnswerParams,
                                                   .docString = "The answer.",
                                                   .helpContext = 7}};
constexpr TypeLibImplDesc kCoclassInterfaces[] = {{ITestServer::iid, IMPLTYPEFLAG_FDEFAULT}};
constexpr TypeLibTypeDesc kTypes[] = {
    {.kind = TKIND_INTERFACE, .guid = ITestServer::iid, .name = "ITestServer", .functions = kServerFunctions},
    {.kind = TKIND_COCLASS,
     .guid = CLSID_TestServer,
     .name = "TestServer",
     .docString = "Test server class",
     .flags = TYPEFLAG_FCANCREATE,
     .implemented = kCoclassInterfaces}};
// The type library tests depend on version 1.1 and on this description: they ask for 1.0, 1.2 and
// 2.0 and read the text back from the registry.
constexpr TypeLibDesc kLibrary = {.libid = LIBID_TestServer,
                                  .name = "TestServerLib",
                                  .majorVersion = 1,
                                  .minorVersion = 1,
                                  .docString = "Test Server 1.1 Type Library",
                                  .helpFile = "TestServer.chm",
                                  .helpContext = 1,
                                  .types = kTypes};

} // namespace

COMRT_EXPORT_TYPE_LIBRARY(kLibrary)

COMRT_DECLARE_VERSION_INFO({.CompanyName = "Brevalon Test",
                            .FileDescription = "COM runtime test server",
                            .FileVersion = "1.2.3.4",
                            .ProductName = "comrt tests",
                            .ProductVersion = "5.6"});

extern "C" HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (rclsid != CLSID_TestServer)
        return CLASS_E_CLASSNOTAVAILABLE;
    return g_factory.QueryInterface(riid, ppv);
}

extern "C" HRESULT DllCanUnloadNow()
{
    return g_locks == 0 ? S_OK : S_FALSE;
}

extern "C" const char* TestServerOwnPath()
{
    // Static, so the returned pointer stays valid after the call and later calls give the same
    // one.
    static const std::string path = COMRT_THIS_MODULE_PATH();
    return path.c_str();
}

extern "C" long TestServerLockCount()
{
    return g_locks;
}
