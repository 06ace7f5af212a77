// Module identity: the file path of the calling module (executable or shared library) and its version record.
//
// A library declares its version record once, in one source file:
//
//     COMRT_DECLARE_VERSION_INFO({.CompanyName = "Brevalon", .FileDescription = "...", .FileVersion = "1.1.0.0",
//                                 .ProductName = "...", .ProductVersion = "1.1.0.0", .LegalCopyright = "..."});
//
// which exports it as the C symbol ComRtModuleVersionInfo. The Win32-style reader (GetFileVersionInfoSizeA,
// GetFileVersionInfoA, VerQueryValueA) serves "\", "\VarFileInfo\Translation" and
// "\StringFileInfo\<lang><codepage>\<key>" from it, for modules that are loaded in the process: a file is never
// loaded only to read its version.
#pragma once

#include <comrt/types.h>

#include <string>

// ----- module path -----

// Full path of the module that contains `address`; empty when none does.
std::string ComRtModulePathOf(const void* address);
// The path a registration records for the module at `address`: the link named by the module's SONAME beside it
// (libx.so.1 for libx.so.1.2.3) when that link leads to the module's own file, so that installing a newer release,
// which moves the link, takes effect for every client; else the module's full path.
std::string ComRtModuleRegistrationPathOf(const void* address);
// Base address of the module that contains `address` (its HMODULE); null when none does.
HMODULE ComRtModuleHandleOf(const void* address);

namespace {
// One copy per module that includes this header (internal linkage), so its address lies in the including module.
[[maybe_unused]] const char comrt_this_module_marker = 0;
} // namespace
// The including module's own path and handle.
#define COMRT_THIS_MODULE_PATH() (::ComRtModulePathOf(&comrt_this_module_marker))
#define COMRT_THIS_MODULE_REGISTRATION_PATH() (::ComRtModuleRegistrationPathOf(&comrt_this_module_marker))
#define COMRT_THIS_MODULE() (::ComRtModuleHandleOf(&comrt_this_module_marker))

#ifndef MAX_PATH
#define MAX_PATH 260
#endif

// Path of a module handle, or of the executable for null. Copies at most nSize - 1 characters and a NUL; returns
// the length copied, nSize when the path was cut (ERROR_INSUFFICIENT_BUFFER), 0 on failure.
DWORD GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize);

// ----- version record -----

struct VS_FIXEDFILEINFO {
    DWORD dwSignature; // 0xFEEF04BD
    DWORD dwStrucVersion;
    DWORD dwFileVersionMS;
    DWORD dwFileVersionLS;
    DWORD dwProductVersionMS;
    DWORD dwProductVersionLS;
    DWORD dwFileFlagsMask;
    DWORD dwFileFlags;
    DWORD dwFileOS;
    DWORD dwFileType;
    DWORD dwFileSubtype;
    DWORD dwFileDateMS;
    DWORD dwFileDateLS;
};

// The record a library exports. Null strings are absent entries. FileVersion and ProductVersion texts of the form
// "a.b.c.d" also fill the numeric fields of VS_FIXEDFILEINFO.
struct ComRtVersionInfo {
    const char* CompanyName = nullptr;
    const char* FileDescription = nullptr;
    const char* FileVersion = nullptr;
    const char* InternalName = nullptr;
    const char* LegalCopyright = nullptr;
    const char* OriginalFilename = nullptr;
    const char* ProductName = nullptr;
    const char* ProductVersion = nullptr;
    const char* Comments = nullptr;
    const char* LegalTrademarks = nullptr;
    const char* OLESelfRegister = nullptr; // present (even empty): the module registers itself
    const char* PrivateBuild = nullptr;
    const char* SpecialBuild = nullptr;
    WORD Language = 0x0409; // U.S. English
    WORD CodePage = 0x04B0; // Unicode
};

#define COMRT_DECLARE_VERSION_INFO(...)                                                              \
    extern "C" __attribute__((visibility("default"))) const ComRtVersionInfo ComRtModuleVersionInfo; \
    extern "C" __attribute__((visibility("default"))) const ComRtVersionInfo ComRtModuleVersionInfo = __VA_ARGS__

// The record of a loaded module given by path; false when the module is not loaded or declares none.
bool ComRtGetVersionInfo(const std::string& path, ComRtVersionInfo& out);

// Win32 reader over the record. The block is opaque: read it only with VerQueryValueA.
DWORD GetFileVersionInfoSizeA(LPCSTR lptstrFilename, LPDWORD lpdwHandle);
BOOL GetFileVersionInfoA(LPCSTR lptstrFilename, DWORD dwHandle, DWORD dwLen, LPVOID lpData);
// "\" gives the VS_FIXEDFILEINFO; "\VarFileInfo\Translation" one DWORD: language (low word), code page (high word);
// "\StringFileInfo\040904B0\CompanyName" the NUL-terminated text, *puLen its length in characters with the NUL.
BOOL VerQueryValueA(LPCVOID pBlock, LPCSTR lpSubBlock, LPVOID* lplpBuffer, UINT* puLen);
