// Which registry folders and hives a process uses: only those no other user could change, no per-user registry
// without a home of its own, and the machine's entries only for root with another user's home. Each case runs in a
// child, most as a user without an account, so the test needs root (as CI runs it).
#include "other_user.h"
#include "thread_error.h"

#include <comrt/com.h>
#include <comrt/errorinfo.h>
#include <comrt/registry.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <pwd.h>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

// Runs registry reads and writes in child processes under chosen user ids and environments, and
// compares the start of each outcome with an expected text. The fixture first makes genuine hive
// files through the registry's own write call; Folder and Hive then lay out folders and hive
// copies with the owner and mode a case needs. Each row of the case table pairs such a layout with
// a user, an environment and the expected texts. The loop clears the last row's layout, arranges
// the new one, runs the child and checks the string it returns.
class RegistryTrust : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "switches to other users, which needs root";
        // The ids must have no account, so that the user database names no home for them: the "no
        // home" row counts on that.
        if (::getpwuid(kOtherUser) != nullptr || ::getpwuid(kThirdUser) != nullptr)
            GTEST_SKIP() << "the ids " << kOtherUser << " and " << kThirdUser << " belong to accounts here";
        std::string pattern = (fs::temp_directory_path() / "comrt-trust-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        // Set only once the folder exists, so TearDown has a reliable sign of what to remove.
        // mkdtemp makes the folder with mode 0700; the next line opens it, since children under
        // other ids must pass through it.
        base = pattern;
        ::chmod(base.c_str(), 0755);
        // The hives to plant, each with Software\Planted "who", written by the registry itself.
        if (const char* dir = std::getenv("COMRT_REGISTRY_DIR"))
            kept = dir;
        ::setenv("COMRT_REGISTRY_DIR", (base + "/made").c_str(), 1);
        // With COMRT_REGISTRY_DIR set, both hives land in base/made, from where Hive copies them
        // by name.
        ASSERT_EQ(ComRtRegSetString(HKEY_CURRENT_USER, "Software\\Planted", "who", "planted"), ERROR_SUCCESS);
        ASSERT_EQ(ComRtRegSetString(HKEY_LOCAL_MACHINE, "Software\\Planted", "who", "planted"), ERROR_SUCCESS);
    }
    void TearDown() override
    {
        // gtest calls TearDown even when SetUp skipped or failed. An empty base means that no
        // folder was made and the environment was not touched.
        if (base.empty())
            return;
        ::setenv("COMRT_REGISTRY_DIR", kept.c_str(), 1);
        // The overload with an error code does not throw, so a failed cleanup does not fail the
        // test.
        std::error_code ignored;
        fs::remove_all(base, ignored);
    }

    // A folder (and the missing ones above it) owned by `owner` with `mode`.
    void Folder(const std::string& path, uid_t owner, mode_t mode = 0700) const
    {
        fs::create_directories(path);
        // Walks up from `path` and stops at base, which keeps its owner: for base/a/b it changes
        // b, then a. Folders that already existed change owner too, so a later call for a deeper
        // path undoes an earlier owner above it. The mode goes to the last folder only.
        for (fs::path p = path; p.string().size() > base.size(); p = p.parent_path())
            if (::lchown(p.c_str(), owner, owner) != 0)
                ADD_FAILURE() << p;
        ::chmod(path.c_str(), mode);
    }
    // A copy of the planted hive of `hive` at `path`, owned by `owner` with `mode`.
    void Hive(const char* hive, const std::string& path, uid_t owner, mode_t mode = 0644) const
    {
        // copy_file makes no folders and throws when the target's folder is missing, so Folder has
        // to run first.
        fs::copy_file(base + "/made/" + hive + ".hive", path, fs::copy_options::overwrite_existing);
        if (::chown(path.c_str(), owner, owner) != 0 || ::chmod(path.c_str(), mode) != 0)
            ADD_FAILURE() << path;
    }

    // The temporary folder, empty until it exists, and the COMRT_REGISTRY_DIR from before the
    // test, which TearDown puts back.
    std::string base, kept;
};

// What a read of the planted value, or a write, gave: the status, then the value or the error's text.
std::string Outcome(LONG status, const std::string& value)
{
    // A good read gives "0: planted". The error text is taken only on failure, and in the child
    // that made the call.
    return std::to_string(status) + ": " + (status == ERROR_SUCCESS ? value : TakeThreadErrorText());
}

// The strings built first are pieces of the registry's messages and must match its wording
// exactly, so a message changed there has to be changed here too.
TEST_F(RegistryTrust, OnlyFoldersAndHivesNoOtherUserCouldChangeAreUsed)
{
    const std::string home = base + "/home", folder = home + "/.local/share/comrt-registry",
                      userHive = folder + "/HKEY_CURRENT_USER.hive", machine = base + "/machine",
                      machineHive = machine + "/HKEY_LOCAL_MACHINE.hive";
    // These are the starts of outcomes: notThere ends after the colon and accepts any text behind
    // it.
    const std::string ok = "0: planted", notThere = std::to_string(ERROR_FILE_NOT_FOUND) + ": ",
                      refused = std::to_string(ERROR_ACCESS_DENIED) + ": ";
    const std::string refusedFolder = refused + "The registry folder '" + folder + "' ",
                      refusedHive = refused + "The registry file '" + userHive + "' ";
    // Starts the refusal of a write where no per-user registry can be used. A read in those rows
    // expects notThere instead of a refusal, unlike the rows where the folder or hive itself is
    // refused.
    const std::string noUserRegistry = refused + "There is no registry for the current user: ";
    // A sound per-user registry. Other rows call this first and then spoil one owner or mode, so a
    // refusal can only come from that change.
    const auto ownUserRegistry = [&] {
        Folder(folder, kOtherUser);
        Hive("HKEY_CURRENT_USER", userHive, kOtherUser);
    };
    const auto rootsMachine = [&](mode_t mode) {
        // `mode` is gone once the outer lambda returns, and the row runs this one later, so it is
        // captured by copy.
        return [=, this] {
            Folder(machine, 0, 0755);
            Hive("HKEY_LOCAL_MACHINE", machineHive, 0, mode);
        };
    };
    // Selects which of HOME, XDG_DATA_HOME and COMRT_REGISTRY_DIR the child gets; the others are
    // unset. NoHome sets none, Machine and Dir both set COMRT_REGISTRY_DIR.
    enum class Env {
        Home,
        NoHome,
        EmptyHome,
        Machine,
        Xdg,
        Dir
    };
    // XDG_DATA_HOME for Env::Xdg, below a folder `above`; `target` a folder of root that a link may lead to.
    const std::string above = base + "/above", xdg = above + "/xdg", target = base + "/target";
    const std::string noXdgRegistry =
        noUserRegistry + "its folder '" + xdg + "/comrt-registry' lies where another user could change it: ";
    // Two owners, because whoever owns `above` can rename or replace xdg in it: a sound xdg is not
    // enough by itself.
    const auto xdgBelow = [&](uid_t aboveOwner, uid_t xdgOwner) {
        return [=, this] {
            Folder(xdg, xdgOwner, 0700); // gives `above` to the same owner, which the next line changes
            Folder(above, aboveOwner, 0755);
        };
    };
    // XDG_DATA_HOME a link of `owner` in a folder of root, to a folder of root.
    const auto linkOnTheWay = [&](uid_t owner) {
        // The folder holding the link and the folder it leads to are both root's, so a check of
        // the path's end alone would pass. Only the link's owner differs between the rows.
        return [=, this] {
            Folder(above, 0, 0755);
            Folder(target, 0, 0755);
            fs::create_directory_symlink(target, xdg);
            // lchown changes the link itself; chown would follow it and give away the target.
            if (::lchown(xdg.c_str(), owner, owner) != 0)
                ADD_FAILURE() << xdg;
        };
    };
    // COMRT_REGISTRY_DIR for Env::Dir: reached through `his` (the second account's folder, in a sticky one), or
    // missing below the sticky folder itself, where the second account can make it.
    const std::string sticky = base + "/sticky", his = sticky + "/his";
    const auto stickyFolder = [&] {
        Folder(sticky, 0, 01777);
        // Shows that the threat is real: the second account can make a folder here. The trial
        // folder is removed again, so the row starts with an empty one.
        EXPECT_EQ(InChild(kOtherUser,
                          [&] { return std::string(::mkdir((sticky + "/try").c_str(), 0755) == 0 ? "made" : "not"); }),
                  "made");
        ::rmdir((sticky + "/try").c_str());
    };
    const auto hisLinkToTarget = [&] {
        stickyFolder();
        Folder(his, kOtherUser, 0755);
        // Folder for `his` also gave the sticky folder above it to the second account. This gives
        // it back to root and leaves the row to test `his` and the link in it.
        if (::chown(sticky.c_str(), 0, 0) != 0 || ::chmod(sticky.c_str(), 01777) != 0)
            ADD_FAILURE() << sticky;
        Folder(target, 0, 0700);
        fs::create_directory_symlink(target, his + "/sub");
        if (::lchown((his + "/sub").c_str(), kOtherUser, kOtherUser) != 0)
            ADD_FAILURE() << his;
    };
    // The sticky bit only keeps users from removing or renaming each other's entries. Anyone may
    // still make a name that does not exist yet, so a missing folder here is refused.
    const std::string missingInSticky = "the folder '" + sticky +
                                        "' may be written by its group or by others (mode 1777), so another user "
                                        "could make the missing 'missing' in it";
    const struct {
        const char* label;
        uid_t user;
        Env env;
        // Runs as root in the parent, after the cleanup and before the child starts.
        std::function<void()> arrange;
        HKEY hive;
        std::string read;     // the start of the read's outcome
        // Empty means no write is tried; "0: " means the write must succeed.
        std::string write;    // the start of a write's outcome, when the case tries one
        std::string dir = {}; // COMRT_REGISTRY_DIR for Env::Dir
    } cases[] = {
        {"root: COMRT_REGISTRY_DIR through another user's link on the way", 0, Env::Dir, hisLinkToTarget,
         HKEY_LOCAL_MACHINE,
         refused + "The registry folder '" + his + "/sub/comrt-registry' lies where another user could change it: " +
             "the folder '" + his + "' belongs to user 54321, not to this user (0) or root",
         refused + "The registry folder '" + his + "/sub/comrt-registry' lies where", his + "/sub/comrt-registry"},
        {"root: COMRT_REGISTRY_DIR missing in a sticky folder", 0, Env::Dir, stickyFolder, HKEY_LOCAL_MACHINE,
         refused + "The registry folder '" + sticky +
             "/missing/reg' lies where another user could change it: " + missingInSticky,
         refused + "The registry folder '" + sticky +
             "/missing/reg' lies where another user could change it: " + missingInSticky,
         sticky + "/missing/reg"},
        {"root: COMRT_REGISTRY_DIR itself missing in a sticky folder", 0, Env::Dir, stickyFolder, HKEY_LOCAL_MACHINE,
         refused + "The registry folder '" + sticky + "/missing' does not exist, and the folder '" + sticky +
             "' above it may be written by its group or by others (mode 1777), so another user could make it",
         refused + "The registry folder '" + sticky + "/missing' does not exist", sticky + "/missing"},
        {"root: COMRT_REGISTRY_DIR missing below its own folder", 0, Env::Dir, [&] { Folder(target, 0, 0700); },
         HKEY_LOCAL_MACHINE, notThere, "0: ", target + "/missing/reg"},
        {"root: XDG_DATA_HOME missing in a sticky folder", 0, Env::Xdg, [&] { Folder(above, 0, 01777); },
         HKEY_CURRENT_USER, notThere,
         noXdgRegistry + "the folder '" + above +
             "' may be written by its group or by others (mode 1777), so another user could make the missing 'xdg' "
             "in it"},
        {"root: XDG_DATA_HOME below its own folders", 0, Env::Xdg, xdgBelow(0, 0), HKEY_CURRENT_USER, notThere, "0: "},
        {"root: XDG_DATA_HOME below a folder of another user", 0, Env::Xdg, xdgBelow(kOtherUser, 0), HKEY_CURRENT_USER,
         notThere, noXdgRegistry + "the folder '" + above + "' belongs to user 54321, not to this user (0) or root"},
        {"root: a link of another user on the way, swapped for a folder of root", 0, Env::Xdg, linkOnTheWay(kOtherUser),
         HKEY_CURRENT_USER, notThere,
         noXdgRegistry + "the symbolic link '" + xdg + "' belongs to user 54321, not to this user (0) or root"},
        {"root: a link of root on the way", 0, Env::Xdg, linkOnTheWay(0), HKEY_CURRENT_USER, notThere, "0: "},
        {"a user: XDG_DATA_HOME below a folder of a third user", kOtherUser, Env::Xdg, xdgBelow(kThirdUser, kOtherUser),
         HKEY_CURRENT_USER, notThere,
         noXdgRegistry + "the folder '" + above + "' belongs to user 54322, not to this user (54321) or root"},
        {"a user: XDG_DATA_HOME below a folder its group may write", kOtherUser, Env::Xdg,
         [&] {
             // The first call only builds the action, the second runs it; the mode is changed
             // afterwards because Folder sets 0755.
             xdgBelow(kOtherUser, kOtherUser)();
             ::chmod(above.c_str(), 0775);
         },
         HKEY_CURRENT_USER, notThere,
         noXdgRegistry + "the folder '" + above + "' may be written by its group (mode 0775; `chmod -R g-w " + above +
             "` lets it be used)"},
        {"own folder and hive", kOtherUser, Env::Home, ownUserRegistry, HKEY_CURRENT_USER, ok, "0: "},
        {"no home", kOtherUser, Env::NoHome, [] {}, HKEY_CURRENT_USER, notThere,
         noUserRegistry + "neither HOME nor the user database names a home for user 54321. Register for every "
                          "user (comrt-regsvr without --user)"},
        {"empty HOME", kOtherUser, Env::EmptyHome, [] {}, HKEY_CURRENT_USER, notThere, noUserRegistry + "neither"},
        {"symbolic link at the folder", kOtherUser, Env::Home,
         [&] {
             // The link and all it leads to belong to the user, and the hive there holds the
             // planted value. Only its being a link can cause the refusal, and following it would
             // show up as "0: planted".
             Folder(base + "/elsewhere", kOtherUser);
             Hive("HKEY_CURRENT_USER", base + "/elsewhere/HKEY_CURRENT_USER.hive", kOtherUser);
             // Stops one level short of the registry folder, whose place the link takes.
             Folder(home + "/.local/share", kOtherUser, 0755);
             fs::create_directory_symlink(base + "/elsewhere", folder);
             ::lchown(folder.c_str(), kOtherUser, kOtherUser);
         },
         HKEY_CURRENT_USER, refusedFolder + "is a symbolic link, so it is not used", refusedFolder},
        {"symbolic link at the hive", kOtherUser, Env::Home,
         [&] {
             // The folder is sound here, so the message must name the hive file.
             Folder(folder, kOtherUser);
             Hive("HKEY_CURRENT_USER", base + "/elsewhere.hive", kOtherUser);
             fs::create_symlink(base + "/elsewhere.hive", userHive);
             ::lchown(userHive.c_str(), kOtherUser, kOtherUser);
         },
         HKEY_CURRENT_USER, refusedHive + "is a symbolic link", ""},
        {"folder of another user", kOtherUser, Env::Home,
         [&] {
             // Only the folder changes hands; the hive in it stays the user's.
             ownUserRegistry();
             ::chown(folder.c_str(), kThirdUser, kThirdUser);
         },
         HKEY_CURRENT_USER, refusedFolder + "belongs to user 54322, not to this user (54321), so it is not used",
         refusedFolder},
        {"hive of another user", kOtherUser, Env::Home,
         [&] {
             ownUserRegistry();
             ::chown(userHive.c_str(), kThirdUser, kThirdUser);
         },
         HKEY_CURRENT_USER, refusedHive + "belongs to user 54322, not to this user (54321)", ""},
        {"group-writable folder", kOtherUser, Env::Home,
         [&] {
             ownUserRegistry();
             ::chmod(folder.c_str(), 0770);
         },
         HKEY_CURRENT_USER,
         refusedFolder + "may be written by its group (mode 0770; `chmod -R g-w " + folder + "` lets it be used)",
         refusedFolder},
        {"hive writable by others", kOtherUser, Env::Home,
         [&] {
             // 0646 lets others write but not the group, and the text still names both. Rows with
             // only the group's bit, 0770 and 0775, expect "by its group" and the chmod advice.
             ownUserRegistry();
             ::chmod(userHive.c_str(), 0646);
         },
         HKEY_CURRENT_USER, refusedHive + "may be written by its group or by others (mode 0646)", ""},
        {"root with another user's HOME", 0, Env::Home, ownUserRegistry, HKEY_CURRENT_USER, notThere,
         noUserRegistry + "this process runs as root with HOME '" + home +
             "' of user 54321 (as after sudo -E or su without -), so it uses the machine-wide entries only"},
        {"machine-wide of root", kOtherUser, Env::Machine, rootsMachine(0644), HKEY_LOCAL_MACHINE, ok, ""},
        {"machine-wide writable by others", kOtherUser, Env::Machine, rootsMachine(0666), HKEY_LOCAL_MACHINE,
         refused + "The registry file '" + machineHive + "' may be written by its group or by others (mode 0666)", ""},
        {"machine-wide of another user", kOtherUser, Env::Machine,
         [&] {
             rootsMachine(0644)();
             ::chown(machineHive.c_str(), kThirdUser, kThirdUser);
         },
         HKEY_LOCAL_MACHINE,
         refused + "The registry file '" + machineHive + "' belongs to user 54322, not to this user (54321) or root",
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::error_code ignored;
        // The rows share these paths, and a leftover would change the next layout or make creating
        // a link throw. base/made stays, as Hive copies from it. Removing a link leaves its
        // target, so `target` is cleared separately.
        fs::remove_all(home, ignored);
        fs::remove_all(machine, ignored);
        fs::remove_all(base + "/elsewhere", ignored);
        fs::remove_all(above, ignored);
        fs::remove_all(target, ignored);
        fs::remove_all(sticky, ignored);
        fs::remove(base + "/elsewhere.hive", ignored);
        // For root's rows the home belongs to the second account, which is what "root with another
        // user's HOME" needs. It comes before arrange, which may change owners and modes below it.
        Folder(home, c.user == 0 ? kOtherUser : c.user, 0755);
        c.arrange();
        // The environment changes in the child only, so no row's variables reach the next row; the
        // outcomes come back as the returned string.
        const std::string outcome = InChild(c.user, [&] {
            ::unsetenv("XDG_DATA_HOME");
            ::unsetenv("COMRT_REGISTRY_DIR");
            ::unsetenv("HOME");
            if (c.env == Env::Home)
                ::setenv("HOME", home.c_str(), 1);
            else if (c.env == Env::EmptyHome)
                ::setenv("HOME", "", 1);
            else if (c.env == Env::Machine)
                ::setenv("COMRT_REGISTRY_DIR", machine.c_str(), 1);
            else if (c.env == Env::Xdg)
                ::setenv("XDG_DATA_HOME", xdg.c_str(), 1);
            else if (c.env == Env::Dir)
                ::setenv("COMRT_REGISTRY_DIR", c.dir.c_str(), 1);
            std::string value;
            // `value` is both filled and passed on in one expression. That works in either order
            // of evaluation, since Outcome takes it by reference and reads it only after the call
            // has returned.
            std::string out = Outcome(ComRtRegGetString(c.hive, "Software\\Planted", "who", value), value);
            // Comes after the read and uses another key, so it cannot affect what the read found.
            // The newline is where the parent splits the two outcomes.
            if (!c.write.empty())
                out += "\n" + Outcome(ComRtRegSetString(c.hive, "Software\\Mine", "", "x"), "");
            return out;
        });
        // Without a write there is no newline: find gives npos and substr keeps the whole string.
        const std::string read = outcome.substr(0, outcome.find('\n'));
        // rfind with position 0 tests for a prefix: it gives 0 when the text starts with c.read
        // and npos otherwise.
        EXPECT_EQ(read.rfind(c.read, 0), 0u) << read;
        if (!c.write.empty()) {
            const std::string write = outcome.substr(outcome.find('\n') + 1);
            EXPECT_EQ(write.rfind(c.write, 0), 0u) << write;
        }
        // A refused path is never written: not through the link, not in the folder it leads to.
        if (c.write != "0: ") {
            // Both xdg and his/sub are links to target, so a write that followed either would
            // leave this folder. Rows whose write succeeds are left out, as "a link of root on the
            // way" rightly writes there.
            EXPECT_FALSE(fs::exists(target + "/comrt-registry")) << target;
            // Catches a refused write that had already made the missing folder on its way.
            EXPECT_FALSE(fs::exists(sticky + "/missing")) << sticky;
        }
    }
}

} // namespace
