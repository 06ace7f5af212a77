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
// CO_E_ERRORINDLL: the registered library is no in-process server.
HRESULT ComRtServerWithoutClassObjects(const CLSID& clsid, const std::string& path);
// CO_E_CLASSSTRING: the ProgID is not registered, or its CLSID value (`text`) names no class.
HRESULT ComRtProgIdNotRegistered(const std::string& progId);
HRESULT ComRtProgIdWithoutClass(const std::string& progId, const std::string& text);
