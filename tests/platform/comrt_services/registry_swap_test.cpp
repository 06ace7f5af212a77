// A folder of the registry swapped by someone who may write a folder above it: between the check and the write, or
// between making a folder and opening it. The change is refused with a text naming the folder, nothing is written
// where the swap points, and no mode is changed through a link.
#include "registry_fixture.h"
#include "thread_error.h"

#include "registry_making.h"

#include <comrt/registry.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string Text(const std::string& path)
{
    std::ifstream in(path);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::vector<std::string> Entries(const std::string& dir)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

mode_t ModeOf(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

std::string Replaced(const std::string& dir)
{
    return "The registry folder '" + dir + "' was replaced while this process changed it, so no change is made there";
}

class RegistrySwap : public TempRegistry {
protected:
    // What stands at `path` after the swap: a link to `target`, or (empty target) a folder of its own.
    static void SwapFor(const std::string& path, const std::string& target)
    {
        fs::rename(path, path + "-moved");
        if (target.empty())
            fs::create_directory(path);
        else
            fs::create_symlink(target, path);
    }
};

TEST_F(RegistrySwap, AFolderSwappedBeforeTheWriteIsNotWritten)
{
    for (const bool link : {true, false}) {
        SCOPED_TRACE(link ? "a link to another folder" : "another folder");
        const std::string reg = dir_ + (link ? "/reg-link" : "/reg-folder"), elsewhere = reg + "-elsewhere";
        ::setenv("COMRT_REGISTRY_DIR", reg.c_str(), 1);
        ASSERT_EQ(ComRtRegSetString(HKEY_CURRENT_USER, "Software\\Swap", "v", "before"), ERROR_SUCCESS);
        fs::create_directory(elsewhere);
        ::chmod(elsewhere.c_str(), 0700);

        ASSERT_EQ(ComRtRegBeginChange(), ERROR_SUCCESS);
        ASSERT_EQ(ComRtRegSetString(HKEY_CURRENT_USER, "Software\\Swap", "v", "after"), ERROR_SUCCESS);
        SwapFor(reg, link ? elsewhere : "");
        EXPECT_EQ(ComRtRegEndChange(), ERROR_ACCESS_DENIED);
        EXPECT_EQ(TakeThreadErrorText().rfind(Replaced(reg), 0), 0u);

        EXPECT_TRUE(fs::is_empty(elsewhere));
        if (!link) {
            EXPECT_TRUE(fs::is_empty(reg));
        }
        // The checked folder keeps its hive as it was, and no temporary.
        EXPECT_EQ(Entries(reg + "-moved"), (std::vector<std::string>{".lock", "HKEY_CURRENT_USER.hive"}));
        const std::string hive = Text(reg + "-moved/HKEY_CURRENT_USER.hive");
        EXPECT_NE(hive.find("before"), std::string::npos);
        EXPECT_EQ(hive.find("after"), std::string::npos);
    }
    ::setenv("COMRT_REGISTRY_DIR", dir_.c_str(), 1);
}

// The swap the hook makes on the folder that was just made.
std::string g_swapAt, g_swapTarget;

void SwapMadeFolder(const char* folder)
{
    if (folder == g_swapAt) {
        fs::rename(folder, g_swapAt + "-moved");
        fs::create_symlink(g_swapTarget, folder);
    }
}

TEST_F(RegistrySwap, AMadeFolderSwappedForALinkIsNeitherUsedNorChanged)
{
    const std::string file = dir_ + "/owned-file", folder = dir_ + "/owned-folder";
    std::ofstream(file) << "kept";
    ::chmod(file.c_str(), 0600);
    fs::create_directory(folder);
    ::chmod(folder.c_str(), 0750);
    const struct {
        const char* swapped; // below the new registry folder a/b
        std::string target;
        mode_t mode;
    } cases[] = {
        {"/a", file, 0600},
        {"/a", folder, 0750},
        {"/a/b", file, 0600},
        {"/a/b", folder, 0750},
    };
    comrt_registry::SetFolderMadeHook(SwapMadeFolder);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.swapped) + " -> " + c.target);
        std::error_code ignored;
        fs::remove_all(dir_ + "/a", ignored);
        fs::remove_all(dir_ + "/a-moved", ignored);
        ::setenv("COMRT_REGISTRY_DIR", (dir_ + "/a/b").c_str(), 1);
        g_swapAt = dir_ + c.swapped;
        g_swapTarget = c.target;

        EXPECT_EQ(ComRtRegSetString(HKEY_CURRENT_USER, "Software\\Swap", "v", "x"), ERROR_ACCESS_DENIED);
        EXPECT_EQ(TakeThreadErrorText().rfind(Replaced(g_swapAt), 0), 0u);
        EXPECT_EQ(ModeOf(c.target), c.mode);
        EXPECT_EQ(Text(file), "kept");
        EXPECT_TRUE(fs::is_empty(folder));
    }
    comrt_registry::SetFolderMadeHook(nullptr);
    ::setenv("COMRT_REGISTRY_DIR", dir_.c_str(), 1);
}

} // namespace
