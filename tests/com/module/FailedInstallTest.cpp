// A registration whose type-library step fails: the steps before it keep what they wrote, and DllInstall's path
// undoes it by running the unregistration while still returning the registration's failure. A library that another
// user could replace is not registered at all, and the registry stays as it was.

#include "com/module/DorvexModule.h"
#include "com/module/DorvexRegistrar.h"

#include "platform/comrt_services/thread_error.h"

#include <comrt/com.h>
#include <comrt/module.h>
#include <comrt/registry.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

namespace {

constexpr HRESULT kInjected = static_cast<HRESULT>(0x80029C4Au); // TYPE_E_CANTLOADLIBRARY

class FailingTypeLibrary : public CDorvexRegistrar {
public:
    explicit FailingTypeLibrary(const std::string& path) : CDorvexRegistrar(DorvexModule(), path) {}

protected:
    HRESULT RegisterTypeLibrary(bool) override { return kInjected; }
};

class FailedInstall : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "dorvex-install-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        setenv("COMRT_REGISTRY_DIR", dir.c_str(), 1);
    }
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }

    // A file that stands for the library at `name` below the temporary folder; the registration never loads it, but
    // reads what it would load, so it is a shared library (a copy of the runtime's, which loads none of its own).
    std::string Library(const std::string& name) const
    {
        const std::string path = dir + "/" + name;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::filesystem::copy_file(ComRtModulePathOf(reinterpret_cast<const void*>(&CoCreateInstance)), path);
        return path;
    }
    std::string InprocServer() const
    {
        std::string path;
        ComRtRegGetString(GetParam() ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE,
                          "Software\\Classes\\CLSID\\{ba6cae24-71aa-445d-8a18-ac7c563feadb}\\InprocServer32", "", path);
        return path;
    }

    bool Exists(const std::string& key) const
    {
        HKEY handle = nullptr;
        if (RegOpenKeyExA(GetParam() ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE, ("Software\\Classes\\" + key).c_str(), 0,
                          KEY_READ, &handle) != ERROR_SUCCESS)
            return false;
        RegCloseKey(handle);
        return true;
    }

    std::string dir;
};

TEST_P(FailedInstall, RegistrationKeepsTheEarlierStepsAndInstallUndoesThem)
{
    const std::string inproc = "CLSID\\{ba6cae24-71aa-445d-8a18-ac7c563feadb}\\InprocServer32";
    FailingTypeLibrary registrar(Library("libdorvex.so"));
    EXPECT_EQ(registrar.RegisterServer(GetParam()), kInjected);
    EXPECT_TRUE(Exists(inproc));
    EXPECT_TRUE(Exists("Dorvex.Dorvex"));

    EXPECT_EQ(registrar.Install(TRUE, GetParam() ? u"user" : nullptr), kInjected);
    for (const char* key : {"Dorvex.Dorvex.1", "Dorvex.Dorvex", "CLSID\\{ba6cae24-71aa-445d-8a18-ac7c563feadb}"})
        EXPECT_FALSE(Exists(key)) << key;
}

TEST_P(FailedInstall, ALibraryAnotherUserCouldReplaceIsNotRegistered)
{
    const std::string trusted = Library("libdorvex.so");
    ASSERT_EQ(CDorvexRegistrar(DorvexModule(), trusted).RegisterServer(GetParam()), S_OK) << TakeThreadErrorText();
    const std::string shared = Library("shared/libdorvex.so");
    ASSERT_EQ(::chmod((dir + "/shared").c_str(), 0777), 0);
    CDorvexRegistrar replaceable(DorvexModule(), shared);
    const std::string says = "The library '" + shared + "' is not registered: the folder '" + dir +
                             "/shared' may be written by its group or by others (mode 0777), so another user could "
                             "replace or change the file: make it and every folder above it belong to root or to "
                             "this user and writable by its owner alone (chown, chmod go-w).";
    EXPECT_EQ(replaceable.RegisterServer(GetParam()), E_ACCESSDENIED);
    EXPECT_EQ(TakeThreadErrorText(), says);
    EXPECT_EQ(replaceable.Install(TRUE, GetParam() ? u"user" : nullptr), E_ACCESSDENIED);
    EXPECT_EQ(TakeThreadErrorText(), says);
    EXPECT_EQ(InprocServer(), trusted); // neither call touched the registration before
}

INSTANTIATE_TEST_SUITE_P(PerMachineAndPerUser, FailedInstall, ::testing::Bool());

} // namespace
