#include "registry_making.h"

#include "registry_fd.h"
#include "registry_trust.h"
#include "trusted_folder.h"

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
    // Made below the deepest folder that exists, reached from / as the folder's own way is, and only where no other
    // user may add a name: nothing on the way is followed or made by anyone else meanwhile.
    std::vector<std::string> names;
    const ComRtTrustedFile deepest = ComRtOpenTrustedFolderToMake(AbsoluteFolder(dir), names);
    if (deepest.outcome == ComRtTrustedFile::Refused)
        return FailUntrusted(dir, true, "cannot be made where no other user could change it: " + deepest.refusal);
    if (deepest.outcome != ComRtTrustedFile::Opened)
        return FailWriting(dir, deepest.error);
    Fd parent(deepest.fd);
    if (names.empty())
        return FailReplaced(dir); // made by someone else since it was looked for
    std::string path = deepest.path == "/" ? "" : deepest.path;
    for (std::size_t i = 0; i < names.size(); ++i) {
        path += "/" + names[i];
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
        } else if (const std::string why = Distrust(st, path, true); !why.empty()) {
            return FailUntrusted(path, true, why);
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
