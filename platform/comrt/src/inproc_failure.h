// The descriptions that class creation and ProgID lookup leave in the thread's COM error slot when the class
// registry cannot serve them: what is missing, where it was looked for, and what to do.
#pragma once

#include <comrt/guid.h>
#include <comrt/hresult.h>

#include <string>

// REGDB_E_CLASSNOTREG: no InprocServer32 entry for the class.
HRESULT ComRtClassNotRegistered(const CLSID& clsid);
// CO_E_DLLNOTFOUND: the registered library did not load; `reason` is the loader's own text.
HRESULT ComRtServerNotLoaded(const CLSID& clsid, const std::string& path, const std::string& reason);
// E_ACCESSDENIED: a library is not used since another user could have put it there or could replace it. `subject`
// says which library and what is not done with it; `refusal` which file, link or folder and why (ComRtOpenTrustedFile).
HRESULT ComRtLibraryUntrusted(const std::string& subject, const std::string& refusal);
// CO_E_DLLNOTFOUND: a library that cannot be found or opened (`reason`), which is therefore not used.
HRESULT ComRtLibraryNotFound(const std::string& subject, const std::string& reason);
// E_ACCESSDENIED for the library registered for a class.
HRESULT ComRtServerUntrusted(const CLSID& clsid, const std::string& path, const std::string& refusal);
// CO_E_ERRORINDLL: the registered library is no in-process server.
HRESULT ComRtServerWithoutClassObjects(const CLSID& clsid, const std::string& path);
// CO_E_CLASSSTRING: the ProgID is not registered, or its CLSID value (`text`) names no class.
HRESULT ComRtProgIdNotRegistered(const std::string& progId);
HRESULT ComRtProgIdWithoutClass(const std::string& progId, const std::string& text);
