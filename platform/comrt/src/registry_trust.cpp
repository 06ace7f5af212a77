#include "registry_trust.h"

#include <comrt/hresult.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace comrt_registry {

std::string Distrust(const struct stat& st, bool rootMayOwn, bool stickyPasses)
{
    const uid_t self = ::geteuid();
    if (st.st_uid != self && !(rootMayOwn && st.st_uid == 0))
        return "belongs to user " + std::to_string(st.st_uid) + ", not to this user (" + std::to_string(self) +
               (rootMayOwn ? ") or root" : ")");
    const bool sticky = stickyPasses && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX);
    if (!S_ISLNK(st.st_mode) && !sticky && (st.st_mode & (S_IWGRP | S_IWOTH))) {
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
