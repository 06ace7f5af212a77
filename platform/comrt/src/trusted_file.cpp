#include <comrt/trusted_file.h>

#include "registry_trust.h"
#include "trusted_folder.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The kernel's own limit on links followed in one path.
constexpr int kMaxLinks = 40;

constexpr const char* kAdvice = ", so another user could replace or change the file: make it and every folder above "
                                "it belong to root or to this user and writable by its owner alone (chown, chmod "
                                "go-w)";

// The folders from / down to the one the walk stands in, each open (O_PATH) and checked, with their names.
class FolderChain {
public:
    FolderChain() = default;
    FolderChain(const FolderChain&) = delete;
    FolderChain& operator=(const FolderChain&) = delete;
    ~FolderChain() { Truncate(0); }

    void Push(int fd, std::string name)
    {
        fds_.push_back(fd);
        names_.push_back(std::move(name));
    }
    // Back to the first `depth` folders (0: none, 1: the root).
    void Truncate(std::size_t depth)
    {
        while (fds_.size() > depth) {
            ::close(fds_.back());
            fds_.pop_back();
            names_.pop_back();
        }
    }
    void Up()
    {
        if (fds_.size() > 1)
            Truncate(fds_.size() - 1);
    }
    int Current() const { return fds_.back(); }
    // The absolute path of the folder the walk stands in.
    std::string Path() const
    {
        std::string path = PathOf("");
        if (path.size() > 1)
            path.pop_back();
        return path;
    }
    std::string PathOf(const std::string& name) const
    {
        std::string path;
        for (std::size_t i = 1; i < names_.size(); ++i)
            path += "/" + names_[i];
        return path + "/" + name;
    }

private:
    std::vector<int> fds_;
    std::vector<std::string> names_;
};

// The names of `path` that still have to be walked, the first at the back.
void PushNames(std::string_view path, std::vector<std::string>& pending)
{
    std::vector<std::string> names;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos)
            end = path.size();
        if (end > start && path.substr(start, end - start) != ".")
            names.emplace_back(path.substr(start, end - start));
        start = end + 1;
    }
    pending.insert(pending.end(), names.rbegin(), names.rend());
}

ComRtTrustedFile Failure(int error)
{
    ComRtTrustedFile result;
    result.outcome = ComRtTrustedFile::Failed;
    result.error = error;
    return result;
}

ComRtTrustedFile Refusal(const char* what, const std::string& path, const std::string& cause)
{
    ComRtTrustedFile result;
    result.outcome = ComRtTrustedFile::Refused;
    result.refusal = std::string(what) + " '" + path + "' " + cause + kAdvice;
    return result;
}

// A folder the walk enters (`fd`, taken over): checked, then added to the chain; else `failure` says why not.
bool Enter(FolderChain& chain, int fd, const std::string& name, const std::string& path, ComRtTrustedFile& failure)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        failure = Failure(errno);
        ::close(fd);
        return false;
    }
    if (const std::string why = comrt_registry::Distrust(st, path, true, true); !why.empty()) {
        failure = Refusal("the folder", path, why);
        ::close(fd);
        return false;
    }
    chain.Push(fd, name);
    return true;
}

// Opens the regular file `name` of the chain's current folder for reading, and checks it.
ComRtTrustedFile OpenFile(const FolderChain& chain, const std::string& name, const struct stat& seen)
{
    const std::string path = chain.PathOf(name);
    if (!S_ISREG(seen.st_mode)) {
        ComRtTrustedFile result;
        result.outcome = ComRtTrustedFile::NotRegular;
        return result;
    }
    if (const std::string why = comrt_registry::Distrust(seen, path, true); !why.empty())
        return Refusal("the file", path, why);
    // Non-blocking and without following a link: should the entry have been replaced since, the open fails or finds
    // another file, which the comparison below refuses.
    const int fd = ::openat(chain.Current(), name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return Failure(errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_dev != seen.st_dev || st.st_ino != seen.st_ino) {
        ::close(fd);
        return Refusal("the file", path, "was replaced while it was checked");
    }
    ComRtTrustedFile result;
    result.outcome = ComRtTrustedFile::Opened;
    result.fd = fd;
    result.path = path;
    return result;
}

// What a walk leads to: a file, a folder that only its owner may add names to, or a folder that a file of this
// process is to be made in (sticky passes: the file is opened there without following a link, and checked).
enum class Goal {
    File,
    Folder,
    WriteFolder
};

// The folder the walk stands in, as the outcome: a descriptor of its own.
ComRtTrustedFile Reached(const FolderChain& chain)
{
    ComRtTrustedFile result;
    result.fd = ::fcntl(chain.Current(), F_DUPFD_CLOEXEC, 0);
    if (result.fd < 0)
        return Failure(errno);
    result.outcome = ComRtTrustedFile::Opened;
    result.path = chain.Path();
    return result;
}

// The walk found no `name` in the chain's current folder (`rest`: the names still to walk, the next at the back).
// Where another user could make it, a folder on the way is Refused, and a file Failed with `othersMayMake`; with
// `missing`, the outcome is the current folder and the names still to make.
ComRtTrustedFile Missing(const FolderChain& chain, const std::string& name, const std::vector<std::string>& rest,
                         Goal goal, std::vector<std::string>* missing)
{
    const std::string where = chain.Path();
    struct stat st {};
    if (::fstat(chain.Current(), &st) != 0)
        return Failure(errno);
    if (const std::string why = comrt_registry::Distrust(st, where, true); !why.empty()) {
        ComRtTrustedFile result = Failure(ENOENT);
        result.othersMayMake = true;
        result.refusal = "the folder '" + where + "' " + why + ", so another user could make the missing '" + name +
                         "' in it: make what is missing below a folder that only its owner may write";
        if (goal != Goal::File || !rest.empty())
            result.outcome = ComRtTrustedFile::Refused;
        return result;
    }
    if (missing == nullptr)
        return Failure(ENOENT);
    missing->assign(1, name);
    missing->insert(missing->end(), rest.rbegin(), rest.rend());
    for (const std::string& part : *missing)
        if (part == "..")
            return Failure(ENOENT); // the kernel would not go up from a folder that is not there either
    return Reached(chain);
}

// Walks `path` from / down as ComRtOpenTrustedFile describes, to the `goal`. A folder is checked like the others,
// and is the outcome; for Goal::Folder it passes no sticky bit (others could add a name to it). With `missing`, a
// path that does not exist whole leads to the deepest folder that does, `missing` holding the names below it.
ComRtTrustedFile Walk(const std::string& path, Goal goal, std::vector<std::string>* missing = nullptr)
{
    const bool folder = goal != Goal::File;
    if (missing != nullptr)
        missing->clear();
    if (path.empty() || path.front() != '/') {
        ComRtTrustedFile result;
        result.outcome = ComRtTrustedFile::Refused;
        result.refusal = "'" + path +
                         "' is no absolute path, so which file it names would depend on the process "
                         "that uses it (its current folder, its library search path)";
        return result;
    }
    FolderChain chain;
    ComRtTrustedFile failure;
    const int root = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (root < 0)
        return Failure(errno);
    if (!Enter(chain, root, "", "/", failure))
        return failure;
    std::vector<std::string> pending;
    PushNames(path, pending);
    int links = 0;
    while (!pending.empty()) {
        const std::string name = std::move(pending.back());
        pending.pop_back();
        if (name == "..") {
            chain.Up();
            continue;
        }
        const int fd = ::openat(chain.Current(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            return errno == ENOENT ? Missing(chain, name, pending, goal, missing) : Failure(errno);
        struct stat st {};
        if (::fstat(fd, &st) != 0) {
            const int error = errno;
            ::close(fd);
            return Failure(error);
        }
        if (S_ISLNK(st.st_mode)) {
            // A link is followed only when no other user could have put it there: it cannot be changed, only
            // replaced by whoever may write its folder or owns it.
            const std::string linkPath = chain.PathOf(name);
            std::string target(PATH_MAX, '\0');
            const ssize_t n = ::readlinkat(fd, "", target.data(), target.size());
            const int error = errno;
            ::close(fd);
            if (const std::string why = comrt_registry::Distrust(st, linkPath, true); !why.empty())
                return Refusal("the symbolic link", linkPath, why);
            if (n <= 0)
                return Failure(n < 0 ? error : ENOENT);
            if (static_cast<std::size_t>(n) >= target.size())
                return Failure(ENAMETOOLONG);
            if (++links > kMaxLinks)
                return Failure(ELOOP);
            target.resize(static_cast<std::size_t>(n));
            if (target.front() == '/')
                chain.Truncate(1);
            PushNames(target, pending);
            continue;
        }
        if (pending.empty() && !S_ISDIR(st.st_mode)) {
            ::close(fd);
            return folder ? Failure(ENOTDIR) : OpenFile(chain, name, st);
        }
        if (!S_ISDIR(st.st_mode)) {
            ::close(fd);
            return Failure(ENOTDIR);
        }
        if (!Enter(chain, fd, name, chain.PathOf(name), failure))
            return failure;
    }
    ComRtTrustedFile result;
    result.outcome = ComRtTrustedFile::NotRegular;
    if (!folder)
        return result;
    const std::string where = chain.Path();
    struct stat st {};
    if (::fstat(chain.Current(), &st) != 0)
        return Failure(errno);
    if (const std::string why = comrt_registry::Distrust(st, where, true, goal == Goal::WriteFolder); !why.empty())
        return Refusal("the folder", where, why);
    return Reached(chain);
}

} // namespace

ComRtTrustedFile ComRtOpenTrustedFile(const std::string& path)
{
    return Walk(path, Goal::File);
}

ComRtTrustedFile ComRtOpenTrustedFolder(const std::string& path)
{
    return Walk(path, Goal::Folder);
}

ComRtTrustedFile ComRtOpenTrustedFolderToMake(const std::string& path, std::vector<std::string>& missing)
{
    return Walk(path, Goal::Folder, &missing);
}

ComRtTrustedFile ComRtOpenFolderToWriteIn(const std::string& path)
{
    return Walk(path, Goal::WriteFolder);
}
