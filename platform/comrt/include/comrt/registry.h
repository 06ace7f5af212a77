// Registry stand-in: HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER and the merged HKEY_CLASSES_ROOT view, with the narrow
// Win32 registry functions.
//
// Storage: one text file per hive, read at every call. "HKEY_LOCAL_MACHINE.hive" lies in the machine's folder, which
// every user reads and its owner writes (folders made 0755, files 0644): the build configures it, by default
// var/lib/comrt-registry below the install prefix, found from this library's own location (../var/lib/comrt-registry
// beside the lib folder). "HKEY_CURRENT_USER.hive" lies in the user's own folder (made 0700):
// $XDG_DATA_HOME/comrt-registry, else ~/.local/share/comrt-registry. The environment variable COMRT_REGISTRY_DIR, when
// set and not empty, names one folder for both. Each change re-reads its hive under an exclusive flock on
// "<folder>/.lock", applies itself and writes the hive back atomically (temporary file + rename), so several
// processes may change the registry at once without losing each other's changes; temporaries that a killed writer
// left are removed by the next write. A hive file that cannot be parsed makes every call that needs it fail with
// ERROR_BADDB; it is never overwritten. So does a hive that is no regular file or is larger than
// kComRtRegistryMaxFileBytes. The registry never follows a symbolic link for a file it writes: the temporary file is
// created exclusively under a unique name, and a link planted at the lock file fails the change.
//
// Trust: a library named in a hive is loaded into the process, so the registry reads no folder or hive that
// another user could change. The user's folder and hive must belong to the effective user, the machine's to root or
// to the effective user, and none may be writable by its group or by others; a symbolic link in place of a folder
// or hive is refused, not followed. Calls that need a refused folder or hive fail with ERROR_ACCESS_DENIED and a
// text that names it. A process that knows no home (HOME unset or empty and no entry in the user database) has no
// HKEY_CURRENT_USER: it reads as empty and changes fail with ERROR_ACCESS_DENIED. So does a process running as root
// whose HOME or XDG_DATA_HOME belongs to another user (sudo -E, su without -): it uses the machine-wide entries only.
// A change works through the folder it opened and checked: the folders it makes, the lock, the temporary file and
// the rename all go through that folder's descriptor, and a change whose folder was swapped for another meanwhile (by
// someone who may write a folder above it) writes nothing and fails with ERROR_ACCESS_DENIED and a text naming it.
//
// A call that fails over a file or folder of the registry (a damaged hive, a folder the user may not read or write)
// also leaves a description in the thread's COM error slot (GetErrorInfo) that names the file or folder, the cause
// and what to do.
//
// HKEY_CLASSES_ROOT merges HKCU\Software\Classes over HKLM\Software\Classes: a key present under HKCU is the one
// seen (its values, and the union of both sub-key lists). Changes through HKEY_CLASSES_ROOT act on the HKCU key when
// the key exists there and on HKLM\Software\Classes otherwise; new keys directly under the root go to HKLM.
//
// Key and value names compare without regard to case and keep their case. An open key names a path: once the key is
// deleted, calls on the handle give ERROR_KEY_DELETED.
#pragma once

#include <comrt/hresult.h>
#include <comrt/types.h>

#include <cstddef>
#include <string>

// The largest hive file read (16 MiB); a registry of drivers and classes needs a small fraction of it.
inline constexpr std::size_t kComRtRegistryMaxFileBytes = std::size_t{16} << 20;

typedef struct HKEY__* HKEY;
typedef HKEY* PHKEY;
typedef DWORD REGSAM;

#define HKEY_CLASSES_ROOT ((HKEY)(ULONG_PTR)0x80000000u)
#define HKEY_CURRENT_USER ((HKEY)(ULONG_PTR)0x80000001u)
#define HKEY_LOCAL_MACHINE ((HKEY)(ULONG_PTR)0x80000002u)
#define HKEY_USERS ((HKEY)(ULONG_PTR)0x80000003u)
#define HKEY_CURRENT_CONFIG ((HKEY)(ULONG_PTR)0x80000005u)

// Value types.
#define REG_NONE 0u
#define REG_SZ 1u
#define REG_EXPAND_SZ 2u
#define REG_BINARY 3u
#define REG_DWORD 4u
#define REG_DWORD_LITTLE_ENDIAN 4u
#define REG_MULTI_SZ 7u
#define REG_QWORD 11u

// Access rights. Setting and deleting values needs KEY_SET_VALUE, creating a sub-key KEY_CREATE_SUB_KEY.
#define KEY_QUERY_VALUE 0x0001u
#define KEY_SET_VALUE 0x0002u
#define KEY_CREATE_SUB_KEY 0x0004u
#define KEY_ENUMERATE_SUB_KEYS 0x0008u
#define KEY_NOTIFY 0x0010u
#define KEY_CREATE_LINK 0x0020u
#define KEY_WOW64_64KEY 0x0100u
#define KEY_WOW64_32KEY 0x0200u
#define KEY_READ 0x20019u
#define KEY_WRITE 0x20006u
#define KEY_EXECUTE 0x20019u
#define KEY_ALL_ACCESS 0xF003Fu

// Options and dispositions of RegCreateKeyExA.
#define REG_OPTION_NON_VOLATILE 0x0u
#define REG_OPTION_VOLATILE 0x1u
#define REG_CREATED_NEW_KEY 1u
#define REG_OPENED_EXISTING_KEY 2u

struct FILETIME;
typedef FILETIME* PFILETIME;
struct _SECURITY_ATTRIBUTES;
typedef _SECURITY_ATTRIBUTES* LPSECURITY_ATTRIBUTES;

extern "C" {

LONG RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD Reserved, LPSTR lpClass, DWORD dwOptions, REGSAM samDesired,
                     LPSECURITY_ATTRIBUTES lpSecurityAttributes, PHKEY phkResult, LPDWORD lpdwDisposition);
LONG RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult);
LONG RegCloseKey(HKEY hKey);

// lpData null: only the size is returned. A buffer too small gives ERROR_MORE_DATA with the size needed in *lpcbData.
LONG RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                      LPDWORD lpcbData);
// The data is stored exactly as given; a string value should include its terminating NUL in cbData.
LONG RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData, DWORD cbData);
LONG RegDeleteValueA(HKEY hKey, LPCSTR lpValueName);

// Fails with ERROR_ACCESS_DENIED when the key has sub-keys (as Windows does); RegDeleteTreeA removes everything.
LONG RegDeleteKeyA(HKEY hKey, LPCSTR lpSubKey);
// lpSubKey null: removes the values and sub-keys of hKey itself and keeps the key.
LONG RegDeleteTreeA(HKEY hKey, LPCSTR lpSubKey);

// Sub-keys in name order (case-insensitive). *lpcchName is in characters: the buffer size including the NUL on
// input, the name length without it on output. Past the end: ERROR_NO_MORE_ITEMS. lpClass and lpftLastWriteTime
// are not kept: an empty class is returned, the time is left untouched.
LONG RegEnumKeyExA(HKEY hKey, DWORD dwIndex, LPSTR lpName, LPDWORD lpcchName, LPDWORD lpReserved, LPSTR lpClass,
                   LPDWORD lpcchClass, PFILETIME lpftLastWriteTime);
// Values in the order they were first set.
LONG RegEnumValueA(HKEY hKey, DWORD dwIndex, LPSTR lpValueName, LPDWORD lpcchValueName, LPDWORD lpReserved,
                   LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData);

} // extern "C"

// The folder of a hive (HKEY_LOCAL_MACHINE or HKEY_CURRENT_USER) for the current environment, and the one it has when
// COMRT_REGISTRY_DIR is not set. Empty for HKEY_CURRENT_USER when the process has no registry of its own (without
// COMRT_REGISTRY_DIR); ComRtNoUserRegistryReason says why, and is empty when it has one.
std::string ComRtRegistryDirectory(HKEY hive);
std::string ComRtDefaultRegistryDirectory(HKEY hive);
std::string ComRtNoUserRegistryReason();
// The folders a registry lookup reads, for messages: "the registry folder '<dir>'" when COMRT_REGISTRY_DIR names
// one, else "the registry folders '<machine>' (machine-wide) and '<user>' (this user's)", or the machine's folder
// alone and why the process has no registry of its own.
std::string ComRtRegistryFolders();

// Makes what the calling thread changes in the registry until the matching ComRtRegEndChange one change: other
// threads and processes see the registry as it was before or as it is after, never a part of it (a registration
// that deletes a key and writes it again is never seen without the key). The thread holds the registry's lock from
// its first access until the end, so other writers wait. Pairs nest; the outermost end writes, and returns the
// first failure of writing.
LONG ComRtRegBeginChange();
LONG ComRtRegEndChange();

// Convenience for callers of this stand-in: a string value (REG_SZ or REG_EXPAND_SZ, not expanded) of a key, or
// ERROR_FILE_NOT_FOUND / ERROR_INVALID_DATA. The stored terminating NUL is dropped.
LONG ComRtRegGetString(HKEY root, const std::string& subKey, const std::string& valueName, std::string& out);
// Creates the key when needed and stores the string with its terminating NUL as REG_SZ.
LONG ComRtRegSetString(HKEY root, const std::string& subKey, const std::string& valueName, const std::string& value);
