// The IviDriver type library ("IviDriverTypeLib.dll") as a table: the inherent interfaces of driver.h, which
// driver type libraries import. Library IviDriverTypeLib.
#pragma once

#include <comrt/typeinfo.h>
#include <ivi/driver.h>

inline constexpr const char* kIviDriverLibFile = "IviDriverTypeLib.dll";

extern __attribute__((visibility("default"))) const TypeLibDesc kIviDriverTypeLib;

inline constexpr TypeLibImportDesc kIviDriverImport{LIBID_IviDriverLib, kIviDriverLibMajorVersion,
                                                    kIviDriverLibMinorVersion, kIviDriverLibFile, &kIviDriverTypeLib};
