#pragma once
// Results by name for texts a user reads: the name a COM programmer looks up beside the number.

#include <comrt/hresult.h>

#include <string>

// The name of a result that creating or registering a class can meet (REGDB_E_CLASSNOTREG, CO_E_DLLNOTFOUND, ...);
// null for any other.
const char* ComRtHresultName(HRESULT hr);
// "REGDB_E_CLASSNOTREG (0x80040154)" for a named result, "0x80001234" for another.
std::string ComRtHresultText(HRESULT hr);
