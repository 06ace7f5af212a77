#pragma once
// Self-registration of the library: the AppID script, the coclass script and the type library, per machine or
// for the current user only, and their removal in the reverse order.

#include "com/module/DorvexModule.h"
#include "com/module/RegistryScript.h"

#include <comrt/com.h>

#include <string>

class CDorvexRegistrar {
public:
    // Registers the library found at `modulePath` (InprocServer32 and the type library's path).
    CDorvexRegistrar(const CDorvexModule& module, std::string modulePath);
    virtual ~CDorvexRegistrar() = default;

    // AppID script, coclass script, type library; stops at the first failure and returns it. What the earlier
    // steps wrote stays. A library that another user could have put there or could replace is not registered
    // (ComRtCheckServerLibrary): whoever creates the class would run it.
    HRESULT RegisterServer(bool perUser);
    // Coclass script, type library, AppID script; stops at the first failure and returns it.
    HRESULT UnregisterServer(bool perUser);
    // DllInstall: the command line "user" (in any case) makes this one call per user. A failed installation is
    // undone by the unregistration and returns the registration's failure.
    HRESULT Install(BOOL install, LPCWSTR commandLine);

protected:
    virtual HRESULT RegisterTypeLibrary(bool perUser);
    virtual HRESULT UnregisterTypeLibrary(bool perUser);

private:
    HRESULT WriteRegistration(bool perUser);
    RegistryReplacements AppIdReplacements() const;
    RegistryReplacements CoclassReplacements() const;

    const CDorvexModule& m_module;
    std::string m_modulePath;
};

// True when the command line equals "user" in full, compared without regard to case; false for null.
bool IsPerUserCommandLine(LPCWSTR commandLine) noexcept;
