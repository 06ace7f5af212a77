#include "registry_trust.h"

#include "registry_fd.h"

#include <comrt/trusted_file.h>

#include <comrt/hresult.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace comrt_registry {

namespace {

// `path` as one word of a shell command line.
std::string ShellWord(const std::string& path)
{
    if (!path.empty() &&
        path.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789/._+-,@%=:") ==
            std::string::npos)
        return path;
    std::string word = "'";
    for (const char c : path)
        word += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return word + "'";
}

} // namespace

std::string Distrust(const struct stat& st, const std::string& path, bool rootMayOwn, bool stickyPasses)
{
    const uid_t self = ::geteuid();
    if (st.st_uid != self && !(rootMayOwn && st.st_uid == 0))
        return "belongs to user " + std::to_string(st.st_uid) + ", not to this user (" + std::to_string(self) +
               (rootMayOwn ? ") or root" : ")");
    // Whoever the kernel lets in through the group may write: anyone whose credentials carry the gid, however the
    // name services list them, and with an ACL every named user and group, which the group bits bound.
    const bool sticky = stickyPasses && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX);
    if (S_ISLNK(st.st_mode) || sticky || (st.st_mode & (S_IWGRP | S_IWOTH)) == 0)
        return {};
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    if (st.st_mode & S_IWOTH)
        return std::string("may be written by its group or by others (mode ") + mode + ")";
    // The tree a umask of 002 made: taking the group's write bit from the folder down fixes all of it.
    const std::string folder = S_ISDIR(st.st_mode) || path.rfind('/') == std::string::npos
                                   ? path
                                   : path.substr(0, std::max<std::size_t>(path.rfind('/'), 1));
    return std::string("may be written by its group (mode ") + mode + "; `chmod -R g-w " + ShellWord(folder) +
           "` lets it be used)";
}

std::string AbsoluteFolder(const std::string& dir)
{
    std::string path = dir;
    if (path.empty() || path.front() != '/') {
        char cwd[PATH_MAX];
        path = ::getcwd(cwd, sizeof cwd) ? std::string(cwd) + "/" + path : "/" + path;
    }
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

Status OpenTrustedFolder(Hive hive, const std::string& dir, int& fd)
{
    fd = -1;
    // The folder above is reached from / through no link that another user could change; the folder itself is
    // never a link.
    const std::string path = AbsoluteFolder(dir);
    const std::size_t slash = path.rfind('/');
    const std::string aboveName = slash == 0 ? "/" : path.substr(0, slash);
    const std::string name = path.size() > 1 ? path.substr(slash + 1) : ".";
    const ComRtTrustedFile above = ComRtOpenFolderToWriteIn(aboveName);
    if (above.outcome == ComRtTrustedFile::Refused)
        return FailUntrusted(dir, true, "lies where another user could change it: " + above.refusal);
    if (above.outcome != ComRtTrustedFile::Opened)
        return above.error == ENOENT ? ERROR_SUCCESS : FailReading(dir + "/", above.error);
    const Fd parent(above.fd);
    fd = ::openat(parent.get(), name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        struct stat st {};
        if (error == ENOENT) {
            // Missing, it holds an empty hive, unless another user could make it before this process does.
            const std::string why =
                ::fstat(parent.get(), &st) == 0 ? Distrust(st, above.path, true) : "could not be examined";
            return why.empty() ? ERROR_SUCCESS
                               : FailUntrusted(dir, true,
                                               "does not exist, and the folder '" + above.path + "' above it " + why +
                                                   ", so another user could make it");
        }
        if ((error == ELOOP || error == ENOTDIR) &&
            ::fstatat(parent.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
            return FailUntrusted(dir, true, S_ISLNK(st.st_mode) ? "is a symbolic link" : "is no folder");
        return FailReading(dir + "/", error);
    }
    struct stat st {};
    std::string why = ::fstat(fd, &st) == 0 ? Distrust(st, dir, hive == Hive::LocalMachine) : "could not be examined";
    if (why.empty())
        return ERROR_SUCCESS;
    ::close(fd);
    fd = -1;
    return FailUntrusted(dir, true, why);
}

Status CheckTrustedFolder(Hive hive, const std::string& dir, const struct stat& st)
{
    const std::string why = Distrust(st, dir, hive == Hive::LocalMachine);
    return why.empty() ? ERROR_SUCCESS : FailUntrusted(dir, true, why);
}

Status CheckTrustedFile(Hive hive, const std::string& path, const struct stat& st)
{
    const std::string why = Distrust(st, path, hive == Hive::LocalMachine);
    return why.empty() ? ERROR_SUCCESS : FailUntrusted(path, false, why);
}

} // namespace comrt_registry
