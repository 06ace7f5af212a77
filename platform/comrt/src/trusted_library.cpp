#include <comrt/trusted_library.h>

#include "elf_dynamic.h"
#include "trusted_folder.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <set>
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

// Walks the tree of what a library loads. Each library is checked once.
class Dependencies {
public:
    // Empty when what the library open as `fd` (at `path`, seen by the loader in the folder `origin`) loads passes;
    // else the refusal. `inherited`: the DT_RPATH folders of the libraries that load it, which the loader also
    // searches when it has no DT_RUNPATH.
    std::string Check(int fd, const std::string& path, const std::string& origin,
                      const std::vector<std::string>& inherited)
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
        std::vector<std::string> own;
        if (std::string why = RunPathFolders(path, origin, dynamic, own); !why.empty())
            return why;
        // The loader searches a DT_RPATH, then those of the libraries that loaded this one; a DT_RUNPATH alone.
        std::vector<std::string> search = own;
        std::vector<std::string> passedOn = dynamic.isRunPath ? std::vector<std::string>{} : own;
        passedOn.insert(passedOn.end(), inherited.begin(), inherited.end());
        if (!dynamic.isRunPath)
            search = passedOn;
        for (const std::string& name : dynamic.needed)
            if (std::string why = CheckNeeded(path, name, search, passedOn); !why.empty())
                return why;
        return {};
    }

private:
    // The folders of the run path of the library at `path`, each checked; one that does not exist is left out (the
    // folders above it passed, so no other user can make it).
    static std::string RunPathFolders(const std::string& path, const std::string& origin,
                                      const comrt_elf::Dynamic& dynamic, std::vector<std::string>& folders)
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
            if (checked.outcome == ComRtTrustedFile::Opened)
                folders.push_back(folder);
            else if (checked.error != ENOENT && checked.error != ENOTDIR)
                return "the folder " + Quoted(folder) + " of the run path of the library " + Quoted(path) +
                       " could not be checked (" + std::strerror(checked.error) + ")";
            if (end == dynamic.runPath.size())
                return {};
            start = end + 1;
        }
    }

    // The library `name` that the library at `path` needs, where the loader would find it in `search`.
    std::string CheckNeeded(const std::string& path, const std::string& name, const std::vector<std::string>& search,
                            const std::vector<std::string>& inherited)
    {
        std::vector<std::string> candidates;
        if (name.find('/') != std::string::npos) {
            if (name.front() != '/')
                return "the library " + Quoted(path) + " needs " + Quoted(name) +
                       ", a path that the loader would take from the current folder of the process";
            candidates.push_back(name);
        } else {
            for (const std::string& folder : search)
                candidates.push_back(folder + "/" + name);
        }
        for (const std::string& candidate : candidates) {
            ComRtTrustedFile file = ComRtOpenTrustedFile(candidate);
            if (file.outcome == ComRtTrustedFile::Failed && (file.error == ENOENT || file.error == ENOTDIR))
                continue;
            if (file.outcome == ComRtTrustedFile::Refused)
                return "the library " + Quoted(path) + " loads " + Quoted(candidate) + ", and " + file.refusal;
            if (file.outcome != ComRtTrustedFile::Opened)
                return "the library " + Quoted(path) + " loads " + Quoted(candidate) + ", which " +
                       (file.outcome == ComRtTrustedFile::NotRegular
                            ? std::string("is no regular file")
                            : "could not be checked (" + std::string(std::strerror(file.error)) + ")");
            const std::string why = Check(file.fd, file.path, FolderOf(candidate), inherited);
            ::close(file.fd);
            return why;
        }
        return {}; // the system's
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
