#include "registry_folders.h"

#include "trusted_folder.h"

#include <comrt/module.h>

#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <sys/stat.h>
#include <utility>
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

// The user's own folder, or none and why.
struct UserRegistry {
    std::string folder;
    std::string whyNone;
};

// The owner of an existing path, or -1.
long OwnerOf(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_uid) : -1;
}

UserRegistry FindUserRegistry()
{
    const uid_t self = ::geteuid();
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg != '/')
        xdg = nullptr;
    std::string home;
    if (const char* h = std::getenv("HOME"); h && *h) {
        home = h;
    } else {
        struct passwd pw {};
        struct passwd* found = nullptr;
        char buf[4096];
        if (::getpwuid_r(self, &pw, buf, sizeof buf, &found) == 0 && found && found->pw_dir)
            home = found->pw_dir;
    }
    if (!xdg && home.empty())
        return {{}, "neither HOME nor the user database names a home for user " + std::to_string(self)};
    // Root keeps out of a home that another user may change (as an elevated process keeps to the machine's
    // entries): what is registered there would run with root's rights.
    if (self == 0) {
        for (const auto& [name, path] : {std::pair<const char*, std::string>{"XDG_DATA_HOME", xdg ? xdg : ""},
                                         std::pair<const char*, std::string>{"HOME", home}}) {
            const long owner = path.empty() ? -1 : OwnerOf(path);
            if (owner > 0)
                return {{},
                        "this process runs as root with " + std::string(name) + " '" + path + "' of user " +
                            std::to_string(owner) +
                            " (as after sudo -E or su without -), so it uses the machine-wide entries only"};
        }
    }
    const std::string above = xdg ? std::string(xdg) : home + "/.local/share";
    const std::string folder = above + "/comrt-registry";
    // Every folder on the way belongs to root or this user and only its owner may write it (a link on the way is
    // followed only when it is such a folder's and theirs): else another user could swap a folder for a link and
    // lead what this process writes anywhere it may write. The registry checks its own folder when it opens it, and
    // makes the parts not made yet.
    const ComRtTrustedFile way = ComRtOpenTrustedFolder(above);
    if (way.fd >= 0)
        ::close(way.fd);
    if (way.outcome == ComRtTrustedFile::Refused)
        return {{}, "its folder '" + folder + "' lies where another user could change it: " + way.refusal};
    return {folder, {}};
}

} // namespace

std::string DefaultHiveFolder(Hive hive)
{
    return hive == Hive::LocalMachine ? MachineFolder() : FindUserRegistry().folder;
}

std::string NoUserRegistryReason()
{
    return FindUserRegistry().whyNone;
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
