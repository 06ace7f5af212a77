// Where the hive files live: HKEY_LOCAL_MACHINE in a folder of the machine that every user reads, HKEY_CURRENT_USER
// in the user's own folder, and both in the one folder that COMRT_REGISTRY_DIR names when it is set. A process that
// knows no home of its own has no HKEY_CURRENT_USER hive: a folder below a shared one such as /tmp could be made by
// any user.
#pragma once

#include <string>

namespace comrt_registry {

enum class Hive {
    LocalMachine,
    CurrentUser
};

// The folder of the hive for the current environment; empty for HKEY_CURRENT_USER when the process has no
// registry of its own (NoUserRegistryReason says why).
std::string HiveFolder(Hive hive);
// The folder of the hive when COMRT_REGISTRY_DIR is not set; empty as above.
std::string DefaultHiveFolder(Hive hive);
// Why the process has no registry of its own when COMRT_REGISTRY_DIR is not set: no home is known, it runs as root
// with another user's home (sudo -E, su without -) and so uses the machine-wide entries only, or a folder or link on
// the way to its folder is another user's or writable by others (named). Empty when it has one.
std::string NoUserRegistryReason();
// Whether COMRT_REGISTRY_DIR names the folder of both hives.
bool FolderFromEnvironment();

} // namespace comrt_registry
