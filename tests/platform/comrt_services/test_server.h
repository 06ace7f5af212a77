// The in-process test server built next to these tests: its class, interface and type library identities.
#pragma once

#include <comrt/com.h>
#include <comrt/typeinfo.h>

struct ITestServer : IUnknown {
    static constexpr IID iid = MakeGuid("{6F1D2C8A-3B7E-4E52-9A61-0C4D8E2F7A10}");
    virtual HRESULT Answer(LONG* value) = 0;
};

inline constexpr CLSID CLSID_TestServer = MakeGuid("{6F1D2C8A-3B7E-4E52-9A61-0C4D8E2F7A11}");
inline constexpr GUID LIBID_TestServer = MakeGuid("{6F1D2C8A-3B7E-4E52-9A61-0C4D8E2F7A12}");
inline constexpr const char* kTestServerProgId = "ComRtTest.Server.1";
inline constexpr LONG kTestServerAnswer = 42;

// Exported by the server: the path it finds for itself, and its count of live objects and server locks.
extern "C" __attribute__((visibility("default"))) const char* TestServerOwnPath();
extern "C" __attribute__((visibility("default"))) long TestServerLockCount();
