// Which files the runtime opens as ones that decide what a process loads or does: only those that no other user could
// have put there or could replace, through folders and links of root or of the effective user alone.
#include "other_user.h"

#include <comrt/trusted_file.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class TrustedFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "comrt-trusted-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        base = pattern;
        ::chmod(base.c_str(), 0755);
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(base, ignored);
    }

    std::string Folder(const std::string& name, mode_t mode = 0755) const
    {
        const std::string path = base + "/" + name;
        fs::create_directories(path);
        ::chmod(path.c_str(), mode);
        return path;
    }
    std::string File(const std::string& name, mode_t mode = 0644) const
    {
        const std::string path = base + "/" + name;
        std::ofstream(path) << "content";
        ::chmod(path.c_str(), mode);
        return path;
    }
    std::string Link(const std::string& name, const std::string& target) const
    {
        const std::string path = base + "/" + name;
        fs::create_symlink(target, path);
        return path;
    }
    static void Own(const std::string& path, uid_t owner)
    {
        if (::lchown(path.c_str(), owner, owner) != 0)
            ADD_FAILURE() << path;
    }

    // What opening `path` gave: "opened <path the check resolved> <what the descriptor reads>", "failed <errno
    // text>", "not regular" or "refused <why>".
    static std::string Outcome(const std::string& path)
    {
        ComRtTrustedFile file = ComRtOpenTrustedFile(path);
        switch (file.outcome) {
        case ComRtTrustedFile::Opened: {
            char buffer[16] = {};
            const ssize_t n = ::read(file.fd, buffer, sizeof buffer - 1);
            ::close(file.fd);
            return "opened " + file.path + " " + std::string(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
        }
        case ComRtTrustedFile::Failed:
            return std::string("failed ") + std::strerror(file.error);
        case ComRtTrustedFile::NotRegular:
            return "not regular";
        case ComRtTrustedFile::Refused:
            return "refused " + file.refusal;
        }
        return "?";
    }

    std::string base;
};

constexpr const char* kSo = ", so another user could replace or change the file";

TEST_F(TrustedFile, OnlyFilesThatNoOtherUserCouldChangeAreOpened)
{
    Folder("lib");
    const std::string real = File("lib/libx.so.1.0");
    Folder("sticky", 01777);
    Folder("shared", 0775);
    Folder("open/deeper", 0755);
    ::chmod((base + "/open").c_str(), 0757);
    ::mkfifo((base + "/lib/fifo").c_str(), 0644);
    const struct {
        const char* label;
        std::function<std::string()> arrange; // returns the path to open
        std::string outcome;                  // its start
    } cases[] = {
        {"a file of this user's folders", [&] { return real; }, "opened " + real + " content"},
        {"the SONAME link beside it", [&] { return Link("lib/libx.so.1", "libx.so.1.0"); },
         "opened " + real + " content"},
        {"links and .. resolved step by step",
         [&] {
             Link("lib/up", "../lib/./libx.so.1.0");
             return Link("sticky/far", base + "/lib/up");
         },
         "opened " + real + " content"},
        {"an own file in a sticky folder that all may write", [&] { return File("sticky/own.so"); },
         "opened " + base + "/sticky/own.so content"},
        {"a relative path", [] { return std::string("lib/libx.so.1.0"); },
         "refused 'lib/libx.so.1.0' is no absolute path, so which file it names would depend on the process"},
        {"a missing file", [&] { return base + "/lib/none.so"; }, "failed No such file or directory"},
        {"a folder", [&] { return base + "/lib"; }, "not regular"},
        {"a FIFO", [&] { return base + "/lib/fifo"; }, "not regular"},
        {"a link loop", [&] { return Link("lib/loop", "loop"); }, "failed Too many levels of symbolic links"},
        {"a file its group may write", [&] { return File("lib/group.so", 0664); },
         "refused the file '" + base + "/lib/group.so' may be written by its group or by others (mode 0664)" + kSo +
             ": make it and every folder above it belong to root or to this user and writable by its owner alone "
             "(chown, chmod go-w)"},
        {"a folder its group may write", [&] { return File("shared/x.so"); },
         "refused the folder '" + base + "/shared' may be written by its group or by others (mode 0775)" + kSo},
        {"a folder further up that others may write", [&] { return File("open/deeper/x.so"); },
         "refused the folder '" + base + "/open' may be written by its group or by others (mode 0757)" + kSo},
        {"a trusted link into a folder others may write",
         [&] {
             File("shared/target.so");
             return Link("lib/to-shared", "../shared/target.so");
         },
         "refused the folder '" + base + "/shared' may be written by its group or by others (mode 0775)"},
        {"a link in a folder others may write", [&] { return Link("shared/link", real); },
         "refused the folder '" + base + "/shared' may be written by its group or by others (mode 0775)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string outcome = Outcome(c.arrange());
        EXPECT_EQ(outcome.rfind(c.outcome, 0), 0u) << outcome;
    }
}

// Owners other than root and the effective user: root passes nothing of another user (their home included), and
// another user passes its own and root's files only.
TEST_F(TrustedFile, FilesFoldersAndLinksOfAnotherUserAreRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "gives files to other users, which needs root";
    if (::getpwuid(kOtherUser) != nullptr || ::getpwuid(kThirdUser) != nullptr)
        GTEST_SKIP() << "the ids " << kOtherUser << " and " << kThirdUser << " belong to accounts here";
    const std::string home = Folder("home");
    Own(home, kOtherUser);
    const std::string inHome = File("home/libroot.so");
    Folder("lib");
    const std::string theirs = File("lib/theirs.so");
    Own(theirs, kOtherUser);
    const std::string thirds = File("lib/thirds.so");
    Own(thirds, kThirdUser);
    const std::string roots = File("lib/roots.so");
    Folder("sticky", 01777);
    const std::string planted = Link("sticky/planted", roots);
    Own(planted, kOtherUser);
    const std::string mine = File("home/mine.so");
    Own(mine, kOtherUser);

    const struct {
        const char* label;
        uid_t user;
        std::string path;
        std::string outcome;
    } cases[] = {
        {"root: another user's file", 0, theirs,
         "refused the file '" + theirs + "' belongs to user 54321, not to this user (0) or root" + kSo},
        {"root: its own file in another user's home", 0, inHome,
         "refused the folder '" + home + "' belongs to user 54321, not to this user (0) or root" + kSo},
        {"root: another user's link to its own file", 0, planted,
         "refused the symbolic link '" + planted + "' belongs to user 54321, not to this user (0) or root" + kSo},
        {"a user: its own file in its home", kOtherUser, mine, "opened " + mine + " content"},
        {"a user: root's file", kOtherUser, roots, "opened " + roots + " content"},
        {"a user: its own link to root's file", kOtherUser, planted, "opened " + roots + " content"},
        {"a user: a third user's file", kOtherUser, thirds,
         "refused the file '" + thirds + "' belongs to user 54322, not to this user (54321) or root" + kSo},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string outcome = InChild(c.user, [&] { return Outcome(c.path); });
        EXPECT_EQ(outcome.rfind(c.outcome, 0), 0u) << outcome;
    }
}

// A user's own group (named after it, its primary group, no member listed) holds nobody else: a umask of 002, which
// systems with such groups give their users, leaves the user's files and folders writable by it, and they are used.
// The same modes with a group that holds others are refused.
TEST_F(TrustedFile, TheGroupOfItsOwnerAloneMayWrite)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "gives files to another user, which needs root";
    const passwd* account = nullptr;
    ::setpwent();
    while (const passwd* pw = ::getpwent()) {
        const group* own = pw->pw_uid != 0 ? ::getgrgid(pw->pw_gid) : nullptr;
        if (own != nullptr && std::strcmp(own->gr_name, pw->pw_name) == 0 && own->gr_mem[0] == nullptr &&
            pw->pw_uid == pw->pw_gid) {
            account = pw;
            break;
        }
    }
    ::endpwent();
    if (account == nullptr)
        GTEST_SKIP() << "no account here has a group of its own";
    const uid_t user = account->pw_uid;
    const std::string folder = Folder("theirs", 0775), file = File("theirs/x.so", 0664);
    for (const std::string& path : {folder, file})
        ASSERT_EQ(::chown(path.c_str(), user, user), 0) << path;
    EXPECT_EQ(InChild(user, [&] { return Outcome(file); }), "opened " + file + " content");

    constexpr gid_t kSharedGroup = 65534; // a group named after no user that could own the file
    ASSERT_EQ(::chown(file.c_str(), user, kSharedGroup), 0);
    EXPECT_EQ(InChild(user, [&] { return Outcome(file); }).rfind("refused the file '" + file + "' may be written by "
                                                                 "its group or by others (mode 0664)", 0),
              0u);
}

} // namespace
