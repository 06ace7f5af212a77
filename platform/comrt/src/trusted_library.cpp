#include <comrt/trusted_library.h>

#include "elf_dynamic.h"
#include "trusted_folder.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <sys/auxv.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// More than real libraries load; a bound on what a crafted tree can make the check do.
constexpr std::size_t kMaxLibraries = 512;

std::string Quoted(const std::string& text)
{
    return "'" + text + "'";
}

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

// `entry` of a run path with $ORIGIN and ${ORIGIN} replaced by `origin`, as the loader replaces them ($ORIGIN only
// where no letter, digit or '_' follows).
std::string Expand(const std::string& entry, const std::string& origin)
{
    std::string out;
    for (std::size_t at = 0; at < entry.size();) {
        std::size_t length = 0;
        if (entry.compare(at, 9, "${ORIGIN}") == 0)
            length = 9;
        else if (entry.compare(at, 7, "$ORIGIN") == 0 &&
                 (at + 7 == entry.size() ||
                  !(std::isalnum(static_cast<unsigned char>(entry[at + 7])) || entry[at + 7] == '_')))
            length = 7;
        if (length != 0) {
            out += origin;
            at += length;
        } else {
            out += entry[at++];
        }
    }
    return out;
}

// More glibc-hwcaps subfolders than a loader knows; a bound on what a crafted tree can make the check do.
constexpr std::size_t kMaxHwcapsFolders = 64;
// The legacy subfolders nest as deep as tls/<platform>/<hwcap>.
constexpr int kLegacyDepth = 3;

// The names of the legacy subfolders that the loader may search below a run-path folder, nested: tls, the platform
// the kernel names (AT_PLATFORM) and the capability names the loader knows for this machine. More than this loader
// searches on this processor is checked, never fewer.
const std::vector<std::string>& LegacyNames()
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all{"tls"};
#if defined(__x86_64__)
        for (const char* name : {"x86_64", "haswell", "xeon_phi", "avx512_1"})
            all.emplace_back(name);
#endif
        if (const auto* platform = reinterpret_cast<const char*>(::getauxval(AT_PLATFORM)); platform && *platform)
            if (std::find(all.begin(), all.end(), platform) == all.end() && std::strchr(platform, '/') == nullptr)
                all.emplace_back(platform);
        return all;
    }();
    return names;
}

// Walks the tree of what a library loads. Each library is checked once.
class Dependencies {
public:
    // Per run-path folder, every folder the loader may search for a library there: the subfolders, then the folder.
    using Search = std::vector<std::vector<std::string>>;

    // Empty when what the library open as `fd` (at `path`, seen by the loader in the folder `origin`) loads passes;
    // else the refusal. `inherited`: the DT_RPATH folders of the libraries that load it, which the loader also
    // searches when it has no DT_RUNPATH.
    std::string Check(int fd, const std::string& path, const std::string& origin, const Search& inherited)
    {
        struct stat st {};
        if (::fstat(fd, &st) != 0)
            return "the library " + Quoted(path) + " could not be examined (" + std::strerror(errno) + ")";
        if (!seen_.insert({st.st_dev, st.st_ino}).second)
            return {};
        if (seen_.size() > kMaxLibraries)
            return "the library " + Quoted(path) + " is one of more than " + std::to_string(kMaxLibraries) +
                   " libraries that the one to load loads, more than are checked";
        comrt_elf::Dynamic dynamic;
        if (std::string why = comrt_elf::ReadDynamic(fd, dynamic); !why.empty())
            return "the library " + Quoted(path) + " " + why + ", so what it would load cannot be checked";
        Search own;
        if (std::string why = RunPathFolders(path, origin, dynamic, own); !why.empty())
            return why;
        // The loader searches a DT_RPATH, then those of the libraries that loaded this one; a DT_RUNPATH alone.
        Search search = own;
        Search passedOn = dynamic.isRunPath ? Search{} : own;
        passedOn.insert(passedOn.end(), inherited.begin(), inherited.end());
        if (!dynamic.isRunPath)
            search = passedOn;
        for (const std::string& name : dynamic.needed)
            if (std::string why = CheckNeeded(path, name, search, passedOn); !why.empty())
                return why;
        return {};
    }

private:
    // The folders of the run path of the library at `path`, each checked with the subfolders the loader searches
    // below it; one that does not exist is left out (the walk refuses it where another user could make it).
    static std::string RunPathFolders(const std::string& path, const std::string& origin,
                                      const comrt_elf::Dynamic& dynamic, Search& folders)
    {
        if (!dynamic.hasRunPath)
            return {};
        std::size_t start = 0;
        for (;;) {
            const std::size_t end = std::min(dynamic.runPath.find(':', start), dynamic.runPath.size());
            const std::string written = dynamic.runPath.substr(start, end - start);
            std::string folder = Expand(written, origin);
            while (folder.size() > 1 && folder.back() == '/')
                folder.pop_back();
            if (folder.empty() || folder.front() != '/')
                return "the library " + Quoted(path) + " has the run path entry " + Quoted(written) +
                       ", which is empty or relative: the loader would look for what the library loads below the "
                       "current folder of the process";
            if (folder.find('$') != std::string::npos)
                return "the library " + Quoted(path) + " has the run path entry " + Quoted(written) +
                       ", whose folder depends on the loader's substitutions, so it cannot be checked";
            const ComRtTrustedFile checked = ComRtOpenTrustedFolder(folder);
            if (checked.fd >= 0)
                ::close(checked.fd);
            if (checked.outcome == ComRtTrustedFile::Refused)
                return "the library " + Quoted(path) + " loads libraries from " + Quoted(folder) +
                       " (its run path), and " + checked.refusal;
            if (checked.outcome == ComRtTrustedFile::Opened) {
                std::vector<std::string> searched;
                if (std::string why = Subfolders(path, folder, searched); !why.empty())
                    return why;
                searched.push_back(folder);
                folders.push_back(std::move(searched));
            } else if (checked.error != ENOENT && checked.error != ENOTDIR)
                return "the folder " + Quoted(folder) + " of the run path of the library " + Quoted(path) +
                       " could not be checked (" + std::strerror(checked.error) + ")";
            if (end == dynamic.runPath.size())
                return {};
            start = end + 1;
        }
    }

    // One folder that the loader may search below the run-path folder `runPathFolder` of the library at `path`:
    // added to `found` when it is a folder that passes, left out when it is none; else the refusal.
    static std::string Subfolder(const std::string& path, const std::string& runPathFolder, const std::string& folder,
                                 std::vector<std::string>& found, int* fd = nullptr)
    {
        const ComRtTrustedFile checked = ComRtOpenTrustedFolder(folder);
        if (checked.outcome == ComRtTrustedFile::Opened) {
            found.push_back(folder);
            if (fd != nullptr)
                *fd = checked.fd;
            else
                ::close(checked.fd);
            return {};
        }
        const std::string where = "the library " + Quoted(path) + " loads libraries from " + Quoted(runPathFolder) +
                                  " (its run path), below which the loader also searches " + Quoted(folder);
        if (checked.outcome == ComRtTrustedFile::Refused)
            return where + ", and " + checked.refusal;
        if (checked.error == ENOENT || checked.error == ENOTDIR)
            return {};
        return where + ", which could not be checked (" + std::strerror(checked.error) + ")";
    }

    // The legacy subfolders below `folder` (tls, the platform, the capabilities, nested), each checked.
    static std::string Legacy(const std::string& path, const std::string& runPathFolder, const std::string& folder,
                              int depth, std::vector<std::string>& found)
    {
        for (const std::string& name : LegacyNames()) {
            const std::size_t before = found.size();
            if (std::string why = Subfolder(path, runPathFolder, folder + "/" + name, found); !why.empty())
                return why;
            if (found.size() == before || depth == kLegacyDepth)
                continue;
            const std::string below = found.back(); // a copy: what the call adds to `found` may move it
            if (std::string why = Legacy(path, runPathFolder, below, depth + 1, found); !why.empty())
                return why;
        }
        return {};
    }

    // Every folder the loader may search below the run-path folder `folder` before the folder itself, each
    // checked: glibc-hwcaps and whatever it holds (the loader's list depends on the processor and on its tunables),
    // and the legacy subfolders.
    static std::string Subfolders(const std::string& path, const std::string& folder, std::vector<std::string>& found)
    {
        int hwcaps = -1;
        std::vector<std::string> top;
        if (std::string why = Subfolder(path, folder, folder + "/glibc-hwcaps", top, &hwcaps); !why.empty())
            return why;
        if (hwcaps >= 0) {
            const int listing = ::openat(hwcaps, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            DIR* entries = listing < 0 ? nullptr : ::fdopendir(listing);
            const int error = errno;
            ::close(hwcaps);
            if (entries == nullptr) {
                if (listing >= 0)
                    ::close(listing);
                return "the folder " + Quoted(top.front()) + " below the run path of the library " + Quoted(path) +
                       " could not be listed (" + std::strerror(error) + ")";
            }
            std::vector<std::string> names;
            while (const dirent* entry = ::readdir(entries))
                if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                    names.emplace_back(entry->d_name);
            ::closedir(entries);
            if (names.size() > kMaxHwcapsFolders)
                return "the folder " + Quoted(top.front()) + " below the run path of the library " + Quoted(path) +
                       " holds more than " + std::to_string(kMaxHwcapsFolders) + " entries, more than are checked";
            std::sort(names.begin(), names.end(), std::greater<>()); // x86-64-v4 before -v3, as the loader goes
            for (const std::string& name : names)
                if (std::string why = Subfolder(path, folder, top.front() + "/" + name, found); !why.empty())
                    return why;
        }
        return Legacy(path, folder, folder, 1, found);
    }

    // The library `name` that the library at `path` needs, where the loader would find it in `search`.
    std::string CheckNeeded(const std::string& path, const std::string& name, const Search& search,
                            const Search& inherited)
    {
        Search candidates;
        if (name.find('/') != std::string::npos) {
            if (name.front() != '/')
                return "the library " + Quoted(path) + " needs " + Quoted(name) +
                       ", a path that the loader would take from the current folder of the process";
            candidates.push_back({name});
        } else {
            for (const std::vector<std::string>& folders : search) {
                candidates.emplace_back();
                for (const std::string& folder : folders)
                    candidates.back().push_back(folder + "/" + name);
            }
        }
        // Every file of the name in one run-path folder's search is checked: which of them the loader takes
        // depends on the processor. It goes on to the next run-path folder only when none is there.
        for (const std::vector<std::string>& group : candidates) {
            bool found = false;
            for (const std::string& candidate : group)
                if (std::string why = CheckCandidate(path, candidate, inherited, found); !why.empty())
                    return why;
            if (found)
                return {};
        }
        return {}; // the system's
    }

    // One file that the loader may take for a library that the library at `path` needs: `found` when it is one.
    std::string CheckCandidate(const std::string& path, const std::string& candidate, const Search& inherited,
                               bool& found)
    {
        ComRtTrustedFile file = ComRtOpenTrustedFile(candidate);
        if (file.outcome == ComRtTrustedFile::Failed && file.othersMayMake)
            return "the library " + Quoted(path) + " loads " + Quoted(candidate) + ", which does not exist, and " +
                   file.refusal;
        if (file.outcome == ComRtTrustedFile::Failed && (file.error == ENOENT || file.error == ENOTDIR))
            return {};
        if (file.outcome == ComRtTrustedFile::Refused)
            return "the library " + Quoted(path) + " loads " + Quoted(candidate) + ", and " + file.refusal;
        if (file.outcome != ComRtTrustedFile::Opened)
            return "the library " + Quoted(path) + " loads " + Quoted(candidate) + ", which " +
                   (file.outcome == ComRtTrustedFile::NotRegular
                        ? std::string("is no regular file")
                        : "could not be checked (" + std::string(std::strerror(file.error)) + ")");
        // The loader passes over a library of another machine or class and searches on; it was checked above, so
        // no other user can change that.
        if (comrt_elf::ForAnotherMachine(file.fd)) {
            ::close(file.fd);
            return {};
        }
        found = true;
        const std::string why = Check(file.fd, file.path, FolderOf(candidate), inherited);
        ::close(file.fd);
        return why;
    }

    std::set<std::pair<dev_t, ino_t>> seen_;
};

} // namespace

ComRtTrustedFile ComRtOpenTrustedLibrary(const std::string& path)
{
    ComRtTrustedFile file = ComRtOpenTrustedFile(path);
    if (file.outcome != ComRtTrustedFile::Opened)
        return file;
    // dlopen is given the checked path, every link resolved: its folder is the library's $ORIGIN.
    std::string why = Dependencies().Check(file.fd, file.path, FolderOf(file.path), {});
    if (why.empty())
        return file;
    ::close(file.fd);
    ComRtTrustedFile refused;
    refused.outcome = ComRtTrustedFile::Refused;
    refused.refusal = std::move(why);
    return refused;
}
