#include "registry_fixture.h"

#include <comrt/registry.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <spawn.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

using namespace std::string_literals;

namespace {

class RegistryStandIn : public TempRegistry {};

// An open key closed at scope exit.
struct Key {
    HKEY h = nullptr;
    ~Key()
    {
        if (h)
            RegCloseKey(h);
    }
};

LONG Create(HKEY root, const char* path, Key& key, REGSAM sam = KEY_ALL_ACCESS)
{
    return RegCreateKeyExA(root, path, 0, nullptr, 0, sam, nullptr, &key.h, nullptr);
}

LONG SetSz(HKEY key, const char* name, const std::string& value, DWORD type = REG_SZ)
{
    return RegSetValueExA(key, name, 0, type, reinterpret_cast<const BYTE*>(value.c_str()),
                          static_cast<DWORD>(value.size() + 1));
}

std::string GetSz(HKEY root, const std::string& path, const std::string& name = "")
{
    std::string out;
    LONG s = ComRtRegGetString(root, path, name, out);
    return s == ERROR_SUCCESS ? out : "<error " + std::to_string(s) + ">";
}

std::vector<std::string> SubKeyNames(HKEY root, const char* path)
{
    std::vector<std::string> names;
    Key key;
    if (RegOpenKeyExA(root, path, 0, KEY_READ, &key.h) != ERROR_SUCCESS)
        return names;
    char name[256];
    DWORD len = sizeof name;
    for (DWORD i = 0;
         (len = sizeof name, RegEnumKeyExA(key.h, i, name, &len, nullptr, nullptr, nullptr, nullptr)) == ERROR_SUCCESS;
         ++i)
        names.emplace_back(name, len);
    return names;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST_F(RegistryStandIn, ValuesRoundTripWithTheWin32SizeProtocol)
{
    Key key;
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\IVI", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key.h,
                              &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    ASSERT_EQ(SetSz(key.h, "IviStandardRootDir", "/opt/ivi/"), ERROR_SUCCESS);
    ASSERT_EQ(SetSz(key.h, "Expand", "%HOME%/x", REG_EXPAND_SZ), ERROR_SUCCESS);
    ASSERT_EQ(SetSz(key.h, nullptr, "default text"), ERROR_SUCCESS);
    DWORD number = 0xA1B2C3D4;
    ASSERT_EQ(RegSetValueExA(key.h, "Number", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4), ERROR_SUCCESS);
    const BYTE blob[] = {0, 1, '\n', '%', 0xFF, 0};
    ASSERT_EQ(RegSetValueExA(key.h, "Blob\tname", 0, REG_BINARY, blob, sizeof blob), ERROR_SUCCESS);

    // Names are found in any case; sizes include the stored NUL.
    Key again;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "software\\ivi", 0, KEY_READ, &again.h), ERROR_SUCCESS);
    DWORD type = 0, size = 0;
    ASSERT_EQ(RegQueryValueExA(again.h, "ivistandardrootdir", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(size, 10u);
    char small[4] = {};
    size = sizeof small;
    EXPECT_EQ(RegQueryValueExA(again.h, "IviStandardRootDir", nullptr, &type, reinterpret_cast<BYTE*>(small), &size),
              ERROR_MORE_DATA);
    EXPECT_EQ(size, 10u);
    char exact[10];
    size = sizeof exact;
    ASSERT_EQ(RegQueryValueExA(again.h, "IviStandardRootDir", nullptr, &type, reinterpret_cast<BYTE*>(exact), &size),
              ERROR_SUCCESS);
    EXPECT_STREQ(exact, "/opt/ivi/");

    EXPECT_EQ(GetSz(HKEY_LOCAL_MACHINE, "SOFTWARE\\IVI", "Expand"), "%HOME%/x"); // not expanded
    EXPECT_EQ(GetSz(HKEY_LOCAL_MACHINE, "SOFTWARE\\IVI"), "default text");
    DWORD readNumber = 0;
    size = sizeof readNumber;
    ASSERT_EQ(RegQueryValueExA(again.h, "NUMBER", nullptr, &type, reinterpret_cast<BYTE*>(&readNumber), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(readNumber, number);
    BYTE readBlob[16];
    size = sizeof readBlob;
    ASSERT_EQ(RegQueryValueExA(again.h, "blob\tNAME", nullptr, &type, readBlob, &size), ERROR_SUCCESS);
    EXPECT_EQ(std::vector<BYTE>(readBlob, readBlob + size), std::vector<BYTE>(blob, blob + sizeof blob));

    EXPECT_EQ(RegQueryValueExA(again.h, "Missing", nullptr, nullptr, nullptr, nullptr), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(SetSz(again.h, "ReadOnly", "x"), ERROR_ACCESS_DENIED); // opened for reading only
    EXPECT_EQ(RegDeleteValueA(key.h, "Expand"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueA(key.h, "Expand"), ERROR_FILE_NOT_FOUND);

    // Re-creating the key with other case opens it; the case first given is kept.
    Key third;
    ASSERT_EQ(
        RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\ivi", 0, nullptr, 0, KEY_READ, nullptr, &third.h, &disposition),
        ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    EXPECT_EQ(SubKeyNames(HKEY_LOCAL_MACHINE, "software"), std::vector<std::string>{"IVI"});
}

TEST_F(RegistryStandIn, EnumerationFollowsTheWin32Protocol)
{
    Key key;
    ASSERT_EQ(Create(HKEY_CURRENT_USER, "Software\\Enum", key), ERROR_SUCCESS);
    for (const char* name : {"beta", "Alpha", "gamma_long_name"}) {
        Key child;
        ASSERT_EQ(Create(key.h, name, child), ERROR_SUCCESS);
    }
    ASSERT_EQ(SetSz(key.h, "second", "2"), ERROR_SUCCESS);
    ASSERT_EQ(SetSz(key.h, "first", "1"), ERROR_SUCCESS);

    EXPECT_EQ(SubKeyNames(HKEY_CURRENT_USER, "Software\\Enum"),
              (std::vector<std::string>{"Alpha", "beta", "gamma_long_name"}));
    char name[8];
    DWORD len = sizeof name;
    EXPECT_EQ(RegEnumKeyExA(key.h, 2, name, &len, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
    len = sizeof name;
    EXPECT_EQ(RegEnumKeyExA(key.h, 3, name, &len, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);

    // Values come in the order they were first set.
    char vname[16];
    BYTE data[8];
    DWORD vlen = sizeof vname, dlen = sizeof data, type = 0;
    ASSERT_EQ(RegEnumValueA(key.h, 0, vname, &vlen, nullptr, &type, data, &dlen), ERROR_SUCCESS);
    EXPECT_EQ(std::string(vname, vlen), "second");
    EXPECT_EQ(dlen, 2u);
    vlen = sizeof vname;
    dlen = sizeof data;
    EXPECT_EQ(RegEnumValueA(key.h, 2, vname, &vlen, nullptr, &type, data, &dlen), ERROR_NO_MORE_ITEMS);
}

TEST_F(RegistryStandIn, ClassesRootShowsTheUserKeyOverTheMachineKey)
{
    ASSERT_EQ(ComRtRegSetString(HKEY_LOCAL_MACHINE, "Software\\Classes\\Both", "", "machine"), ERROR_SUCCESS);
    ASSERT_EQ(ComRtRegSetString(HKEY_LOCAL_MACHINE, "Software\\Classes\\Both", "OnlyMachine", "m"), ERROR_SUCCESS);
    ASSERT_EQ(ComRtRegSetString(HKEY_LOCAL_MACHINE, "Software\\Classes\\Both\\FromMachine", "", "m"), ERROR_SUCCESS);
    ASSERT_EQ(ComRtRegSetString(HKEY_CURRENT_USER, "Software\\Classes\\both", "", "user"), ERROR_SUCCESS);
    ASSERT_EQ(ComRtRegSetString(HKEY_CURRENT_USER, "Software\\Classes\\both\\fromuser", "", "u"), ERROR_SUCCESS);
    ASSERT_EQ(ComRtRegSetString(HKEY_CURRENT_USER, "Software\\Classes\\both\\FROMMACHINE", "", "u"), ERROR_SUCCESS);
    ASSERT_EQ(ComRtRegSetString(HKEY_LOCAL_MACHINE, "Software\\Classes\\MachineOnly", "", "m"), ERROR_SUCCESS);

    EXPECT_EQ(GetSz(HKEY_CLASSES_ROOT, "Both"), "user");
    // The user key is the one seen: the machine key's values are hidden, the sub-keys of both are listed once.
    EXPECT_EQ(GetSz(HKEY_CLASSES_ROOT, "Both", "OnlyMachine"), "<error 2>");
    EXPECT_EQ(SubKeyNames(HKEY_CLASSES_ROOT, "Both"), (std::vector<std::string>{"FROMMACHINE", "fromuser"}));
    EXPECT_EQ(GetSz(HKEY_CLASSES_ROOT, "Both\\FromMachine"), "u");
    EXPECT_EQ(GetSz(HKEY_CLASSES_ROOT, "MachineOnly"), "m");
    EXPECT_EQ(SubKeyNames(HKEY_CLASSES_ROOT, ""), (std::vector<std::string>{"both", "MachineOnly"})); // HKCU's spelling

    // New keys through HKCR go to the machine hive; changes to a key the user hive holds stay there.
    ASSERT_EQ(ComRtRegSetString(HKEY_CLASSES_ROOT, "NewClass\\Sub", "", "new"), ERROR_SUCCESS);
    EXPECT_EQ(GetSz(HKEY_LOCAL_MACHINE, "Software\\Classes\\NewClass\\Sub"), "new");
    ASSERT_EQ(ComRtRegSetString(HKEY_CLASSES_ROOT, "Both", "Added", "a"), ERROR_SUCCESS);
    EXPECT_EQ(GetSz(HKEY_CURRENT_USER, "Software\\Classes\\Both", "Added"), "a");

    // Deleting the user key uncovers the machine one.
    ASSERT_EQ(RegDeleteTreeA(HKEY_CLASSES_ROOT, "Both"), ERROR_SUCCESS);
    EXPECT_EQ(GetSz(HKEY_CLASSES_ROOT, "Both"), "machine");
}

TEST_F(RegistryStandIn, DeleteKeyAndDeleteTree)
{
    ASSERT_EQ(ComRtRegSetString(HKEY_LOCAL_MACHINE, "Software\\Tree\\A\\B", "v", "1"), ERROR_SUCCESS);
    ASSERT_EQ(ComRtRegSetString(HKEY_LOCAL_MACHINE, "Software\\Tree\\C", "v", "2"), ERROR_SUCCESS);
    Key open;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Tree\\A\\B", 0, KEY_ALL_ACCESS, &open.h), ERROR_SUCCESS);

    EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, "Software\\Tree\\A"), ERROR_ACCESS_DENIED); // has a sub-key
    EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, "Software\\Tree\\Nothing"), ERROR_FILE_NOT_FOUND);
    ASSERT_EQ(RegDeleteTreeA(HKEY_LOCAL_MACHINE, "software\\tree\\a"), ERROR_SUCCESS);
    Key gone;
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Tree\\A\\B", 0, KEY_READ, &gone.h), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegQueryValueExA(open.h, "v", nullptr, nullptr, nullptr, nullptr), ERROR_KEY_DELETED);
    EXPECT_EQ(SetSz(open.h, "v", "x"), ERROR_KEY_DELETED); // a deleted key is not brought back
    Key child;
    EXPECT_EQ(Create(open.h, "Child", child), ERROR_KEY_DELETED);
    EXPECT_EQ(GetSz(HKEY_LOCAL_MACHINE, "Software\\Tree\\C", "v"), "2");

    // Without a sub-key name the key's content goes and the key stays.
    Key tree;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Tree", 0, KEY_ALL_ACCESS, &tree.h), ERROR_SUCCESS);
    ASSERT_EQ(SetSz(tree.h, "x", "y"), ERROR_SUCCESS);
    ASSERT_EQ(RegDeleteTreeA(tree.h, nullptr), ERROR_SUCCESS);
    EXPECT_TRUE(SubKeyNames(HKEY_LOCAL_MACHINE, "Software\\Tree").empty());
    EXPECT_EQ(RegQueryValueExA(tree.h, "x", nullptr, nullptr, nullptr, nullptr), ERROR_FILE_NOT_FOUND);
    ASSERT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, "Software\\Tree"), ERROR_SUCCESS);

    EXPECT_EQ(RegCloseKey(reinterpret_cast<HKEY>(&open)), ERROR_INVALID_HANDLE);
}

TEST_F(RegistryStandIn, MalformedHiveFilesFailWithoutBeingOverwritten)
{
    const std::string deep = [] {
        std::string path = "comrt-registry-hive 1\nK\t";
        for (int i = 0; i < 600; ++i)
            path += "k\\";
        return path + "\n";
    }();
    const std::string cases[] = {
        "not a hive at all\n",
        "comrt-registry-hive 1\nK\tSoftware\nV\tname\t1\ts:cut off", // no final newline
        "comrt-registry-hive 1\nV\tname\t1\ts:value before any key\n",
        "comrt-registry-hive 1\nK\tSoftware\nV\tname\t4\tx:abc\n", // odd hex digit count
        "comrt-registry-hive 1\nK\tSoftware\nV\tname\t99999999999\td:1\n",
        "comrt-registry-hive 1\nK\tSoftware\nV\tn%4\t1\ts:x\n", // cut escape
        "comrt-registry-hive 1\nK\tSoftware\nV\tdup\t1\ts:a\nV\tDUP\t1\ts:b\n",
        "comrt-registry-hive 1\nQ\tunknown record\n",
        "comrt-registry-hive 1\nK\tSoftware\\a%5Cb\n", // a separator inside a name
        "comrt-registry-hive 1\nK\tSo\0ft\n"s,
        deep,
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text.substr(0, 60));
        {
            std::ofstream(HivePath("HKEY_LOCAL_MACHINE"), std::ios::binary) << text;
        }
        Key key;
        EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software", 0, KEY_READ, &key.h), ERROR_BADDB);
        EXPECT_EQ(ComRtRegSetString(HKEY_LOCAL_MACHINE, "Software", "v", "x"), ERROR_BADDB);
        EXPECT_EQ(ReadFile(HivePath("HKEY_LOCAL_MACHINE")), text);
        // HKCR needs both hives; HKCU alone still works.
        EXPECT_EQ(GetSz(HKEY_CLASSES_ROOT, "Anything"), "<error 1009>");
        EXPECT_EQ(ComRtRegSetString(HKEY_CURRENT_USER, "Software", "v", "x"), ERROR_SUCCESS);
    }
    // An empty file is an empty hive.
    {
        std::ofstream(HivePath("HKEY_LOCAL_MACHINE"), std::ios::trunc);
    }
    EXPECT_EQ(ComRtRegSetString(HKEY_LOCAL_MACHINE, "Software", "v", "x"), ERROR_SUCCESS);
    EXPECT_EQ(GetSz(HKEY_LOCAL_MACHINE, "Software", "v"), "x");
}

TEST_F(RegistryStandIn, HiveFilesThatAreNoRegularFileOrTooLargeAreRefusedWithoutWaiting)
{
    const std::string hive = HivePath("HKEY_LOCAL_MACHINE");
    const struct {
        const char* label;
        std::function<void()> plant;
    } cases[] = {
        {"fifo", [&] { ASSERT_EQ(::mkfifo(hive.c_str(), 0600), 0); }},
        {"folder", [&] { std::filesystem::create_directory(hive); }},
        {"over the limit",
         [&] {
             std::ofstream(hive, std::ios::binary) << "comrt-registry-hive 1\n";
             std::filesystem::resize_file(hive, kComRtRegistryMaxFileBytes + 1);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        c.plant();
        Key key;
        EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software", 0, KEY_READ, &key.h), ERROR_BADDB);
        EXPECT_EQ(ComRtRegSetString(HKEY_LOCAL_MACHINE, "Software", "v", "x"), ERROR_BADDB);
        std::filesystem::remove_all(hive);
    }
    // A hive of exactly the limit is still read (here it fails only as a hive that cannot be parsed).
    std::ofstream(hive, std::ios::binary) << "comrt-registry-hive 1\n";
    std::filesystem::resize_file(hive, kComRtRegistryMaxFileBytes);
    EXPECT_EQ(GetSz(HKEY_LOCAL_MACHINE, "Software", "v"), "<error 1009>");
}

TEST_F(RegistryStandIn, LinksPlantedAtTheFilesItWritesAreNeverFollowed)
{
    const std::string victim = dir_ + "/victim";
    std::ofstream(victim) << "kept";
    // The temporary names an older writer used: now each write takes a fresh unique name.
    const std::string hive = HivePath("HKEY_LOCAL_MACHINE");
    std::filesystem::create_symlink(victim, hive + ".tmp." + std::to_string(::getpid()));
    EXPECT_EQ(ComRtRegSetString(HKEY_LOCAL_MACHINE, "Software", "v", "x"), ERROR_SUCCESS);
    EXPECT_EQ(GetSz(HKEY_LOCAL_MACHINE, "Software", "v"), "x");
    EXPECT_EQ(ReadFile(victim), "kept");
    size_t leftovers = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir_))
        leftovers += entry.path().filename().string().find(".tmp.") != std::string::npos;
    EXPECT_EQ(leftovers, 1u); // only the planted link

    // A link, or a FIFO, at the lock file fails the change and leaves the hive as it was.
    const std::string lock = dir_ + "/.lock";
    for (const bool fifo : {false, true}) {
        std::filesystem::remove(lock);
        if (fifo)
            ASSERT_EQ(::mkfifo(lock.c_str(), 0600), 0);
        else
            std::filesystem::create_symlink(victim, lock);
        EXPECT_EQ(ComRtRegSetString(HKEY_LOCAL_MACHINE, "Software", "v", "y"), ERROR_ACCESS_DENIED) << fifo;
        EXPECT_EQ(GetSz(HKEY_LOCAL_MACHINE, "Software", "v"), "x");
    }
    EXPECT_EQ(ReadFile(victim), "kept");
}

TEST_F(RegistryStandIn, AWriteRemovesTheTemporariesOfKilledWriters)
{
    // A process that has ended.
    pid_t gone = 0;
    char* argv[] = {const_cast<char*>("true"), nullptr};
    ASSERT_EQ(posix_spawnp(&gone, "true", nullptr, nullptr, argv, environ), 0);
    ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
    const std::string machine = HivePath("HKEY_LOCAL_MACHINE"), user = HivePath("HKEY_CURRENT_USER");
    const std::string dead = std::to_string(gone), alive = std::to_string(::getpid());
    const struct {
        std::string path;
        bool old;
        bool kept;
    } files[] = {
        {machine + ".tmp." + dead + ".a1b2c3", false, false}, // its writer is gone
        {user + ".tmp." + dead + ".d4e5f6", false, false},    // the other hive's, in the same folder
        {machine + ".tmp." + alive + ".g7h8i9", false, true}, // a live writer's, recent
        {machine + ".tmp." + alive + ".j0k1l2", true, false}, // older than any write takes
        {machine + ".tmp.m3n4o5", true, false},               // an older form of name, old
        {machine + ".tmp.p6q7r8", false, true},               // the same, recent
        {dir_ + "/notes.txt", true, true},                    // no temporary
    };
    for (const auto& f : files) {
        std::ofstream(f.path) << "partial";
        if (f.old)
            std::filesystem::last_write_time(f.path, std::filesystem::file_time_type::clock::now() -
                                                         std::chrono::hours(24));
    }
    ASSERT_EQ(ComRtRegSetString(HKEY_LOCAL_MACHINE, "Software", "v", "x"), ERROR_SUCCESS);
    for (const auto& f : files)
        EXPECT_EQ(std::filesystem::exists(f.path), f.kept) << f.path;
    EXPECT_EQ(GetSz(HKEY_LOCAL_MACHINE, "Software", "v"), "x");
}

TEST_F(RegistryStandIn, TwoProcessesWritingAtOnceLoseNothing)
{
    constexpr int kEach = 100;
    ASSERT_EQ(ComRtRegSetString(HKEY_LOCAL_MACHINE, "Software\\ComRtTest\\Shared", "parent", "p"), ERROR_SUCCESS);
    std::vector<pid_t> children;
    for (const char* prefix : {"one", "two"}) {
        std::string count = std::to_string(kEach);
        char* argv[] = {const_cast<char*>(REGISTRY_WRITER_PATH), const_cast<char*>(prefix), count.data(), nullptr};
        pid_t pid = 0;
        ASSERT_EQ(posix_spawn(&pid, REGISTRY_WRITER_PATH, nullptr, nullptr, argv, environ), 0);
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // This process sees the children's writes, and every one of them is there.
    std::set<std::string> names;
    Key key;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\ComRtTest\\Shared", 0, KEY_READ, &key.h), ERROR_SUCCESS);
    char name[64];
    DWORD len = sizeof name;
    for (DWORD i = 0;
         (len = sizeof name, RegEnumValueA(key.h, i, name, &len, nullptr, nullptr, nullptr, nullptr)) == ERROR_SUCCESS;
         ++i)
        names.emplace(name, len);
    EXPECT_EQ(names.size(), 2u * kEach + 1);
    for (int i = 0; i < kEach; ++i) {
        EXPECT_TRUE(names.count("one-" + std::to_string(i))) << i;
        EXPECT_TRUE(names.count("two-" + std::to_string(i))) << i;
    }
    EXPECT_EQ(GetSz(HKEY_LOCAL_MACHINE, "Software\\ComRtTest\\Shared", "two-7"), "two-7");
}

} // namespace
