#pragma once
#if __cplusplus < 202002L
#error "the Dorvex headers need C++20 (-std=c++20)"
#endif
// Identity of the Dorvex coclass: its class identifier, ProgIDs and help file.

#include <comrt/guid.h>

inline constexpr CLSID CLSID_Dorvex = MakeGuid("{BA6CAE24-71AA-445D-8A18-AC7C563FEADB}");

// As literals too, so that the registry script's keys are written from the same spelling.
#define DORVEX_PROG_ID "Dorvex.Dorvex.1"
#define DORVEX_VERSION_INDEPENDENT_PROG_ID "Dorvex.Dorvex"
#define DORVEX_CLASS_DESCRIPTION "Dorvex Class"

inline constexpr const char* kDorvexProgId = DORVEX_PROG_ID;
inline constexpr const char* kDorvexVersionIndependentProgId = DORVEX_VERSION_INDEPENDENT_PROG_ID;
inline constexpr const char* kDorvexClassDescription = DORVEX_CLASS_DESCRIPTION;

// The help file that the type library and every error report name.
inline constexpr const char* kDorvexHelpFile = "Dorvex.chm";
