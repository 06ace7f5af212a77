// A registration whose type-library step fails: the steps before it keep what they wrote, and DllInstall's path
// undoes it by running the unregistration while still returning the registration's failure.

#include "com/module/DorvexModule.h"
#include "com/module/DorvexRegistrar.h"

#include <comrt/registry.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

constexpr HRESULT kInjected = static_cast<HRESULT>(0x80029C4Au); // TYPE_E_CANTLOADLIBRARY
constexpr const char* kModulePath = "/opt/dorvex/lib/libdorvex.so";

class FailingTypeLibrary : public CDorvexRegistrar {
public:
    FailingTypeLibrary() : CDorvexRegistrar(DorvexModule(), kModulePath) {}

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
    FailingTypeLibrary registrar;
    EXPECT_EQ(registrar.RegisterServer(GetParam()), kInjected);
    EXPECT_TRUE(Exists(inproc));
    EXPECT_TRUE(Exists("Dorvex.Dorvex"));

    EXPECT_EQ(registrar.Install(TRUE, GetParam() ? u"user" : nullptr), kInjected);
    for (const char* key : {"Dorvex.Dorvex.1", "Dorvex.Dorvex", "CLSID\\{ba6cae24-71aa-445d-8a18-ac7c563feadb}"})
        EXPECT_FALSE(Exists(key)) << key;
}

INSTANTIATE_TEST_SUITE_P(PerMachineAndPerUser, FailedInstall, ::testing::Bool());

} // namespace
