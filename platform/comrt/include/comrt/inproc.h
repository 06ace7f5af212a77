// In-process servers: CoCreateInstance's fallback to the class registry, the exports a server library provides,
// ProgID <-> CLSID lookups and unloading of unused server libraries.
//
// After the class objects registered at run time, CoGetClassObject/CoCreateInstance look up
// HKEY_CLASSES_ROOT\CLSID\{clsid}\InprocServer32 (default value: path of a shared library), load the library once
// (dlopen) and ask its exported DllGetClassObject for the class object. No entry: REGDB_E_CLASSNOTREG; a library that
// does not load: CO_E_DLLNOTFOUND; one without DllGetClassObject: CO_E_ERRORINDLL. A library that another user could
// have put there or could replace, or that would load such a library (comrt/trusted_library.h), is not loaded:
// E_ACCESSDENIED, with a description that names the file or folder and why.
// The runtime's own classes (the component categories manager, the global interface table) are found first.
#pragma once

#include <comrt/guid.h>
#include <comrt/unknown.h>

// The exports of an in-process server library (C linkage and default visibility, so dlsym finds them by these
// names even in a library built with hidden visibility).
extern "C" {
__attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv);
__attribute__((visibility("default"))) HRESULT DllCanUnloadNow(); // S_OK when no object and no lock remains
// Self-registration: write or remove the library's registry entries. DllInstall takes a command line (may be null).
__attribute__((visibility("default"))) HRESULT DllRegisterServer();
__attribute__((visibility("default"))) HRESULT DllUnregisterServer();
__attribute__((visibility("default"))) HRESULT DllInstall(BOOL bInstall, LPCWSTR pszCmdLine);
}
typedef HRESULT (*LPFNGETCLASSOBJECT)(REFCLSID, REFIID, LPVOID*);
typedef HRESULT (*LPFNCANUNLOADNOW)();
typedef HRESULT (*LPFNREGISTERSERVER)();
typedef HRESULT (*LPFNINSTALL)(BOOL, LPCWSTR);

// Asks every server library loaded through the registry whether it can be unloaded, and unloads those that answer
// S_OK.
void CoFreeUnusedLibraries();
void CoFreeUnusedLibrariesEx(DWORD dwUnloadDelay, DWORD dwReserved);

// HKCR\CLSID\{clsid}\ProgID (default value), as a CoTaskMem string. REGDB_E_CLASSNOTREG when there is none.
HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* lplpszProgID);
// HKCR\<progid>\CLSID (default value). CO_E_CLASSSTRING when the ProgID is unknown or names no valid CLSID.
HRESULT CLSIDFromProgID(LPCOLESTR lpszProgID, LPCLSID lpclsid);

// Whether the server library at `path` may be registered: S_OK when no other user could have put it there or could
// replace it, nor what it loads (comrt/trusted_library.h); else E_ACCESSDENIED, or CO_E_DLLNOTFOUND when it cannot be
// found or is no regular file, with a description on the thread that names the file and why.
HRESULT ComRtCheckServerLibrary(const std::string& path);

// The registry key text of a CLSID: "CLSID\{XXXXXXXX-...}".
std::string ComRtClsidKey(REFCLSID clsid);
