#include "registry_trust.h"

#include <comrt/hresult.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace comrt_registry {

namespace {

// The group is the private group of `owner` (not root), as systems that give each user a group of its own and a
// umask of 002 make it: named after the user, the user's primary group, with no member listed. Writing is then
// open to the owner alone, so the group's write bit such a umask sets lets nobody else in.
bool PrivateGroupOf(uid_t owner, gid_t group)
{
    if (owner == 0)
        return false;
    std::vector<char> buffer(16384);
    passwd pw{};
    passwd* user = nullptr;
    struct group gr {};
    struct group* found = nullptr;
    if (::getpwuid_r(owner, &pw, buffer.data(), buffer.size() / 2, &user) != 0 || user == nullptr ||
        user->pw_gid != group)
        return false;
    if (::getgrgid_r(group, &gr, buffer.data() + buffer.size() / 2, buffer.size() / 2, &found) != 0 ||
        found == nullptr)
        return false;
    return std::strcmp(found->gr_name, user->pw_name) == 0 && (found->gr_mem == nullptr || found->gr_mem[0] == nullptr);
}

} // namespace

std::string Distrust(const struct stat& st, bool rootMayOwn, bool stickyPasses)
{
    const uid_t self = ::geteuid();
    if (st.st_uid != self && !(rootMayOwn && st.st_uid == 0))
        return "belongs to user " + std::to_string(st.st_uid) + ", not to this user (" + std::to_string(self) +
               (rootMayOwn ? ") or root" : ")");
    const bool sticky = stickyPasses && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX);
    const mode_t othersWrite =
        (st.st_mode & S_IWOTH) | ((st.st_mode & S_IWGRP) && !PrivateGroupOf(st.st_uid, st.st_gid) ? S_IWGRP : 0);
    if (!S_ISLNK(st.st_mode) && !sticky && othersWrite != 0) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
        return std::string("may be written by its group or by others (mode ") + mode + ")";
    }
    return {};
}

Status OpenTrustedFolder(Hive hive, const std::string& dir, int& fd)
{
    fd = ::open(dir.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        struct stat st {};
        if (error == ENOENT)
            return ERROR_SUCCESS;
        if ((error == ELOOP || error == ENOTDIR) && ::lstat(dir.c_str(), &st) == 0)
            return FailUntrusted(dir, true, S_ISLNK(st.st_mode) ? "is a symbolic link" : "is no folder");
        return FailReading(dir + "/", error);
    }
    struct stat st {};
    std::string why = ::fstat(fd, &st) == 0 ? Distrust(st, hive == Hive::LocalMachine) : "could not be examined";
    if (why.empty())
        return ERROR_SUCCESS;
    ::close(fd);
    fd = -1;
    return FailUntrusted(dir, true, why);
}

Status CheckTrustedFolder(Hive hive, const std::string& dir, const struct stat& st)
{
    const std::string why = Distrust(st, hive == Hive::LocalMachine);
    return why.empty() ? ERROR_SUCCESS : FailUntrusted(dir, true, why);
}

Status CheckTrustedFile(Hive hive, const std::string& path, const struct stat& st)
{
    const std::string why = Distrust(st, hive == Hive::LocalMachine);
    return why.empty() ? ERROR_SUCCESS : FailUntrusted(path, false, why);
}

} // namespace comrt_registry
