// What a registered library makes the loader load is checked as the library is: each folder of its run path, each
// library found there, and down the tree of what those load. Laid out as an install lays it out ($ORIGIN) and as a
// build tree does (absolute folders).
#include "other_user.h"
#include "registry_fixture.h"
#include "runpath_layout.h"
#include "thread_error.h"

#include <comrt/com.h>
#include <comrt/registry.h>

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr CLSID kRunPathServer = MakeGuid("{6F1D2C8A-3B7E-4E52-9A61-0C4D8E2F7A31}");
// What the server's class object answers once its run path chain has loaded.
constexpr HRESULT kChainLoaded = CLASS_E_CLASSNOTAVAILABLE;

class LoadedLibraries : public TempRegistry {
protected:
    // The server of `layout` registered and asked for its class object: the result and the error text.
    std::pair<HRESULT, std::string> Load(const RunPathLayout& layout)
    {
        EXPECT_EQ(ComRtRegSetString(HKEY_CLASSES_ROOT, "CLSID\\" + GuidToString(kRunPathServer) + "\\InprocServer32",
                                    "", layout.server),
                  ERROR_SUCCESS);
        IUnknown* object = nullptr;
        const HRESULT hr = CoGetClassObject(kRunPathServer, CLSCTX_INPROC_SERVER, nullptr, IID_IUnknown,
                                            reinterpret_cast<void**>(&object));
        EXPECT_EQ(object, nullptr);
        return {hr, TakeThreadErrorText("(none)")};
    }
};

TEST_F(LoadedLibraries, EveryFolderAndLibraryOfTheRunPathTreeIsChecked)
{
    const bool root = ::geteuid() == 0;
    const struct {
        const char* label;
        bool absolute;                                   // the build tree's shape, else the install's
        std::function<void(const RunPathLayout&)> spoil; // what the case changes
        HRESULT expected;
        std::function<std::string(const RunPathLayout&)> says; // a part of the refusal
        bool needsRoot = false;
    } cases[] = {
        {"installed, as made", false, [](const RunPathLayout&) {}, kChainLoaded, [](auto&) { return "(none)"; }},
        {"build tree, as made", true, [](const RunPathLayout&) {}, kChainLoaded, [](auto&) { return "(none)"; }},
        {"installed, the run path folder writable by all", false,
         [](const RunPathLayout& l) { ::chmod(l.deps.c_str(), 0777); }, E_ACCESSDENIED,
         [](const RunPathLayout& l) {
             return "loads libraries from '" + l.deps + "' (its run path), and the folder '" + l.deps +
                    "' may be written by its group or by others (mode 0777)";
         }},
        {"build tree, the run path folder writable by its group", true,
         [](const RunPathLayout& l) { ::chmod(l.deps.c_str(), 0775); }, E_ACCESSDENIED,
         [](const RunPathLayout& l) {
             return "loads libraries from '" + l.deps + "' (its run path), and the folder '" + l.deps +
                    "' may be written by its group (mode 0775; `chmod -R g-w " + l.deps + "` lets it be used)";
         }},
        {"installed, the run path folder of another user", false,
         [](const RunPathLayout& l) { ::chown(l.deps.c_str(), kOtherUser, kOtherUser); }, E_ACCESSDENIED,
         [](const RunPathLayout& l) { return "the folder '" + l.deps + "' belongs to user 54321, not to this user"; },
         true},
        {"the library found there writable by its group", false,
         [](const RunPathLayout& l) { ::chmod(l.dep.c_str(), 0664); }, E_ACCESSDENIED,
         [](const RunPathLayout& l) { return "loads '" + l.dep + "', and the file '" + l.dep + "' may be written"; }},
        {"what that library loads through its own run path", false,
         [](const RunPathLayout& l) { ::chmod(l.deeper.c_str(), 0777); }, E_ACCESSDENIED,
         [](const RunPathLayout& l) {
             return "the library '" + l.dep + "' loads libraries from '" + l.deeper +
                    "' (its run path), and the "
                    "folder '" +
                    l.deeper + "' may be written by its group or by others (mode 0777)";
         }},
        {"a relative run path", false, [](const RunPathLayout& l) { RewriteRunPath(l.server, "runpath-deps"); },
         E_ACCESSDENIED,
         [](const RunPathLayout&) {
             return "has the run path entry 'runpath-deps', which is empty or relative: the loader would look for "
                    "what the library loads below the current folder of the process";
         }},
        {"an empty run path entry", false,
         [](const RunPathLayout& l) { RewriteRunPath(l.server, "$ORIGIN/runpath-deps:"); }, E_ACCESSDENIED,
         [](const RunPathLayout&) { return "has the run path entry '', which is empty or relative"; }},
        {"a run path folder that does not exist, before the one that holds the library", false,
         [](const RunPathLayout& l) { RewriteRunPath(l.server, "$ORIGIN/none:${ORIGIN}/runpath-deps"); }, kChainLoaded,
         [](auto&) { return "(none)"; }},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.needsRoot && !root)
            continue;
        const RunPathLayout layout = LayRunPath(dir_ + "/case" + std::to_string(++n), c.absolute, RUNPATH_SERVER_PATH,
                                                RUNPATH_DEP_PATH, RUNPATH_LEAF_PATH);
        ASSERT_FALSE(layout.server.empty());
        c.spoil(layout);
        const auto [hr, text] = Load(layout);
        EXPECT_EQ(hr, c.expected) << text;
        EXPECT_NE(text.find(c.says(layout)), std::string::npos) << text;
    }
}

} // namespace
