// Identity of the driver's type library "DorvexLib".
// The LIBID is also the module's LIBID and the TypeLib value of the coclass's registry entry.
#pragma once
#if __cplusplus < 202002L
#error "the Dorvex headers need C++20 (-std=c++20)"
#endif

#include <comrt/guid.h>
#include <comrt/types.h>

// The coclass's CLSID, ProgIDs and help file are the driver object's; the type library lists the same class.
#include "com/identity/DorvexIds.h"

inline constexpr GUID LIBID_DorvexLib = MakeGuid("{28461A64-9E02-436D-8CB8-D1264AF2B439}");
inline constexpr WORD kDorvexLibMajorVersion = 1;
inline constexpr WORD kDorvexLibMinorVersion = 1;
#define DORVEX_LIB_NAME "DorvexLib" // a literal too, for the AppID script
inline constexpr const char* kDorvexLibName = DORVEX_LIB_NAME;
inline constexpr const char* kDorvexLibHelpString = "IVI Dorvex 1.1 Type Library";
