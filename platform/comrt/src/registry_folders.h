// Where the hive files live: HKEY_LOCAL_MACHINE in a folder of the machine that every user reads, HKEY_CURRENT_USER
// in the user's own folder, and both in the one folder that COMRT_REGISTRY_DIR names when it is set.
#pragma once

#include <string>

namespace comrt_registry {

enum class Hive {
    LocalMachine,
    CurrentUser
};

// The folder of the hive for the current environment.
std::string HiveFolder(Hive hive);
// The folder of the hive when COMRT_REGISTRY_DIR is not set.
std::string DefaultHiveFolder(Hive hive);
// Whether COMRT_REGISTRY_DIR names the folder of both hives.
bool FolderFromEnvironment();

} // namespace comrt_registry
