// The IviDmm type library ("IviDmmTypeLib.dll") as a table: the class interfaces of dmm.h, which driver type
// libraries import. Library IviDmmTypeLib.
#pragma once

#include <comrt/typeinfo.h>
#include <ivi/dmm.h>

inline constexpr const char* kIviDmmLibFile = "IviDmmTypeLib.dll";

extern __attribute__((visibility("default"))) const TypeLibDesc kIviDmmTypeLib;

inline constexpr TypeLibImportDesc kIviDmmImport{LIBID_IviDmmLib, kIviDmmLibMajorVersion, kIviDmmLibMinorVersion,
                                                 kIviDmmLibFile, &kIviDmmTypeLib};
