#pragma once
// Identity of the Dorvex coclass: its class identifier, ProgIDs and help file.

#include <comrt/guid.h>

inline constexpr CLSID CLSID_Dorvex = MakeGuid("{BA6CAE24-71AA-445D-8A18-AC7C563FEADB}");

inline constexpr const char* kDorvexProgId = "Dorvex.Dorvex.1";
inline constexpr const char* kDorvexVersionIndependentProgId = "Dorvex.Dorvex";
inline constexpr const char* kDorvexClassDescription = "Dorvex Class";

// The help file that the type library and every error report name.
inline constexpr const char* kDorvexHelpFile = "Dorvex.chm";
