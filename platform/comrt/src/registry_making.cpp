#include "registry_making.h"

#include "registry_fd.h"
#include "registry_trust.h"

#include <comrt/hresult.h>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace comrt_registry {

namespace {

std::atomic<void (*)(const char*)> g_folderMade{nullptr};

// The path of the first `count` of `names`, below the root or the current folder.
std::string Prefix(bool absolute, const std::vector<std::string>& names, std::size_t count)
{
    std::string path = absolute ? "/" : "";
    for (std::size_t i = 0; i < count; ++i)
        path += (i ? "/" : "") + names[i];
    return path.empty() ? "." : path;
}

} // namespace

void SetFolderMadeHook(void (*hook)(const char* folder))
{
    g_folderMade = hook;
}

Status OpenFolderForChange(Hive hive, const std::string& dir, mode_t mode, int& fd)
{
    fd = -1;
    if (Status s = OpenTrustedFolder(hive, dir, fd); s != ERROR_SUCCESS || fd >= 0)
        return s;
    std::vector<std::string> names;
    for (std::size_t pos = 0; pos <= dir.size();) {
        std::size_t slash = dir.find('/', pos);
        if (slash == std::string::npos)
            slash = dir.size();
        if (slash > pos && dir.compare(pos, slash - pos, ".") != 0)
            names.push_back(dir.substr(pos, slash - pos));
        pos = slash + 1;
    }
    const bool absolute = !dir.empty() && dir[0] == '/';
    // The nearest folder that exists, as the path leads to it: a link above the registry's folder is the user's.
    std::size_t have = names.size();
    Fd parent;
    while (parent.get() < 0) {
        if (have == 0)
            return FailWriting(dir, ENOENT);
        --have;
        const std::string path = Prefix(absolute, names, have);
        parent.reset(::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (parent.get() < 0 && (errno != ENOENT || have == 0))
            return FailWriting(path, errno);
    }
    for (std::size_t i = have; i < names.size(); ++i) {
        const std::string path = Prefix(absolute, names, i + 1);
        const bool made = ::mkdirat(parent.get(), names[i].c_str(), mode) == 0;
        if (!made && errno != EEXIST)
            return FailWriting(path, errno);
        if (made)
            if (auto hook = g_folderMade.load())
                hook(path.c_str());
        // O_RDONLY rather than O_PATH, for fchmod; a link put in its place fails here.
        Fd child(::openat(parent.get(), names[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (child.get() < 0)
            return errno == ELOOP || errno == ENOTDIR || errno == ENOENT ? FailReplaced(path)
                                                                         : FailWriting(path, errno);
        struct stat st {};
        if (::fstat(child.get(), &st) != 0)
            return FailWriting(path, errno);
        if (made) {
            // What was made has this user's: another's folder swapped in keeps its mode.
            if (st.st_uid != ::geteuid())
                return FailReplaced(path);
            if (::fchmod(child.get(), mode) != 0 || ::fstat(child.get(), &st) != 0)
                return FailWriting(path, errno);
        }
        if (i + 1 == names.size()) {
            if (Status s = CheckTrustedFolder(hive, dir, st); s != ERROR_SUCCESS)
                return s;
        }
        parent.reset(child.release());
    }
    fd = parent.release();
    return ERROR_SUCCESS;
}

Status CheckStillThere(const std::string& dir, int fd)
{
    Fd now(::open(dir.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat there {};
    struct stat held {};
    const bool same = now.get() >= 0 && ::fstat(now.get(), &there) == 0 && ::fstat(fd, &held) == 0 &&
                      there.st_dev == held.st_dev && there.st_ino == held.st_ino;
    return same ? ERROR_SUCCESS : FailReplaced(dir);
}

} // namespace comrt_registry
