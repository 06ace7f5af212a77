#pragma once
// The library's module object: the identities of its type library and AppID, the lock count that DllCanUnloadNow
// reads, the lock under which the class factory is made, and the object map with the one coclass. It is built
// when the library loads and torn down when it unloads.

#include "com/module/DorvexObjectMap.h"
#include "com/module/RegistryScript.h"

#include <comlib/critsec.h>
#include <comrt/com.h>

#include <string>

inline constexpr GUID APPID_Dorvex = MakeGuid("{B1303C26-BB27-4BE8-B8AB-6E83CA66FF16}");
inline constexpr UINT kDorvexAppIdScriptId = 101;
inline constexpr UINT kDorvexCoclassScriptId = 102;

class CDorvexModule {
public:
    // Records the LIBID and creates the module's lock; a lock that cannot be made leaves the module uninitialised.
    CDorvexModule() noexcept;
    // Releases the cached class factory.
    ~CDorvexModule();
    CDorvexModule(const CDorvexModule&) = delete;
    CDorvexModule& operator=(const CDorvexModule&) = delete;

    // False when the load could not create the module's lock: the library then serves no class object.
    bool IsInitialized() const noexcept { return m_initialized; }

    const GUID& LibId() const noexcept { return m_libid; }
    const GUID& AppId() const noexcept { return APPID_Dorvex; }

    // One per live driver object, one while a client holds the class factory, one per server lock.
    LONG Lock() noexcept;
    LONG Unlock() noexcept;
    LONG GetLockCount() const noexcept;

    // The replacement every registry script of the module gets: APPID, the AppID as a braced lower-case GUID.
    void AddCommonRGSReplacements(RegistryReplacements& replacements) const;

    // DllGetClassObject: the cached class factory of the coclass, made on the first request.
    HRESULT GetClassObject(REFCLSID rclsid, REFIID riid, void** ppv) noexcept;

private:
    GUID m_libid;
    CComCriticalSection m_lock;
    bool m_initialized = false;
    CDorvexObjectMap m_objectMap;
};

// The one module object of the library.
CDorvexModule& DorvexModule();

// The path a registration records for the library: its SONAME link (libdorvex.so.1), which an upgrade moves to the
// new release, so that COM loads the same file as the library's C clients.
std::string DorvexRegistrationPath();
