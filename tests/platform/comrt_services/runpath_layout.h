// Copies of the run path chain (runpath_server loads runpath_dep through $ORIGIN/runpath-deps, which loads
// runpath_leaf through $ORIGIN/deeper) laid out in a folder of a test's own: as an install lays them out, or with
// an absolute run path as a build tree has, or with any other run path written in the server's room for it.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

struct RunPathLayout {
    std::string server; // the server's copy
    std::string deps;   // the folder its run path names
    std::string dep;    // the library it loads from there
    std::string deeper; // the folder the dep's run path names
};

// Writes `runPath` over the server copy's run path, in the room the build left for it.
inline bool RewriteRunPath(const std::string& server, const std::string& runPath)
{
    std::string bytes;
    {
        std::ifstream in(server, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const std::size_t at = bytes.find("$ORIGIN/runpath-deps/");
    if (at == std::string::npos)
        return false;
    const std::size_t end = bytes.find('\0', at);
    if (end == std::string::npos || runPath.size() > end - at)
        return false;
    bytes.replace(at, end - at, runPath + std::string(end - at - runPath.size(), '\0'));
    std::ofstream(server, std::ios::binary | std::ios::trunc) << bytes;
    return true;
}

// The chain below `root`: root/lib/libserver.so, as installed ($ORIGIN/runpath-deps), or with `absolute` as a build
// tree: root/build/libserver.so whose run path names the folder root/build/deps-of-server by its absolute path.
inline RunPathLayout LayRunPath(const std::string& root, bool absolute, const char* server, const char* dep,
                                const char* leaf)
{
    namespace fs = std::filesystem;
    RunPathLayout layout;
    const std::string folder = root + (absolute ? "/build" : "/lib");
    layout.server = folder + "/libserver.so";
    layout.deps = folder + (absolute ? "/deps-of-server" : "/runpath-deps");
    layout.dep = layout.deps + "/" + fs::path(dep).filename().string();
    layout.deeper = layout.deps + "/deeper";
    fs::create_directories(layout.deeper);
    for (const std::string& made : {root, folder, layout.deps, layout.deeper})
        ::chmod(made.c_str(), 0755);
    fs::copy_file(server, layout.server, fs::copy_options::overwrite_existing);
    fs::copy_file(dep, layout.dep, fs::copy_options::overwrite_existing);
    fs::copy_file(leaf, layout.deeper + "/" + fs::path(leaf).filename().string(), fs::copy_options::overwrite_existing);
    if (absolute && !RewriteRunPath(layout.server, layout.deps))
        layout.server.clear();
    return layout;
}
