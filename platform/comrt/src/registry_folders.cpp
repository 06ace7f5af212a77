#include "registry_folders.h"

#include <comrt/module.h>

#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <unistd.h>

// The machine folder as the build configured it: absolute, or relative to the folder this library is installed in,
// so that a copy installed below any prefix finds the folder below that prefix.
#ifndef COMRT_MACHINE_REGISTRY_DIR
#define COMRT_MACHINE_REGISTRY_DIR "../var/lib/comrt-registry"
#endif

namespace comrt_registry {

namespace {

const char* Override()
{
    const char* dir = std::getenv("COMRT_REGISTRY_DIR");
    return dir && *dir ? dir : nullptr;
}

std::string MachineFolder()
{
    // The library does not move while it is loaded.
    static const std::string folder = [] {
        const std::filesystem::path configured(COMRT_MACHINE_REGISTRY_DIR);
        std::filesystem::path full = configured;
        if (!configured.is_absolute()) {
            const std::string self = COMRT_THIS_MODULE_PATH();
            full = (self.empty() ? std::filesystem::path("/") : std::filesystem::path(self).parent_path()) / configured;
        }
        std::string normal = full.lexically_normal().string();
        while (normal.size() > 1 && normal.back() == '/')
            normal.pop_back();
        return normal;
    }();
    return folder;
}

std::string UserFolder()
{
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/')
        return std::string(xdg) + "/comrt-registry";
    std::string home;
    if (const char* h = std::getenv("HOME"); h && *h) {
        home = h;
    } else {
        struct passwd pw {};
        struct passwd* found = nullptr;
        char buf[4096];
        if (::getpwuid_r(::getuid(), &pw, buf, sizeof buf, &found) == 0 && found && found->pw_dir)
            home = found->pw_dir;
    }
    if (home.empty())
        home = "/tmp";
    return home + "/.local/share/comrt-registry";
}

} // namespace

std::string DefaultHiveFolder(Hive hive)
{
    return hive == Hive::LocalMachine ? MachineFolder() : UserFolder();
}

std::string HiveFolder(Hive hive)
{
    if (const char* dir = Override())
        return dir;
    return DefaultHiveFolder(hive);
}

bool FolderFromEnvironment()
{
    return Override() != nullptr;
}

} // namespace comrt_registry
