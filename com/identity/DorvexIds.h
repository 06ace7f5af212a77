#pragma once
// Identity of the Dorvex coclass: its class identifier and ProgIDs.

#include <comrt/guid.h>

inline constexpr CLSID CLSID_Dorvex = MakeGuid("{BA6CAE24-71AA-445D-8A18-AC7C563FEADB}");

inline constexpr const char* kDorvexProgId = "Dorvex.Dorvex.1";
inline constexpr const char* kDorvexVersionIndependentProgId = "Dorvex.Dorvex";
inline constexpr const char* kDorvexClassDescription = "Dorvex Class";
