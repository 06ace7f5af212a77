// Self-registration through the library's exports: the keys and values written per machine and per user, the
// DllInstall switch, re-registration, unregistration, and the library's version record.

#include "ServerFixture.h"

#include <comrt/module.h>

#include <vector>

namespace {

// Calls a COM server library's registration exports and compares the registry they leave behind
// with one table of expected values. Each test starts on the empty registry that the base
// fixture's SetUp points to, calls an export, and checks one hive for the entries and usually the
// other for their absence. The table is built from the library path that SetUp resolves, so it is
// complete only inside a running test. Two tests go further: one creates objects before and after
// an unregistration, the other reads the version block from the library file.
constexpr const char* kClsid = "{ba6cae24-71aa-445d-8a18-ac7c563feadb}";
constexpr const char* kLibid = "{28461a64-9e02-436d-8cb8-d1264af2b439}";
constexpr const char* kAppId = "{b1303c26-bb27-4be8-b8ab-6e83ca66ff16}";

// Keys are stored without the hive and the classes prefix, so one row serves both hives and both
// the presence and the absence checks.
struct ExpectedValue {
    std::string key; // below Software\Classes
    std::string name;
    std::string value;
};

class Registration : public ServerLibrary {
protected:
    // Every value the two scripts write, below a classes root.
    std::vector<ExpectedValue> ScriptValues() const
    {
        const std::string clsidKey = std::string("CLSID\\") + kClsid;
        // Takes what follows the last slash: "/opt/a/libx.so.1" gives "libx.so.1". Without a
        // slash, rfind returns npos, npos + 1 wraps to 0, and the whole string is kept.
        const std::string fileName = libraryPath.substr(libraryPath.rfind('/') + 1);
        return {
            {std::string("AppID\\") + kAppId, "", "DorvexLib"},
            {"AppID\\" + fileName, "AppID", kAppId},
            {"Dorvex.Dorvex.1", "", "Dorvex Class"},
            {"Dorvex.Dorvex.1\\CLSID", "", kClsid},
            {"Dorvex.Dorvex", "", "Dorvex Class"},
            {"Dorvex.Dorvex\\CLSID", "", kClsid},
            {"Dorvex.Dorvex\\CurVer", "", "Dorvex.Dorvex.1"},
            {clsidKey, "", "Dorvex Class"},
            {clsidKey, "AppID", kAppId},
            {clsidKey + "\\ProgID", "", "Dorvex.Dorvex.1"},
            {clsidKey + "\\VersionIndependentProgID", "", "Dorvex.Dorvex"},
            {clsidKey + "\\InprocServer32", "", libraryPath},
            {clsidKey + "\\InprocServer32", "ThreadingModel", "Both"},
            {clsidKey + "\\TypeLib", "", kLibid},
        };
    }

    // The other hive must hold none of these keys, so a test that has already written there has to
    // unregister or switch to a fresh registry first.
    void ExpectRegisteredIn(HKEY hive, HKEY otherHive)
    {
        for (const ExpectedValue& expected : ScriptValues()) {
            const std::string key = "Software\\Classes\\" + expected.key;
            EXPECT_EQ(Value(hive, key, expected.name.c_str()), expected.value) << key << " " << expected.name;
            // Tests the key and not the value, so even an empty key in the wrong hive fails.
            EXPECT_FALSE(KeyExists(otherHive, key)) << key;
        }
        // Type libraries are filed by library id, version, language and platform: here version
        // 1.1, the neutral language 0 and win64. The path sits at the platform level, the title at
        // the version level.
        const std::string typeLib = std::string("Software\\Classes\\TypeLib\\") + kLibid + "\\1.1";
        EXPECT_EQ(Value(hive, typeLib + "\\0\\win64"), libraryPath);
        EXPECT_EQ(Value(hive, typeLib), "IVI Dorvex 1.1 Type Library");
        EXPECT_FALSE(KeyExists(otherHive, typeLib));
    }

    void ExpectNothingRegisteredIn(HKEY hive)
    {
        for (const ExpectedValue& expected : ScriptValues())
            EXPECT_FALSE(KeyExists(hive, "Software\\Classes\\" + expected.key)) << expected.key;
        // Looks at the library id itself, one level above the version, so an emptied parent key
        // left behind is noticed too.
        EXPECT_FALSE(KeyExists(hive, std::string("Software\\Classes\\TypeLib\\") + kLibid));
    }
};

TEST_F(Registration, PerMachineWritesEveryKeyOfBothScriptsAndTheTypeLibrary)
{
    ASSERT_EQ(registerServer(), S_OK);
    ExpectRegisteredIn(HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER);
    // What a client reads through the merged view.
    EXPECT_EQ(Value(HKEY_CLASSES_ROOT, std::string("CLSID\\") + kClsid + "\\InprocServer32"), libraryPath);
}

TEST_F(Registration, InstallWithUserWritesBelowTheCurrentUserForThatCallOnly)
{
    ASSERT_EQ(install(TRUE, u"user"), S_OK);
    ExpectRegisteredIn(HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE);

    // The choice does not outlive the call: the next registration is per machine again.
    UseFreshRegistry();
    // This runs on the new registry because the per-user keys of the first call would fail the
    // absence check below.
    ASSERT_EQ(registerServer(), S_OK);
    ExpectRegisteredIn(HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER);
}

TEST_F(Registration, OnlyTheWholeWordUserInAnyCaseSelectsPerUser)
{
    struct Case {
        const char16_t* commandLine;
        bool perUser;
    };
    // The near misses are longer or shorter by one character, which rules out a prefix comparison
    // and any trimming of spaces.
    const Case cases[] = {{u"user", true},   {u"USER", true},   {u"UsEr", true}, {nullptr, false},
                          {u"user ", false}, {u"users", false}, {u"", false},    {u"use", false}};
    for (const Case& c : cases) {
        UseFreshRegistry();
        // A word that is not recognised is no error: the call still succeeds and registers per
        // machine.
        ASSERT_EQ(install(TRUE, c.commandLine), S_OK);
        const std::string inproc = std::string("Software\\Classes\\CLSID\\") + kClsid + "\\InprocServer32";
        // Used in failure messages only. The null case gets its own text because there is no
        // string to convert.
        const std::string label = c.commandLine ? NarrowFromOleStr(c.commandLine) : "(null)";
        // The two checks together require exactly one hive to hold the key. They depend on the
        // fresh registry of each pass, since keys from an earlier case would satisfy or break
        // them.
        EXPECT_EQ(KeyExists(HKEY_CURRENT_USER, inproc), c.perUser) << "'" << label << "'";
        EXPECT_EQ(KeyExists(HKEY_LOCAL_MACHINE, inproc), !c.perUser) << "'" << label << "'";
    }
}

TEST_F(Registration, ReRegistrationReplacesTheClassKeyWithEverythingBelowIt)
{
    ASSERT_EQ(registerServer(), S_OK);
    const std::string classKey = std::string("Software\\Classes\\CLSID\\") + kClsid;
    // Plants a subkey and a named value that the scripts do not write. Overwriting the known
    // entries would leave both in place, so they vanish only if the class key is removed as a
    // whole.
    ASSERT_EQ(ComRtRegSetString(HKEY_LOCAL_MACHINE, classKey + "\\LocalServer32", "", "/old/server"), ERROR_SUCCESS);
    ASSERT_EQ(ComRtRegSetString(HKEY_LOCAL_MACHINE, classKey, "Stale", "x"), ERROR_SUCCESS);

    ASSERT_EQ(registerServer(), S_OK);
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, classKey + "\\LocalServer32"));
    EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, classKey, "Stale"), "<none>");
    ExpectRegisteredIn(HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER);
}

TEST_F(Registration, UnregistrationRemovesEveryKeyButTheSharedRoots)
{
    // Another server's entries under the same roots.
    const std::string otherClass = "Software\\Classes\\CLSID\\{5a0c8e41-7d3b-4f26-9e18-2b6c4d7a9f30}";
    ASSERT_EQ(ComRtRegSetString(HKEY_LOCAL_MACHINE, otherClass, "", "Other"), ERROR_SUCCESS);
    ASSERT_EQ(registerServer(), S_OK);

    ASSERT_EQ(unregisterServer(), S_OK);
    ExpectNothingRegisteredIn(HKEY_LOCAL_MACHINE);
    // Nothing but this server wrote below AppID here, so the root has to stay even when no other
    // server uses it.
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, "Software\\Classes\\AppID"));
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, "Software\\Classes\\CLSID"));
    EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, otherClass), "Other");
}

TEST_F(Registration, UninstallRemovesWhatInstallWrote)
{
    // Both installations live in the same registry, one per hive, so each uninstall can be seen to
    // touch its own hive alone.
    ASSERT_EQ(install(TRUE, u"user"), S_OK);
    ASSERT_EQ(install(TRUE, nullptr), S_OK);
    ASSERT_EQ(install(FALSE, u"USER"), S_OK);
    ExpectNothingRegisteredIn(HKEY_CURRENT_USER);
    // The per-user uninstall must leave the machine's entries complete, and this also confirms
    // again that the user's are gone.
    ExpectRegisteredIn(HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER);
    ASSERT_EQ(install(FALSE, nullptr), S_OK);
    ExpectNothingRegisteredIn(HKEY_LOCAL_MACHINE);
}

TEST_F(Registration, UnregisteringWhatWasNeverRegisteredFailsAtTheTypeLibrary)
{
    // The coclass script finds nothing to remove; the type library's unregistration stops the rest.
    EXPECT_EQ(static_cast<uint32_t>(unregisterServer()), 0x8002801Cu); // TYPE_E_REGISTRYACCESS
    // A failed unregistration changes nothing that matters to the next one, so both entry points
    // return the same code.
    EXPECT_EQ(install(FALSE, nullptr), unregisterServer());
}

// The coclass's type information comes from the registered type library, loaded once per process: an object still
// answers GetClassInfo after the library was unregistered in the same process, and so does a new one.
TEST_F(Registration, ClassInformationOutlivesAnUnregistrationInTheSameProcess)
{
    ASSERT_EQ(registerServer(), S_OK);
    IClassFactory* factory = nullptr;
    ASSERT_EQ(getClassObject(CLSID_Dorvex, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
    // Makes a new object from the same factory on each call and returns a marker text for a failed
    // step, so a mismatch shows where it stopped.
    const auto className = [&] {
        IProvideClassInfo* provider = nullptr;
        std::string name = "<no object>";
        if (FAILED(factory->CreateInstance(nullptr, IID_IProvideClassInfo, reinterpret_cast<void**>(&provider))))
            return name;
        ITypeInfo* info = nullptr;
        BSTR bstr = nullptr;
        const HRESULT hr = provider->GetClassInfo(&info);
        name = FAILED(hr) ? "<failed>" : info->GetDocumentation(MEMBERID_NIL, &bstr, nullptr, nullptr, nullptr) == S_OK
                                             ? NarrowFromBstr(bstr)
                                             : "<no name>";
        // SysFreeString accepts null, so this also covers the paths on which no name was fetched.
        SysFreeString(bstr);
        if (info != nullptr)
            info->Release();
        provider->Release();
        return name;
    };
    // Has to come before the unregistration, because this first call gets the type library loaded
    // while it can still be found.
    EXPECT_EQ(className(), "Dorvex");
    ASSERT_EQ(unregisterServer(), S_OK);
    ExpectNothingRegisteredIn(HKEY_LOCAL_MACHINE);
    EXPECT_EQ(className(), "Dorvex");
    EXPECT_EQ(className(), "Dorvex");
    // Released before TearDown closes the library that holds the factory's code.
    factory->Release();
}

TEST_F(Registration, VersionRecordCarriesTheModuleStrings)
{
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeA(libraryPath.c_str(), &handle);
    ASSERT_GT(size, 0u);
    std::vector<char> block(size);
    ASSERT_TRUE(GetFileVersionInfoA(libraryPath.c_str(), handle, size, block.data()));

    // VerQueryValue returns pointers into the block, so the block must outlive them. Later queries
    // reuse this variable without disturbing the earlier result.
    void* data = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\", &data, &length));
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(data);
    // The high word is the major and the low word the minor number: 0x00010001 is 1.1. With the
    // zero low part it matches the text "1, 1, 0, 0" below.
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00010001u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0u);
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00010001u);
    EXPECT_EQ(fixed->dwFileType, 2u); // a DLL
    EXPECT_EQ(fixed->dwFileFlags, 0u);
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", &data, &length));
    // The low word 0x0409 is the language and the high word 0x04B0 the code page. Written language
    // first they give 040904B0, the table name in the string paths below.
    EXPECT_EQ(*static_cast<const DWORD*>(data), 0x04B00409u);

    const std::pair<const char*, const char*> strings[] = {{"Comments", "IVI Driver for Dorvex"},
                                                           {"CompanyName", "Brevalon"},
                                                           {"FileDescription", "Dorvex Module"},
                                                           {"FileVersion", "1, 1, 0, 0"},
                                                           {"InternalName", "Dorvex"},
                                                           {"LegalTrademarks", ""},
                                                           {"OLESelfRegister", ""},
                                                           {"OriginalFilename", "dorvex.dll"},
                                                           {"PrivateBuild", ""},
                                                           {"ProductName", "Dorvex Module"},
                                                           {"ProductVersion", "1, 1, 0, 0"},
                                                           {"SpecialBuild", ""}};
    for (auto [key, expected] : strings) {
        const std::string path = std::string("\\StringFileInfo\\040904B0\\") + key;
        ASSERT_TRUE(VerQueryValueA(block.data(), path.c_str(), &data, &length)) << key;
        EXPECT_STREQ(static_cast<const char*>(data), expected) << key;
    }
}

} // namespace
