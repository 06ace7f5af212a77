// Every folder the loader searches for what a library loads, as it searches them: the subfolders below each run-path
// folder (glibc-hwcaps, tls, the platform's), a run-path folder that does not exist, and files of the right name
// built for another machine, which the loader passes over. The threats are planted by a second account, so the
// test needs root (as CI runs it).
#include "other_user.h"
#include "runpath_layout.h"

#include <comrt/trusted_library.h>

#include <gtest/gtest.h>

#include <elf.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <link.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class RunPathSearch : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "plants files as another user, which needs root";
        if (::getpwuid(kOtherUser) != nullptr)
            GTEST_SKIP() << "the id " << kOtherUser << " belongs to an account here";
        std::string pattern = (fs::temp_directory_path() / "comrt-search-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        base = pattern;
        ::chmod(base.c_str(), 0755);
    }
    void TearDown() override
    {
        std::error_code ignored;
        if (!base.empty())
            fs::remove_all(base, ignored);
    }

    // A fresh install below base/<row>: lib/libserver.so, lib/runpath-deps/<dep>, lib/runpath-deps/deeper/<leaf>.
    RunPathLayout Lay(int row) const
    {
        const std::string root = base + "/" + std::to_string(row);
        fs::create_directory(root);
        ::chmod(root.c_str(), 0755);
        return LayRunPath(root, false, RUNPATH_SERVER_PATH, RUNPATH_DEP_PATH, RUNPATH_LEAF_PATH);
    }
    static void Folder(const std::string& path, mode_t mode = 0755)
    {
        fs::create_directories(path);
        ::chmod(path.c_str(), mode);
    }
    // Whether the second account can put a library into `folder`: what makes a refusal matter.
    static std::string Plant(const std::string& folder)
    {
        return InChild(kOtherUser, [&] {
            const int fd = ::open((folder + "/libplanted.so").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
            if (fd < 0)
                return std::string("cannot");
            ::close(fd);
            return std::string("plants");
        });
    }
    static std::string Outcome(const std::string& server)
    {
        const ComRtTrustedFile file = ComRtOpenTrustedLibrary(server);
        if (file.fd >= 0)
            ::close(file.fd);
        return file.outcome == ComRtTrustedFile::Opened    ? "opened"
               : file.outcome == ComRtTrustedFile::Refused ? "refused " + file.refusal
                                                           : "failed " + std::to_string(file.error);
    }
    // A copy of `library` at `path` whose ELF header is changed by `edit`.
    static void Copy(const std::string& library, const std::string& path, const std::function<void(ElfW(Ehdr) &)>& edit)
    {
        std::ifstream in(library, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        edit(*reinterpret_cast<ElfW(Ehdr)*>(bytes.data()));
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        ::chmod(path.c_str(), 0644);
    }

    std::string base;
};

constexpr const char* kDep = "libcomrt_runpath_dep.so";

// Below a sound run-path folder the loader looks into glibc-hwcaps/<level>, tls/..., x86_64/... before the folder
// itself: one of them that the second account may write, or its own, is refused and named, wherever it nests.
TEST_F(RunPathSearch, EverySubfolderTheLoaderSearchesIsChecked)
{
    const struct {
        const char* label;
        std::string below; // the subfolder, below the server's run-path folder ("deps") or the dep's ("deeper")
        bool deeper;       // below the dep's run-path folder
        mode_t mode;       // its mode; 0: the second account's own, 0755 (the folders above it are root's, 0755)
        bool refused;
    } cases[] = {
        {"a hwcaps level others may write", "glibc-hwcaps/x86-64-v3", false, 0777, true},
        {"a hwcaps level the loader does not search here", "glibc-hwcaps/x86-64-v9", false, 0777, true},
        {"glibc-hwcaps itself others may write", "glibc-hwcaps", false, 0777, true},
        {"a hwcaps level of the second account", "glibc-hwcaps/x86-64-v2", false, 0, true},
        {"the platform folder below the dep's run path", "x86_64", true, 0777, true},
        {"tls others may write", "tls", false, 0777, true},
        {"a platform folder nested in tls", "tls/x86_64", false, 0777, true},
        {"three deep", "tls/x86_64/x86_64", true, 0, true},
        {"control: sound subfolders", "glibc-hwcaps/x86-64-v3", false, 0755, false},
        {"control: a folder the loader never searches", "data", false, 0777, false},
    };
    int row = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const RunPathLayout layout = Lay(++row);
        const std::string runPathFolder = c.deeper ? layout.deeper : layout.deps;
        const std::string folder = runPathFolder + "/" + c.below;
        Folder(folder, c.mode == 0 ? 0755 : c.mode);
        if (c.mode == 0) {
            ASSERT_EQ(::chown(folder.c_str(), kOtherUser, kOtherUser), 0);
        }
        const std::string outcome = Outcome(layout.server);
        if (!c.refused) {
            EXPECT_EQ(outcome, "opened");
            continue;
        }
        EXPECT_EQ(Plant(folder), "plants");
        const std::string loader = c.deeper ? layout.dep : layout.server;
        EXPECT_EQ(outcome.rfind("refused the library '" + loader + "' loads libraries from '" + runPathFolder +
                                    "' (its run path), below which the loader also searches '" + folder + "', and ",
                                0),
                  0u)
            << outcome;
        EXPECT_NE(outcome.find("the folder '" + folder + "' "), std::string::npos) << outcome;
    }
}

// What the loader would take from a subfolder is checked as what it takes from the folder itself, and a run-path
// folder that does not exist passes only where the second account cannot make it.
TEST_F(RunPathSearch, ALibraryInASubfolderAndAMissingRunPathFolderAreChecked)
{
    const std::string sticky = base + "/2/sticky";
    const struct {
        const char* label;
        std::function<std::string(const RunPathLayout&)> arrange; // the start of the outcome
    } cases[] = {
        {"a library in a sound subfolder, which the loader prefers",
         [&](const RunPathLayout& layout) {
             const std::string level = layout.deps + "/glibc-hwcaps/x86-64-v2", copy = level + "/" + kDep;
             Folder(level);
             fs::copy_file(layout.dep, copy);
             EXPECT_EQ(::chown(copy.c_str(), kOtherUser, kOtherUser), 0);
             return "refused the library '" + layout.server + "' loads '" + copy + "', and the file '" + copy +
                    "' belongs to user 54321";
         }},
        {"a missing run-path folder in a sticky folder",
         [&](const RunPathLayout& layout) {
             Folder(sticky, 01777);
             EXPECT_TRUE(RewriteRunPath(layout.server, sticky + "/missing"));
             return "refused the library '" + layout.server + "' loads libraries from '" + sticky +
                    "/missing' (its run path), and the folder '" + sticky +
                    "' may be written by its group or by others (mode 1777), so another user could make the "
                    "missing 'missing' in it";
         }},
        {"control: a missing run-path folder below root's",
         [&](const RunPathLayout& layout) {
             EXPECT_TRUE(RewriteRunPath(layout.server, base + "/3/missing"));
             return std::string("opened");
         }},
    };
    int row = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const RunPathLayout layout = Lay(++row);
        const std::string expected = c.arrange(layout);
        const std::string outcome = Outcome(layout.server);
        EXPECT_EQ(outcome.rfind(expected, 0), 0u) << outcome;
    }
    // What the second row guards against: the second account can make the missing folder.
    EXPECT_EQ(InChild(kOtherUser,
                      [&] { return std::string(::mkdir((sticky + "/missing").c_str(), 0755) == 0 ? "made" : "not"); }),
              "made");
}

// The loader passes over a file of the needed name that is built for another machine or class, and takes the next
// one: the check goes on to that one too.
TEST_F(RunPathSearch, ALibraryForAnotherMachineIsPassedOverAsTheLoaderDoes)
{
    const struct {
        const char* label;
        std::function<void(ElfW(Ehdr)&)> edit; // of the copy in the first run-path folder
        bool stops;                            // the loader stops at it: refused as it is
    } cases[] = {
        {"another machine", [](ElfW(Ehdr) & eh) { eh.e_machine = eh.e_machine == EM_AARCH64 ? EM_X86_64 : EM_AARCH64; },
         false},
        {"another class",
         [](ElfW(Ehdr) & eh) { eh.e_ident[EI_CLASS] = eh.e_ident[EI_CLASS] == ELFCLASS64 ? ELFCLASS32 : ELFCLASS64; },
         false},
        {"another byte order",
         [](ElfW(Ehdr) & eh) { eh.e_ident[EI_DATA] = eh.e_ident[EI_DATA] == ELFDATA2LSB ? ELFDATA2MSB : ELFDATA2LSB; },
         true},
    };
    int row = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const RunPathLayout layout = Lay(++row);
        const std::string first = base + "/" + std::to_string(row) + "/first";
        Folder(first);
        ASSERT_TRUE(RewriteRunPath(layout.server, first + ":" + layout.deps));
        Copy(layout.dep, first + "/" + kDep, c.edit);
        // The one the loader goes on to: taken when sound, refused when the second account's.
        if (!c.stops) {
            EXPECT_EQ(Outcome(layout.server), "opened");
        }
        ASSERT_EQ(::chown(layout.dep.c_str(), kOtherUser, kOtherUser), 0);
        const std::string outcome = Outcome(layout.server);
        const std::string expected =
            c.stops ? "refused the library '" + first + "/" + kDep + "' is an ELF file of another kind of machine"
                    : "refused the library '" + layout.server + "' loads '" + layout.dep + "', and the file '" +
                          layout.dep + "' belongs to user 54321";
        EXPECT_EQ(outcome.rfind(expected, 0), 0u) << outcome;
    }
}

} // namespace
