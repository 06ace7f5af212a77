#pragma once
// A registry script as data: the keys a registration writes below a classes root (HKEY_LOCAL_MACHINE or
// HKEY_CURRENT_USER "Software\Classes"), each with its default value, at most one named value and what
// unregistration does with it. Texts may name replacements as %NAME%.
//
// Applying writes the rows in order; a ForceRemove key is first deleted with everything below it. Removing goes
// through the rows in reverse order (sub-keys before their parents): a NoRemove key stays, a ForceRemove key goes
// with everything below it, any other key goes unless something else still lives below it. A key that is already
// gone is no failure.

#include <comrt/com.h>
#include <comrt/registry.h>

#include <map>
#include <span>
#include <string>

enum class KeyRemoval {
    Remove,
    NoRemove,
    ForceRemove,
};

struct RegistryScriptRow {
    const char* key;                    // below the classes root, with replacements
    const char* defaultValue = nullptr; // null: no default value written
    const char* valueName = nullptr;    // null: no named value
    const char* value = nullptr;
    KeyRemoval removal = KeyRemoval::Remove;
};

using RegistryReplacements = std::map<std::string, std::string>;

// The classes root that a registration writes below.
struct RegistryClassesRoot {
    HKEY hive;
    const char* path;
};
inline const RegistryClassesRoot kMachineClasses{HKEY_LOCAL_MACHINE, "Software\\Classes"};
inline const RegistryClassesRoot kUserClasses{HKEY_CURRENT_USER, "Software\\Classes"};

// A GUID as the scripts write it: braced, lower-case hexadecimal.
std::string RegistryGuidText(const GUID& guid);

// Replaces every %NAME% of `text`; E_INVALIDARG for a name the map does not hold. Replacement values are not
// scanned again.
HRESULT ExpandRegistryText(const char* text, const RegistryReplacements& replacements, std::string& out);

// The first failure stops the script, as HRESULT_FROM_WIN32 of the registry's error.
HRESULT ApplyRegistryScript(std::span<const RegistryScriptRow> rows, const RegistryReplacements& replacements,
                            const RegistryClassesRoot& root);
HRESULT RemoveRegistryScript(std::span<const RegistryScriptRow> rows, const RegistryReplacements& replacements,
                             const RegistryClassesRoot& root);
