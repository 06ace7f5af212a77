#include "registry_store.h"

#include "registry_fd.h"
#include "registry_making.h"
#include "registry_trust.h"

#include <comrt/hresult.h>
#include <comrt/registry.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string_view>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace comrt_registry {

namespace {

const char* HiveFileName(Hive h)
{
    return h == Hive::LocalMachine ? "HKEY_LOCAL_MACHINE.hive" : "HKEY_CURRENT_USER.hive";
}

// Identity of a file version: a rewrite is a rename of a new file, so inode and times change with it.
struct Signature {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec mtime{};
    timespec ctime{};
    bool exists = false;

    bool operator==(const Signature& o) const
    {
        return exists == o.exists && dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
               mtime.tv_nsec == o.mtime.tv_nsec && ctime.tv_sec == o.ctime.tv_sec && ctime.tv_nsec == o.ctime.tv_nsec;
    }
};

Signature SignatureOf(const struct stat& st)
{
    Signature s;
    s.dev = st.st_dev;
    s.ino = st.st_ino;
    s.size = st.st_size;
    s.mtime = st.st_mtim;
    s.ctime = st.st_ctim;
    s.exists = true;
    return s;
}

struct CacheEntry {
    Signature sig;
    std::shared_ptr<const Key> root;
};

std::mutex g_mutex; // guards the cache and serialises this process's writers
std::map<std::string, CacheEntry>& Cache()
{
    static auto* cache = new std::map<std::string, CacheEntry>; // usable from other libraries' static destructors
    return *cache;
}

// Reads and parses the hive file of `hive` at `path`, in the folder open as `folder`. A missing file is an empty hive.
Status Load(Hive hive, int folder, const std::string& path, Signature& sig, std::unique_ptr<Key>& out)
{
    // Non-blocking, so a FIFO planted in the folder cannot hang the caller; only a regular file is read, and never
    // through a symbolic link.
    Fd fd(::openat(folder, HiveFileName(hive), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW));
    if (fd.get() < 0) {
        if (errno == ENOENT) {
            sig = Signature{};
            out = std::make_unique<Key>();
            return ERROR_SUCCESS;
        }
        return errno == ELOOP ? FailUntrusted(path, false, "is a symbolic link") : FailReading(path, errno);
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0)
        return FailReading(path, errno);
    if (!S_ISREG(st.st_mode))
        return FailDamaged(path, "is no regular file");
    if (Status s = CheckTrustedFile(hive, path, st); s != ERROR_SUCCESS)
        return s;
    if (static_cast<std::size_t>(st.st_size) > kComRtRegistryMaxFileBytes)
        return FailDamaged(path, "is larger than the 16 MiB a hive may have");
    std::string text;
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd.get(), buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return FailReading(path, errno);
        }
        if (n == 0)
            break;
        text.append(buf, static_cast<std::size_t>(n));
        if (text.size() > kComRtRegistryMaxFileBytes) // grown since the check above
            return FailDamaged(path, "is larger than the 16 MiB a hive may have");
    }
    auto parsed = Parse(text);
    if (!parsed)
        return FailDamaged(path, "is damaged (it is no well-formed hive file)");
    sig = SignatureOf(st);
    out = std::move(*parsed);
    return ERROR_SUCCESS;
}

bool WriteAll(int fd, const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Holds the cross-process lock of a hive's folder, and the folder open.
class DirectoryLock {
public:
    Status Acquire(Hive hive, const std::string& dir, mode_t mode)
    {
        if (dir.empty())
            return FailNoUserRegistry(NoUserRegistryReason());
        int opened = -1;
        if (Status s = OpenFolderForChange(hive, dir, mode, opened); s != ERROR_SUCCESS)
            return s;
        folder_.reset(opened);
        dir_ = dir;
        std::string path = dir + "/.lock";
        // Never through a symbolic link, and only a regular file: a planted link or FIFO fails the change.
        Fd fd(::openat(folder_.get(), ".lock", O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY,
                       0600));
        if (fd.get() < 0)
            return errno == ELOOP ? FailLockFile(path) : FailWriting(path, errno);
        struct stat st {};
        if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
            return FailLockFile(path);
        while (::flock(fd.get(), LOCK_EX) != 0) {
            if (errno != EINTR)
                return FailLocking(path, errno);
        }
        lock_.reset(fd.release());
        return ERROR_SUCCESS;
    }
    int Folder() const { return folder_.get(); }
    const std::string& Path() const { return dir_; }

private:
    Fd folder_;
    std::string dir_;
    Fd lock_; // closing drops the flock
};

// The current version of the hive file at `path` as a tree of its own: a copy of the cached one while the file is
// still that version, else read afresh. Called under the cross-process lock, so the file cannot change meanwhile.
Status LoadCurrent(Hive hive, const DirectoryLock& folder, const std::string& path, std::unique_ptr<Key>& root)
{
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        struct stat current {};
        auto cached = Cache().find(path);
        if (cached != Cache().end() &&
            ::fstatat(folder.Folder(), HiveFileName(hive), &current, AT_SYMLINK_NOFOLLOW) == 0 &&
            cached->second.sig == SignatureOf(current)) {
            root = cached->second.root->Clone();
            return ERROR_SUCCESS;
        }
    }
    Signature sig;
    return Load(hive, folder.Folder(), path, sig, root);
}

// Every writer holds its folder's lock while its temporary exists, so a temporary met under the lock belongs to a
// writer killed half-way when its process is gone, or when it is older than any write takes (a process of another
// namespace, a number reused).
constexpr time_t kStaleTemporarySeconds = 600;

// The process that made the temporary "<hive>.tmp.<pid>.<unique>"; 0 for another form of name.
pid_t TemporaryOwner(std::string_view rest)
{
    pid_t pid = 0;
    std::size_t i = 0;
    for (; i < rest.size() && rest[i] >= '0' && rest[i] <= '9' && pid < 100000000; ++i)
        pid = pid * 10 + (rest[i] - '0');
    return i > 0 && i < rest.size() && rest[i] == '.' ? pid : 0;
}

void RemoveStaleTemporaries(int dir)
{
    const int listing = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* folder = listing < 0 ? nullptr : ::fdopendir(listing);
    if (!folder) {
        if (listing >= 0)
            ::close(listing);
        return;
    }
    constexpr std::string_view kMark = ".hive.tmp.";
    const time_t now = ::time(nullptr);
    while (const dirent* entry = ::readdir(folder)) {
        const std::string_view name(entry->d_name);
        const std::size_t mark = name.find(kMark);
        if (mark == std::string_view::npos)
            continue;
        struct stat st {};
        if (::fstatat(::dirfd(folder), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        const pid_t owner = TemporaryOwner(name.substr(mark + kMark.size()));
        const bool gone = owner > 0 && ::kill(owner, 0) != 0 && errno == ESRCH;
        if (gone || now - st.st_mtim.tv_sec > kStaleTemporarySeconds)
            ::unlinkat(::dirfd(folder), entry->d_name, 0);
    }
    ::closedir(folder);
}

// A new file of a unique name beside the hive, created exclusively in `dir`: a link planted at a guessed name is
// never followed. -1 with errno on failure.
int CreateTemporary(int dir, Hive hive, std::string& name)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::uint64_t unique = 0;
        if (::getrandom(&unique, sizeof unique, 0) != static_cast<ssize_t>(sizeof unique))
            unique = static_cast<std::uint64_t>(::time(nullptr)) * 1000003u + static_cast<std::uint64_t>(attempt);
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, "%016llx", static_cast<unsigned long long>(unique));
        name = std::string(HiveFileName(hive)) + ".tmp." + std::to_string(::getpid()) + "." + suffix;
        const int fd = ::openat(dir, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// Writes the tree to the hive file at `path` in the locked folder through a new file renamed over it, and caches
// it. Every step goes through the folder's descriptor; the path is only checked to lead there still, so that the
// caller is told when the folder was swapped for another.
Status WriteHive(const DirectoryLock& folder, Hive hive, const std::string& path, std::unique_ptr<Key> root)
{
    std::string text = Serialize(*root);
    const int dir = folder.Folder();
    RemoveStaleTemporaries(dir);
    std::string temp;
    {
        Fd fd(CreateTemporary(dir, hive, temp));
        if (fd.get() < 0)
            return FailWriting(folder.Path() + "/" + temp, errno);
        if (::fchmod(fd.get(), 0644) != 0 || !WriteAll(fd.get(), text) || ::fdatasync(fd.get()) != 0) {
            const int error = errno;
            ::unlinkat(dir, temp.c_str(), 0);
            return FailWriting(path, error);
        }
    }
    if (Status s = CheckStillThere(folder.Path(), dir); s != ERROR_SUCCESS) {
        ::unlinkat(dir, temp.c_str(), 0);
        return s;
    }
    if (::renameat(dir, temp.c_str(), dir, HiveFileName(hive)) != 0) {
        const int error = errno;
        ::unlinkat(dir, temp.c_str(), 0);
        return FailWriting(path, error);
    }
    struct stat st {};
    std::lock_guard<std::mutex> lock(g_mutex);
    if (::fstatat(dir, HiveFileName(hive), &st, AT_SYMLINK_NOFOLLOW) == 0)
        Cache()[path] = CacheEntry{SignatureOf(st), std::shared_ptr<const Key>(std::move(root))};
    return ERROR_SUCCESS;
}

// The machine folder is readable by all; a user's own folder, or one that COMRT_REGISTRY_DIR names, by its owner.
mode_t FolderMode(Hive hive)
{
    return hive == Hive::LocalMachine && !FolderFromEnvironment() ? 0755 : 0700;
}

std::string HivePath(Hive hive)
{
    return HiveFolder(hive) + "/" + HiveFileName(hive);
}

// The changes one thread gathers between BeginChange and EndChange.
struct Batch {
    int depth = 0;
    std::map<std::string, std::unique_ptr<DirectoryLock>> locks; // by folder, held to the end
    std::map<Hive, std::string> paths;
    std::map<Hive, const DirectoryLock*> folders;
    std::map<Hive, std::unique_ptr<Key>> roots;
    std::set<Hive> modified;
};

thread_local std::unique_ptr<Batch> t_batch;

// The lock of the hive's folder, taken at the first access. One folder may serve both hives, and the machine's owner
// is trusted for the one but not for the other, so the folder is checked for each hive.
Status LockFolder(Batch& batch, Hive hive, const DirectoryLock*& out)
{
    const std::string dir = HiveFolder(hive);
    auto held = batch.locks.find(dir);
    if (held != batch.locks.end()) {
        struct stat st {};
        if (::fstat(held->second->Folder(), &st) != 0)
            return FailReading(dir + "/", errno);
        out = held->second.get();
        return CheckTrustedFolder(hive, dir, st);
    }
    auto lock = std::make_unique<DirectoryLock>();
    if (Status s = lock->Acquire(hive, dir, FolderMode(hive)); s != ERROR_SUCCESS)
        return s;
    out = lock.get();
    batch.locks.emplace(dir, std::move(lock));
    return ERROR_SUCCESS;
}

// The batch's own copy of the hive, taken under the lock of its folder at the first access. The machine folder is
// locked first, at the batch's first access, so that two batches take their locks in one order; a user who may
// not write it still changes the hive of its own.
Status BatchRoot(Batch& batch, Hive hive, Key*& out)
{
    const DirectoryLock* folder = nullptr;
    if (batch.paths.empty() && LockFolder(batch, Hive::LocalMachine, folder) != ERROR_SUCCESS)
        Forget();
    std::unique_ptr<Key>& root = batch.roots[hive];
    if (!root) {
        Status s = LockFolder(batch, hive, folder);
        const std::string path = HivePath(hive);
        if (s == ERROR_SUCCESS)
            s = LoadCurrent(hive, *folder, path, root);
        if (s != ERROR_SUCCESS) {
            batch.roots.erase(hive);
            return s;
        }
        batch.paths[hive] = path;
        batch.folders[hive] = folder;
    }
    out = root.get();
    return ERROR_SUCCESS;
}

} // namespace

Status Snapshot(Hive hive, std::shared_ptr<const Key>& out)
{
    // Within a change the thread reads what it has changed so far; when the store cannot be locked, it reads as
    // any reader does, and the first change reports why. A folder that does not exist holds an empty hive, read
    // without making the folder for its lock: a machine-wide registration does not make the user's folder.
    // Without a registry of its own, the process's HKEY_CURRENT_USER is empty.
    const std::string dir = HiveFolder(hive);
    struct stat folderStat {};
    if (t_batch && (t_batch->roots.count(hive) || (!dir.empty() && ::stat(dir.c_str(), &folderStat) == 0))) {
        Key* pending = nullptr;
        if (BatchRoot(*t_batch, hive, pending) == ERROR_SUCCESS) {
            out = std::shared_ptr<const Key>(pending->Clone());
            return ERROR_SUCCESS;
        }
        Forget();
    }
    int opened = -1;
    if (!dir.empty()) {
        if (Status s = OpenTrustedFolder(hive, dir, opened); s != ERROR_SUCCESS)
            return Publish(s);
    }
    Fd folder(opened);
    if (folder.get() < 0) {
        static const auto* empty = new std::shared_ptr<const Key>(std::make_shared<const Key>());
        out = *empty;
        return ERROR_SUCCESS;
    }
    std::string path = HivePath(hive);
    struct stat st {};
    Signature now;
    if (::fstatat(folder.get(), HiveFileName(hive), &st, AT_SYMLINK_NOFOLLOW) == 0)
        now = SignatureOf(st);

    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = Cache().find(path);
    if (it != Cache().end() && it->second.sig == now) {
        out = it->second.root;
        return ERROR_SUCCESS;
    }
    Signature sig;
    std::unique_ptr<Key> root;
    if (Status s = Load(hive, folder.get(), path, sig, root); s != ERROR_SUCCESS)
        return Publish(s);
    std::shared_ptr<const Key> shared(std::move(root));
    Cache()[path] = CacheEntry{sig, shared};
    out = std::move(shared);
    return ERROR_SUCCESS;
}

Status Modify(Hive hive, const std::function<Status(Key& root, bool* modified)>& change)
{
    if (t_batch) {
        Key* pending = nullptr;
        if (Status s = BatchRoot(*t_batch, hive, pending); s != ERROR_SUCCESS)
            return Publish(s);
        // On a copy, so that a change that fails half-way leaves nothing of itself.
        std::unique_ptr<Key> copy = pending->Clone();
        bool modified = false;
        Status result = change(*copy, &modified);
        if (result != ERROR_SUCCESS || !modified)
            return result;
        t_batch->roots[hive] = std::move(copy);
        t_batch->modified.insert(hive);
        return ERROR_SUCCESS;
    }

    std::string path = HivePath(hive);

    // The cross-process lock first: it also keeps out this process's other writers, and a thread that holds it for
    // a whole change takes the mutex only briefly.
    DirectoryLock fileLock;
    if (Status s = fileLock.Acquire(hive, HiveFolder(hive), FolderMode(hive)); s != ERROR_SUCCESS)
        return Publish(s);

    std::unique_ptr<Key> root;
    if (Status s = LoadCurrent(hive, fileLock, path, root); s != ERROR_SUCCESS)
        return Publish(s);
    bool modified = false;
    Status result = change(*root, &modified);
    if (result != ERROR_SUCCESS || !modified)
        return result;
    return Publish(WriteHive(fileLock, hive, path, std::move(root)));
}

Status BeginChange()
{
    if (!t_batch)
        t_batch = std::make_unique<Batch>();
    ++t_batch->depth;
    return ERROR_SUCCESS;
}

Status EndChange()
{
    if (!t_batch)
        return ERROR_INVALID_FUNCTION;
    if (--t_batch->depth > 0)
        return ERROR_SUCCESS;
    std::unique_ptr<Batch> batch = std::move(t_batch);
    Status result = ERROR_SUCCESS;
    for (Hive hive : batch->modified) {
        Status s = WriteHive(*batch->folders[hive], hive, batch->paths[hive], std::move(batch->roots[hive]));
        if (result == ERROR_SUCCESS)
            result = Publish(s);
    }
    return result; // the locks go with the batch
}

} // namespace comrt_registry
