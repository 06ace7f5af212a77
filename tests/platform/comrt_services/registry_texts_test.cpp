// What class creation and ProgID lookup say when the registry cannot serve them: the file, folder or library, the
// cause and what to do, in the thread's error information; and that a class being unregistered meanwhile is only
// ever "not registered".
#include "other_user.h"
#include "registry_fixture.h"
#include "test_server.h"
#include "thread_error.h"

#include <comrt/com.h>
#include <comrt/errorinfo.h>
#include <comrt/registry.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

class RegistryTexts : public TempRegistry {
protected:
    static std::string ClsidKey() { return "CLSID\\" + GuidToString(CLSID_TestServer); }
    static LONG Register(const std::string& path)
    {
        ComRtRegBeginChange();
        ComRtRegSetString(HKEY_CLASSES_ROOT, ClsidKey() + "\\InprocServer32", "", path);
        ComRtRegSetString(HKEY_CLASSES_ROOT, std::string(kTestServerProgId) + "\\CLSID", "",
                          GuidToString(CLSID_TestServer));
        return ComRtRegEndChange();
    }
    static LONG Unregister()
    {
        ComRtRegBeginChange();
        RegDeleteTreeA(HKEY_CLASSES_ROOT, ClsidKey().c_str());
        RegDeleteTreeA(HKEY_CLASSES_ROOT, kTestServerProgId);
        return ComRtRegEndChange();
    }
    static HRESULT Create()
    {
        IUnknown* object = nullptr;
        const HRESULT hr = CoCreateInstance(CLSID_TestServer, nullptr, CLSCTX_ALL, IID_IUnknown,
                                            reinterpret_cast<void**>(&object));
        if (object)
            object->Release();
        return hr;
    }
    static HRESULT FromProgId()
    {
        CLSID clsid;
        std::u16string progId = WidenLatin1(kTestServerProgId);
        return CLSIDFromProgID(progId.c_str(), &clsid);
    }
};

TEST_F(RegistryTexts, EachFailureNamesWhatStandsInTheWayAndWhatToDo)
{
    const std::string machineHive = HivePath("HKEY_LOCAL_MACHINE");
    const std::string moved = dir_ + "/moved/libserver.so";
    const struct {
        const char* label;
        bool asOtherUser; // root reads every folder, so a root run tries it as another user
        std::function<void()> arrange;
        std::function<HRESULT()> call;
        HRESULT expected;
        std::vector<std::string> says;
    } cases[] = {
        {"damaged hive", false, [&] { std::ofstream(machineHive) << "comrt-registry-hive 1\nnot a record\n"; },
         Create, REGDB_E_READREGDB,
         {"The registry file '" + machineHive + "' is damaged", "move it aside and register the drivers again"}},
        {"damaged hive, by ProgID", false,
         [&] { std::ofstream(machineHive) << "comrt-registry-hive 1\nnot a record\n"; }, FromProgId,
         REGDB_E_READREGDB, {"'" + machineHive + "' is damaged"}},
        {"unreadable folder", true, [&] { std::filesystem::permissions(dir_, std::filesystem::perms::none); },
         Create, REGDB_E_READREGDB,
         {"The registry folder '" + dir_ + "' may not be read by this user (Permission denied)",
          "chmod a+rX " + dir_, "COMRT_REGISTRY_DIR"}},
        {"moved library", false,
         [&] {
             std::filesystem::create_directories(dir_ + "/moved");
             std::filesystem::copy_file(TEST_SERVER_PATH, moved);
             ASSERT_EQ(Register(moved), ERROR_SUCCESS);
             std::filesystem::remove(moved);
         },
         Create, CO_E_DLLNOTFOUND,
         {"The library '" + moved + "' that is registered for the class " + GuidToString(CLSID_TestServer) +
              " does not exist: it was moved or deleted after it was registered",
          "comrt-regsvr register"}},
        {"not registered", false, [] {}, Create, REGDB_E_CLASSNOTREG,
         {"The class " + GuidToString(CLSID_TestServer) + " is not registered in the registry folder '" + dir_ + "'",
          "comrt-regsvr register"}},
        {"ProgID not registered", false, [] {}, FromProgId, CO_E_CLASSSTRING,
         {"The ProgID 'ComRtTest.Server.1' is not registered in the registry folder '" + dir_ + "'"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        c.arrange();
        const auto call = [&] {
            const HRESULT hr = c.call();
            return std::to_string(hr) + "\n" + TakeThreadErrorText("(none)");
        };
        const std::string outcome = c.asOtherUser && ::geteuid() == 0 ? InChild(kOtherUser, call) : call();
        EXPECT_EQ(outcome.substr(0, outcome.find('\n')), std::to_string(c.expected)) << outcome;
        const std::string description = outcome.substr(outcome.find('\n') + 1);
        for (const std::string& part : c.says)
            EXPECT_NE(description.find(part), std::string::npos) << description;
        std::filesystem::permissions(dir_, std::filesystem::perms::owner_all);
        std::filesystem::remove(machineHive);
    }
}

TEST_F(RegistryTexts, CreatingWhileAnotherThreadUnregistersIsNotRegisteredOrSuccess)
{
    constexpr int kCycles = 300;
    std::atomic<bool> finished{false};
    std::thread installer([&] {
        for (int i = 0; i < kCycles; ++i)
            if (Register(TEST_SERVER_PATH) != ERROR_SUCCESS || Unregister() != ERROR_SUCCESS)
                ADD_FAILURE() << "registration failed";
        finished = true;
    });
    int creates = 0;
    bool onlyExpected = true;
    while (!finished && onlyExpected) {
        SetErrorInfo(0, nullptr);
        const HRESULT hr = Create();
        const HRESULT byName = FromProgId();
        onlyExpected = (hr == S_OK || hr == REGDB_E_CLASSNOTREG) && (byName == S_OK || byName == CO_E_CLASSSTRING);
        EXPECT_TRUE(onlyExpected) << std::hex << hr << " " << byName << " after " << std::dec << creates
                                  << " creations: " << TakeThreadErrorText("(none)");
        ++creates;
    }
    installer.join();
}

} // namespace
