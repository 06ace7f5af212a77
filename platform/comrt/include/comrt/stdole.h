// The OLE Automation standard types ("stdole2.tlb"), as far as libraries of this platform import them: IUnknown,
// the base of their interfaces.
#pragma once

#include <comrt/typeinfo.h>

inline constexpr GUID LIBID_StdOle = MakeGuid("{00020430-0000-0000-C000-000000000046}");
inline constexpr WORD kStdOleMajorVersion = 2;
inline constexpr WORD kStdOleMinorVersion = 0;
inline constexpr const char* kStdOleFile = "stdole2.tlb";

extern const TypeLibDesc kStdOleTypeLib;

// The import entry of a library whose interfaces derive from IUnknown.
inline constexpr TypeLibImportDesc kStdOleImport{LIBID_StdOle, kStdOleMajorVersion, kStdOleMinorVersion, kStdOleFile,
                                                 &kStdOleTypeLib};
