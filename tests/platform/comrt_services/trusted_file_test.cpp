// Which files the runtime opens as ones that decide what a process loads or does: only those that no other user could
// have put there or could replace, through folders and links of root or of the effective user alone.
#include "other_user.h"

#include <comrt/trusted_file.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/xattr.h>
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
    // An access ACL that lets `user` write `path` (and search it, for a folder); the group's own entry stays
    // read-only, so the group bits show the mask. 0, or the errno.
    static int SetAclForUser(const std::string& path, uid_t user)
    {
        struct stat st {};
        ::stat(path.c_str(), &st);
        const std::uint16_t all = S_ISDIR(st.st_mode) ? 7 : 6, read = S_ISDIR(st.st_mode) ? 5 : 4;
        constexpr std::uint32_t kNoId = 0xFFFFFFFF;
        struct Entry {
            std::uint16_t tag, perm;
            std::uint32_t id;
        };
        // The kernel's xattr form: version 2, then entries ordered by tag (user, named user, group, mask, other).
        const Entry entries[] = {
            {0x01, all, kNoId}, {0x02, all, user}, {0x04, read, kNoId}, {0x10, all, kNoId}, {0x20, read, kNoId}};
        std::string value(4, '\0');
        value[0] = 2;
        for (const Entry& e : entries) {
            char bytes[8];
            std::memcpy(bytes, &e.tag, 2);
            std::memcpy(bytes + 2, &e.perm, 2);
            std::memcpy(bytes + 4, &e.id, 4);
            value.append(bytes, sizeof bytes);
        }
        return ::setxattr(path.c_str(), "system.posix_acl_access", value.data(), value.size(), 0) == 0 ? 0 : errno;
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
            return std::string("failed ") + std::strerror(file.error) +
                   (file.othersMayMake ? " (" + file.refusal + ")" : "");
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
        {"a missing file in a sticky folder that all may write", [&] { return base + "/sticky/none.so"; },
         "failed No such file or directory (the folder '" + base +
             "/sticky' may be written by its group or by others (mode 1777), so another user could make the missing "
             "'none.so' in it"},
        {"a missing folder in a sticky folder that all may write", [&] { return base + "/sticky/gone/x.so"; },
         "refused the folder '" + base +
             "/sticky' may be written by its group or by others (mode 1777), so another user could make the missing "
             "'gone' in it"},
        {"a missing folder below a folder only its owner may write", [&] { return base + "/lib/gone/x.so"; },
         "failed No such file or directory"},
        {"a folder", [&] { return base + "/lib"; }, "not regular"},
        {"a FIFO", [&] { return base + "/lib/fifo"; }, "not regular"},
        {"a link loop", [&] { return Link("lib/loop", "loop"); }, "failed Too many levels of symbolic links"},
        {"a file its group may write", [&] { return File("lib/group.so", 0664); },
         "refused the file '" + base + "/lib/group.so' may be written by its group (mode 0664; `chmod -R g-w " + base +
             "/lib` lets it be used)" + kSo +
             ": make it and every folder above it belong to root or to this user and writable by its owner alone "
             "(chown, chmod go-w)"},
        {"a folder its group may write", [&] { return File("shared/x.so"); },
         "refused the folder '" + base + "/shared' may be written by its group (mode 0775; `chmod -R g-w " + base +
             "/shared` lets it be used)" + kSo},
        {"a folder further up that others may write", [&] { return File("open/deeper/x.so"); },
         "refused the folder '" + base + "/open' may be written by its group or by others (mode 0757)" + kSo},
        {"a trusted link into a folder others may write",
         [&] {
             File("shared/target.so");
             return Link("lib/to-shared", "../shared/target.so");
         },
         "refused the folder '" + base + "/shared' may be written by its group (mode 0775;"},
        {"a link in a folder others may write", [&] { return Link("shared/link", real); },
         "refused the folder '" + base + "/shared' may be written by its group (mode 0775;"},
        {"a path that needs quoting in the command",
         [&] {
             Folder("it's here", 0775);
             return File("it's here/x.so");
         },
         "refused the folder '" + base + "/it's here' may be written by its group (mode 0775; `chmod -R g-w '" + base +
             "/it'\\''s here'` lets it be used)"},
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

// The kernel lets anyone whose credentials carry a file's group write it when the group may, however that is
// listed: another account's primary group (useradd -g), a supplementary group from /etc/group, from /etc/gshadow
// or from a second entry of the gid; and with an ACL, every named user and group, which the group bits (the mask)
// bound. None of that can be read whole by a process, so a group write bit is refused, even on a user's files in
// the group named after it that a umask of 002 leaves. Each row shows that another user can in fact write, and that
// the rule refuses; the control, that without the bit that user cannot, and the rule opens the file.
TEST_F(TrustedFile, AGroupWriteBitIsRefusedWhoeverTheGroupHolds)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "gives files to other users and runs as them, which needs root";
    if (::getpwuid(kOtherUser) != nullptr || ::getpwuid(kThirdUser) != nullptr)
        GTEST_SKIP() << "the ids " << kOtherUser << " and " << kThirdUser << " belong to accounts here";
    const uid_t owner = kOtherUser;
    const gid_t ownGroup = kOtherUser; // the owner's own group
    constexpr gid_t kSharedGroup = 65534;
    const struct {
        const char* label;
        ChildCredentials other; // who tries to write
        bool onFolder;          // the folder rather than the file carries the bit or the ACL
        mode_t mode;
        bool acl;               // an access ACL entry that lets `other` write
        gid_t group = ownGroup; // the file's and the folder's group
    } cases[] = {
        {"another account with the group as its primary one", {kThirdUser, ownGroup, {}}, false, 0664, false},
        {"a member however listed (group, gshadow, a second entry)",
         {kThirdUser, kThirdUser, {ownGroup}},
         false,
         0664,
         false},
        {"an ACL entry for another user on the file", {kThirdUser, kThirdUser, {}}, false, 0644, true},
        {"an ACL entry for another user on the folder", {kThirdUser, kThirdUser, {}}, true, 0755, true},
        {"the group's member under its own folder", {kThirdUser, kThirdUser, {ownGroup}}, true, 0775, false},
        {"a group named after no user, which others hold",
         {kThirdUser, kThirdUser, {kSharedGroup}},
         false,
         0664,
         false,
         kSharedGroup},
        {"control: no group write bit, no ACL", {kThirdUser, ownGroup, {ownGroup}}, false, 0644, false},
    };
    int row = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string folder = Folder("row" + std::to_string(++row), 0755);
        const std::string file = File("row" + std::to_string(row) + "/x.so", 0644);
        const std::string& target = c.onFolder ? folder : file;
        for (const std::string& path : {folder, file})
            ASSERT_EQ(::chown(path.c_str(), owner, c.group), 0) << path;
        ASSERT_EQ(::chmod(target.c_str(), c.mode), 0);
        const int error = c.acl ? SetAclForUser(target, kThirdUser) : 0;
        if (error == EOPNOTSUPP) {
            std::printf("skipped: the file system of %s keeps no ACL\n", target.c_str());
            continue;
        }
        ASSERT_EQ(error, 0) << std::strerror(error);
        struct stat st {};
        ASSERT_EQ(::stat(target.c_str(), &st), 0);
        const bool control = (st.st_mode & S_IWGRP) == 0;

        const std::string writes = InChild(c.other, [&] {
            const int fd = c.onFolder ? ::open((folder + "/planted.so").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644)
                                      : ::open(file.c_str(), O_WRONLY);
            if (fd < 0)
                return std::string("cannot write: ") + std::strerror(errno);
            ::close(fd);
            return std::string("writes");
        });
        EXPECT_EQ(writes, control ? "cannot write: Permission denied" : "writes");

        const std::string verdict = InChild(ChildCredentials{owner, ownGroup, {}}, [&] { return Outcome(file); });
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
        const std::string expected = control ? "opened " + file + " content"
                                             : std::string("refused the ") + (c.onFolder ? "folder '" : "file '") +
                                                   target + "' may be written by its group (mode " + mode +
                                                   "; `chmod -R g-w " + folder + "` lets it be used)" + kSo;
        EXPECT_EQ(verdict.rfind(expected, 0), 0u) << verdict;
    }
}

} // namespace
