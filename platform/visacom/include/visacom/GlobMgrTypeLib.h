// The type library of the global resource manager ("GlobMgr.dll"), as far as driver type libraries import it:
// the formatted-I/O interface IFormattedIO488, which drivers hand out for direct I/O.
#pragma once

#include <comrt/typeinfo.h>
#include <visacom/VisaComIds.h>

inline constexpr GUID LIBID_VisaComGlobMgr = MakeGuid("{DB8CBF00-D6D3-11D4-AA51-00A024EE30BD}");
inline constexpr WORD kVisaComGlobMgrMajorVersion = 5;
inline constexpr WORD kVisaComGlobMgrMinorVersion = 7;
inline constexpr const char* kVisaComGlobMgrFile = "GlobMgr.dll";

extern __attribute__((visibility("default"))) const TypeLibDesc kVisaComGlobMgrTypeLib;

inline constexpr TypeLibImportDesc kVisaComGlobMgrImport{LIBID_VisaComGlobMgr, kVisaComGlobMgrMajorVersion,
                                                         kVisaComGlobMgrMinorVersion, kVisaComGlobMgrFile,
                                                         &kVisaComGlobMgrTypeLib};
