// The XML store read back through the calls Initialize makes, and hostile or
// malformed files refused with a clear error.

#include "StoreFixture.h"

#include "core/config/ConfigStoreAccess.h"
#include "fakes/driver/DorvexRegistration.h"
#include "fakes/driver/ErrorInfoProbe.h"
#include "fakes/driver/FakeDriver.h"
#include "fakes/driver/TestCallContext.h"
#include "fakes/scriptedsession/ScriptedIoSession.h"
#include "platform/comrt_services/other_user.h"

#include <comrt/registry.h>
#include <iviconfig/server.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr IID kInitializeIid = MakeGuid("{47ED5186-A398-11D4-BA58-000064657374}");

// The store shared by most tests. Its values are picked so that their source can be told: the
// session turns the cache off while a session's default is on, and the module says 7452 where the
// session's driverSetup says 7452P. The settings also hold awkward cases: a name with spaces
// around it, a negative integer, escaped characters, a nested structure and a component without a
// value.
const char* const kStore = R"(<?xml version="1.0" encoding="UTF-8"?>
<IviConfigurationStore>
  <!-- one asset, the driver's module and one session using both -->
  <HardwareAssets>
    <HardwareAsset name="Bench DMM" ioResourceDescriptor="TCPIP0::192.168.1.20::5025::SOCKET"/>
  </HardwareAssets>
  <SoftwareModules>
    <SoftwareModule name="dorvex">
      <DataComponents>
        <DataComponent name="Configurable Initial Settings" type="Structure">
          <DataComponent name="Model" type="String" value="7452"/>
        </DataComponent>
      </DataComponents>
      <QualifiedNames>
        <QualifiedName name="Channel!!1" mapTo="CH1"/>
      </QualifiedNames>
    </SoftwareModule>
  </SoftwareModules>
  <DriverSessions>
    <DriverSession name="MyDmm" hardwareAsset="Bench DMM" softwareModule="dorvex" cache="false"
                   queryInstrStatus="true" rangeCheck="true" recordCoercions="true" simulate="true"
                   driverSetup="Model=7452P, TraceArray=true">
      <VirtualNames>
        <VirtualName name="Ch" mapTo="Channel">
          <VirtualRange min="1" max="3" startingPhysicalIndex="10"/>
        </VirtualName>
        <VirtualName name="Input" mapTo="Front"/>
      </VirtualNames>
      <DataComponents>
        <DataComponent name="Configurable Initial Settings" type="Structure">
          <DataComponent name=" Aperture " type="Real" value="0.25"/>
          <DataComponent name="Digits" type="Integer" value="-6"/>
          <DataComponent name="AutoZero" type="Boolean" value="true"/>
          <DataComponent name="Label" type="String" value="caf&#233; &amp; more"/>
          <DataComponent name="Limits" type="Structure">
            <DataComponent name="High" type="Real" value="1e3"/>
          </DataComponent>
          <DataComponent name="Api" type="APIReference"/>
        </DataComponent>
      </DataComponents>
    </DriverSession>
  </DriverSessions>
</IviConfigurationStore>
)";

// Gives each test a fresh driver and store files of its own, with the configuration server
// registered. Registration, environment variables and error information belong to the process or
// the thread, not to the fixture, so a test that changes them can affect the next one.
class StoreFileTest : public ::testing::Test {
protected:
    // Runs once for the suite and not once per test, so a registry value that a test adds has to
    // be removed by that test.
    static void SetUpTestSuite() { UseTemporaryRegistryWithDorvexProgId(); }
    void SetUp() override
    {
        // Error information is kept per thread and outlives a test. Without this reset, a leftover
        // from the previous test could pass for an error of the first call here.
        SetErrorInfo(0, nullptr);
        ASSERT_EQ(IviConfigServerRegister(), S_OK);
        ASSERT_EQ(CFakeDriver::Create(&driver), S_OK);
    }

    // Reads a string property through a pointer to its getter. The BSTR belongs to the caller, so
    // it is converted and then freed. EXPECT_EQ is used because ASSERT_EQ would need a function
    // that returns void.
    std::string Text(HRESULT (CDriver::*getter)(BSTR*))
    {
        BSTR text = nullptr;
        EXPECT_EQ((driver.p->*getter)(&text), S_OK);
        const std::string narrow = NarrowFromBstr(text);
        SysFreeString(text);
        return narrow;
    }

    // Runs the driver's Initialize inside a call context, asking for the identity query but no
    // reset.
    HRESULT Initialize(const char16_t* resource, const char16_t* options)
    {
        // A named local stays alive until Initialize has returned. An unnamed temporary would be
        // destroyed at the end of its own statement, before the call.
        const CFakeCall call(*driver, context);
        return driver->Initialize(CComBSTR(resource), VARIANT_TRUE, VARIANT_FALSE, CComBSTR(options));
    }

    // Members are destroyed in reverse order, so the driver is released while the store files
    // object still exists.
    StoreFiles files;
    CComPtr<CFakeDriver> driver;
    const CTestCallContext context{kInitializeIid, "IIviDriver", "Initialize"};
};

// Follows the whole path: a logical name leads to a session, the session to its asset and module,
// and their values end up in the driver.
TEST_F(StoreFileTest, SessionReadBackThroughInitialize)
{
    files.UseAsProcessDefault(kStore);
    // The options contradict the store's cache="false", to show which of the two wins. The
    // streamed text is evaluated only when the assertion fails, so Take doesn't use up the error
    // information that the next line examines.
    ASSERT_EQ(Initialize(u"MyDmm", u"Cache=true"), S_OK) << ErrorInfoProbe::Take().description;
    EXPECT_FALSE(ErrorInfoProbe::Take().present);

    // The name given to Initialize becomes the logical name, and the descriptor comes from the
    // asset the session refers to by name.
    EXPECT_EQ(Text(&CDriver::get_LogicalName), "MyDmm");
    EXPECT_EQ(Text(&CDriver::get_IoResourceDescriptor), "TCPIP0::192.168.1.20::5025::SOCKET");
    EXPECT_EQ(Text(&CDriver::get_DriverSetup), "Model=7452P, TraceArray=true");
    EXPECT_TRUE(driver->GetCache()); // the option string wins
    EXPECT_TRUE(driver->GetQueryInstrumentStatus());
    EXPECT_TRUE(driver->GetRecordCoercions());
    EXPECT_TRUE(driver->GetSimulate());
    // The session element doesn't mention the interchange check, so this is a value the file
    // didn't supply.
    EXPECT_FALSE(driver->GetInterchangeCheck());
    // Both the module's initial setting and the session's driverSetup name a model. The session's
    // 7452P takes precedence over the module's 7452.
    EXPECT_EQ(driver->GetInstrumentModel(), "7452P");

    double aperture = 0;
    LONG digits = 0;
    bool autoZero = false;
    std::string label;
    // The file spells the name " Aperture ", so the match ignores both case and surrounding
    // spaces.
    EXPECT_TRUE(driver->GetInitialSettingDouble("aperture", aperture));
    EXPECT_EQ(aperture, 0.25);
    EXPECT_TRUE(driver->GetInitialSettingLong("Digits", digits));
    EXPECT_EQ(digits, -6);
    EXPECT_TRUE(driver->GetInitialSettingBool("autozero", autoZero));
    EXPECT_TRUE(autoZero);
    EXPECT_TRUE(driver->GetInitialSettingString("label", label));
    EXPECT_EQ(label, "caf\xE9 & more");                              // UTF-8 in the file, ISO-8859-1 in the driver
    EXPECT_FALSE(driver->GetInitialSettingDouble("high", aperture)); // nested structures are not read
    // The component exists, but its type carries no value, so asking for a string reports that
    // there is none.
    EXPECT_FALSE(driver->GetInitialSettingString("api", label));

    // Virtual index 2 lies in the range 1 to 3, which starts at physical index 10, so it maps to
    // 10 + (2 - 1) = 11. The name part matches without regard to case and is replaced by the mapTo
    // text.
    EXPECT_EQ(driver->GetPhysicalName("CH2"), "Channel11");
    // The reverse direction: 12 - 10 + 1 = 3, and the virtual name comes back in the store's
    // spelling and not in the caller's.
    EXPECT_EQ(driver->GetVirtualName("channel12"), "Ch3");
    // A virtual name without a range maps as a whole, with no index to compute.
    EXPECT_EQ(driver->GetPhysicalName("input"), "Front");
    // The two parts are looked up as "Channel!!1" among the module's qualified names, which the
    // session reaches through its softwareModule attribute.
    EXPECT_EQ(driver->ResolveQualifiedName("Channel", "1"), "CH1");
}

// The name given matches no session, so it is taken as the resource itself. The module is still
// looked up, which is how its initial settings and qualified names apply without a session.
TEST_F(StoreFileTest, SoftwareModuleForAResourceDescriptor)
{
    files.UseAsProcessDefault(kStore);
    ASSERT_EQ(Initialize(u"TCPIP0::10.1.1.1::INSTR", u"Simulate=true"), S_OK) << ErrorInfoProbe::Take().description;
    // With no session there is no logical name, and the descriptor is the caller's text unchanged.
    EXPECT_EQ(Text(&CDriver::get_LogicalName), "");
    EXPECT_EQ(Text(&CDriver::get_IoResourceDescriptor), "TCPIP0::10.1.1.1::INSTR");
    EXPECT_EQ(driver->GetInstrumentModel(), "7452"); // the module's initial setting "model"
    EXPECT_EQ(driver->ResolveQualifiedName("Channel", "1"), "CH1");
}

// The file is well formed but has no module for the driver, and that is fatal. A store that can't
// be read at all is passed over instead, as a later test shows, so the two cases must not be
// merged.
TEST_F(StoreFileTest, MissingModuleFailsInitialize)
{
    files.UseAsProcessDefault("<IviConfigurationStore/>");
    EXPECT_EQ(Initialize(u"TCPIP0::10.1.1.1::INSTR", u"Simulate=true"), COMRT_HR(0x80047000));
    const ErrorInfoProbe error = ErrorInfoProbe::Take();
    // The description carries the general failure and the specific cause, so each is searched for
    // separately.
    EXPECT_NE(error.description.find("Unrecoverable failure."), std::string::npos) << error.description;
    EXPECT_NE(error.description.find("Software module could not be loaded from the IVI Configuration Store."),
              std::string::npos)
        << error.description;
    // A failed Initialize must not leave the driver marked as initialized, even though it got as
    // far as reading the store.
    EXPECT_FALSE(driver->IsInitialized());
}

TEST_F(StoreFileTest, WithoutAnyStoreOnlyTheOptionStringApplies)
{
    // Removes the class registration, so the driver can't create a store object at all. This is a
    // different case from a store object that fails to load its file.
    ASSERT_EQ(IviConfigServerRevoke(), S_OK);
    files.UseAsProcessDefault(kStore); // present, but no store class to read it
    ASSERT_EQ(Initialize(u"MyDmm", u"Simulate=true"), S_OK) << ErrorInfoProbe::Take().description;
    EXPECT_FALSE(ErrorInfoProbe::Take().present);
    EXPECT_EQ(Text(&CDriver::get_LogicalName), "");
    // The file defines a session of this name. Getting the name back as the descriptor shows that
    // the session was never looked up.
    EXPECT_EQ(Text(&CDriver::get_IoResourceDescriptor), "MyDmm");
    // The session in the file would have turned the cache off, so true can't have come from there.
    EXPECT_TRUE(driver->GetCache());
    // With no store to consult, this model can't be the module's 7452, nor does the option string
    // name one.
    EXPECT_EQ(driver->GetInstrumentModel(), "7452P");
    // Undoes the revoke above, so the process is left with the server registered, as SetUp had it.
    ASSERT_EQ(IviConfigServerRegister(), S_OK);
}

// A truncated file is a failed load, and Initialize goes on as though there were no store. The
// options ask for simulation, so success doesn't depend on opening the resource.
TEST_F(StoreFileTest, BrokenStoreFileIsPassedOverAtInitialize)
{
    files.UseAsProcessDefault("<IviConfigurationStore><DriverSessions>");
    ASSERT_EQ(Initialize(u"TCPIP0::10.1.1.1::INSTR", u"Simulate=true"), S_OK) << ErrorInfoProbe::Take().description;
    // The load did fail on the way. Its error must not stay on the thread, where a caller would
    // take it for a failure of the successful Initialize.
    EXPECT_FALSE(ErrorInfoProbe::Take().present);
    EXPECT_EQ(Text(&CDriver::get_IoResourceDescriptor), "TCPIP0::10.1.1.1::INSTR");
}

// The broken store is still passed over, but a resource name it should have resolved fails with the store's reason.
TEST_F(StoreFileTest, ABrokenStoreNamesItsReasonWhenTheResourceNameThenFails)
{
    // Makes opening the resource fail on demand. The object is local while the driver belongs to
    // the fixture and outlives it, so the driver's pointer has to be cleared before the test
    // returns.
    ScriptedIoSession session;
    session.initializeResult = E_FAIL;
    driver->SetIoSession(&session);
    const std::string path = files.UseAsProcessDefault("<IviConfigurationStore>\n<DriverSessions>\n</Sessions>");
    // Empty options leave simulation off, so the driver really tries to open "MyDmm" as a resource
    // and meets the scripted failure.
    EXPECT_NE(Initialize(u"MyDmm", u""), S_OK);
    std::string description = ErrorInfoProbe::Take().description;
    EXPECT_NE(description.find("Failed to open VISA resource."), std::string::npos) << description;
    // The store's own reason is added to the resource error, so a user can tell that the name was
    // never resolved because the file is broken.
    EXPECT_NE(description.find(path + ":3: malformed XML: Opening and ending tag mismatch"), std::string::npos)
        << description;

    // A store that is merely absent adds nothing.
    setenv("IVI_CONFIG_STORE", (files.Folder() / "absent.xml").c_str(), 1);
    EXPECT_NE(Initialize(u"MyDmm", u""), S_OK);
    description = ErrorInfoProbe::Take().description;
    // Running without a store is an ordinary setup, so a missing file must not be offered as a
    // cause of the resource error.
    EXPECT_EQ(description.find("IVI Configuration Store"), std::string::npos) << description;
    // Detaches the local session before it is destroyed; the fixture releases the driver only
    // later.
    driver->SetIoSession(nullptr);
}

// A store decides what a session does (simulation, the resource, a trace file): one that another user could have
// written or could replace is not read, and Initialize names the reason where it names a broken store's.
TEST_F(StoreFileTest, AStoreAnotherUserCouldChangeIsNotRead)
{
    const std::string trusted = files.Write("trusted/store.xml", kStore);
    // Only this file's mode is opened up. The mode is set by chmod afterwards because the mode of
    // a newly created file is reduced by the umask.
    const std::string loose = files.Write("loose.xml", kStore);
    ::chmod(loose.c_str(), 0666);
    // The file's own mode stays as written and only its folder is opened up. Whoever may write to
    // a folder can put another file in its place, so the folder counts as much as the file.
    const std::string shared = files.Write("shared/store.xml", kStore);
    const std::string sharedFolder = (files.Folder() / "shared").string();
    ::chmod(sharedFolder.c_str(), 0777);
    const std::string theirs = files.Write("theirs.xml", kStore);
    // The folder and not the file is to change owner. An owner can always rename or replace what
    // the folder holds, even a file that belongs to root.
    const std::string home = (files.Folder() / "home").string();
    const std::string inHome = files.Write("home/store.xml", kStore);
    // Only root may give files away, so the two ownership rows are prepared and run only then.
    // Their expected text also names the reader as user 0.
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(theirs.c_str(), kOtherUser, kOtherUser), 0);
        ASSERT_EQ(::chown(home.c_str(), kOtherUser, kOtherUser), 0);
    }
    const std::string so = ", so another user could replace or change the file";
    const struct {
        const char* label;
        std::string path;
        HRESULT hr;
        // Rows that succeed leave this empty. An empty start matches any text, so the result code
        // is the real check for them.
        std::string problem; // its start
        bool asRoot;
    } cases[] = {
        {"a store of this user's folders", trusted, S_OK, "", false},
        {"named from the current folder", "store.xml", S_OK, "", false},
        {"a store others may write", loose, E_ACCESSDENIED,
         "IVI Configuration Store: " + loose + ": not read, since the file '" + loose +
             "' may be written by its group or by others (mode 0666)" + so,
         false},
        {"a store in a folder others may write", shared, E_ACCESSDENIED,
         "IVI Configuration Store: " + shared + ": not read, since the folder '" + sharedFolder +
             "' may be written by its group or by others (mode 0777)" + so,
         false},
        {"another user's store, read by root", theirs, E_ACCESSDENIED,
         "IVI Configuration Store: " + theirs + ": not read, since the file '" + theirs +
             "' belongs to user 54321, not to this user (0) or root" + so,
         true},
        {"root's store in another user's home", inHome, E_ACCESSDENIED,
         "IVI Configuration Store: " + inHome + ": not read, since the folder '" + home +
             "' belongs to user 54321, not to this user (0) or root" + so,
         true},
    };
    // One row names the store by a relative path, which depends on the process's current folder.
    // The old folder is remembered because every later test in the process shares it.
    char before[4096];
    ASSERT_NE(::getcwd(before, sizeof before), nullptr);
    ASSERT_EQ(::chdir((files.Folder() / "trusted").c_str()), 0);
    CComPtr<IIviConfigStore> store;
    for (const auto& c : cases) {
        if (c.asRoot && !root)
            continue;
        // Adds the row's label to every failure in this pass, so the checks below needn't repeat
        // it.
        SCOPED_TRACE(c.label);
        setenv("IVI_CONFIG_STORE", c.path.c_str(), 1);
        std::string problem;
        // A failed row must not leave the function here, or the current folder would stay changed.
        // That is why the loop uses EXPECT and not ASSERT.
        EXPECT_EQ(OpenConfigStore(&store, &problem), c.hr);
        // A search from the end that is limited to position 0 tests for a prefix: it returns 0
        // when the text starts with the expected words and npos otherwise.
        EXPECT_EQ(problem.rfind(c.problem, 0), 0u) << problem;
    }
    ASSERT_EQ(::chdir(before), 0);

    // The store's session "MyDmm" would have simulated: passed over, the name is a resource that fails to open.
    ScriptedIoSession session;
    // Simulation would have succeeded without touching the resource, so this forced failure tells
    // whether the session was used.
    session.initializeResult = E_FAIL;
    driver->SetIoSession(&session);
    setenv("IVI_CONFIG_STORE", loose.c_str(), 1);
    EXPECT_NE(Initialize(u"MyDmm", u""), S_OK);
    const std::string description = ErrorInfoProbe::Take().description;
    EXPECT_NE(description.find("Failed to open VISA resource."), std::string::npos) << description;
    EXPECT_NE(description.find("IVI Configuration Store: " + loose + ": not read, since the file"), std::string::npos)
        << description;
    // The scripted session ends with this function, so the driver must let go of it first.
    driver->SetIoSession(nullptr);
}

// The parser prints to standard error by default. Each case checks that the message reaches the
// caller through the problem text and that nothing is printed.
TEST_F(StoreFileTest, LibxmlsReasonsComeWithTheLineAndNeverReachStderr)
{
    const struct {
        const char* label;
        std::string text;
        const char* reason;
    } cases[] = {
        {"encoding", "<?xml version=\"1.0\" encoding=\"ISO-2022-JP\"?>\n<IviConfigurationStore>\x1B$B\xFF\xFE<",
         "malformed XML: input conversion failed"},
        {"first of several errors", "<IviConfigurationStore>\n<DriverSessions>\n</Sessions>",
         ":3: malformed XML: Opening and ending tag mismatch"},
        {"entity", "<?xml version=\"1.0\"?>\n<!DOCTYPE s [\n<!ENTITY a \"x\">]><IviConfigurationStore/>",
         ":3: malformed XML: an entity declaration is not allowed"},
    };
    for (const auto& c : cases) {
        const std::string path = files.UseAsProcessDefault(c.text);
        CComPtr<IIviConfigStore> store;
        std::string problem;
        // The capture covers only the call under test. It must be ended by GetCapturedStderr
        // before the next pass starts a new one.
        testing::internal::CaptureStderr();
        EXPECT_EQ(OpenConfigStore(&store, &problem), HRESULT_FROM_WIN32(ERROR_BAD_FORMAT)) << c.label;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.label;
        EXPECT_NE(problem.find(path + ":"), std::string::npos) << c.label << ": " << problem;
        EXPECT_NE(problem.find(c.reason), std::string::npos) << c.label << ": " << problem;
    }
}

// libxml2 refuses an attribute or text over 10 MB unless told otherwise: the store's own 16 MiB limit is the one.
TEST_F(StoreFileTest, AValueOverTenMegabytesWithinTheFileLimitIsRead)
{
    // 11 << 20 is 11,534,336 bytes, which is above the parser's default limit for one value and
    // below the store's 16,777,216, so only the parser's limit could refuse it.
    const std::string big(11u << 20, 'r');
    files.UseAsProcessDefault(
        "<IviConfigurationStore><HardwareAssets><HardwareAsset name=\"A\" ioResourceDescriptor=\"" + big +
        "\"/></HardwareAssets><DriverSessions><DriverSession name=\"S\" hardwareAsset=\"A\"/>"
        "</DriverSessions></IviConfigurationStore>");
    CComPtr<IIviConfigStore> store;
    std::string problem;
    ASSERT_EQ(OpenConfigStore(&store, &problem), S_OK) << problem;
    CComPtr<IIviDriverSession> session;
    // Goes through the session instead of asking for the asset directly, so the reference by name
    // is resolved with the large value in place.
    ASSERT_EQ(store->GetDriverSession(CComBSTR("S"), &session), S_OK);
    CComPtr<IIviHardwareAsset> asset;
    ASSERT_EQ(session->get_HardwareAsset(&asset), S_OK);
    ASSERT_TRUE(asset);
    CComBSTR descriptor;
    ASSERT_EQ(asset->get_IOResourceDescriptor(&descriptor), S_OK);
    // The text is plain ASCII, so one byte in the file is one character in the BSTR. Equal lengths
    // show that nothing was cut off.
    EXPECT_EQ(descriptor.Length(), big.size());
}

// Finds the store without a file being named: the root folder is read from the registry and a
// fixed relative path is added to it.
TEST_F(StoreFileTest, MasterLocationUnderTheIviRootFolder)
{
    HKEY key = nullptr;
    ASSERT_EQ(
        RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\IVI", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
        ERROR_SUCCESS);
    const std::string root = files.Folder().string();
    // The size of a REG_SZ value counts the terminating null, hence the + 1.
    ASSERT_EQ(RegSetValueExA(key, "IviStandardRootDir", 0, REG_SZ, reinterpret_cast<const BYTE*>(root.c_str()),
                             static_cast<DWORD>(root.size() + 1)),
              ERROR_SUCCESS);
    RegCloseKey(key);
    // Write only places the file. UseAsProcessDefault would name it as the store directly, and the
    // registry lookup would go untested.
    files.Write("Data/IviConfigurationStore.xml", kStore);

    CComPtr<IIviConfigStore> store;
    ASSERT_EQ(OpenConfigStore(&store), S_OK);
    CComBSTR master;
    ASSERT_EQ(store->get_MasterLocation(&master), S_OK);
    // The location reported shows which file was opened, so a store found by another route would
    // fail here.
    EXPECT_EQ(NarrowFromBstr(master), root + "/Data/IviConfigurationStore.xml");
    CComPtr<IIviDriverSession> session;
    ASSERT_EQ(FindDriverSession(store, u"MyDmm", &session), S_OK);
    EXPECT_TRUE(session);
    // The registry is shared by the suite. If the value stayed, the later test that expects no
    // store to be named could find this folder instead.
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\IVI", 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    RegDeleteValueA(key, "IviStandardRootDir");
    RegCloseKey(key);
}

// Walks the store's object model directly, without the driver in between, to fix what callers of
// the interfaces see for values that are absent, typed or out of range.
TEST_F(StoreFileTest, ObjectModelOffersOnlyWhatTheFileSays)
{
    // A replace with length 0 inserts the new session in front of the closing tag. The position is
    // found in a second copy of the same text, so it holds for the first.
    files.UseAsProcessDefault(std::string(kStore).replace(std::string(kStore).find("</DriverSessions>"), 0,
                                                          "<DriverSession name=\"Bare\"/>"));
    CComPtr<IIviConfigStore> store;
    ASSERT_EQ(OpenConfigStore(&store), S_OK);
    CComPtr<IIviDriverSession> bare;
    ASSERT_EQ(store->GetDriverSession(CComBSTR("Bare"), &bare), S_OK);
    CComPtr<IIviHardwareAsset> asset;
    CComPtr<IIviSoftwareModule> module;
    // Both start as the opposite of the expected result, since VARIANT_TRUE is -1. A getter that
    // returned S_OK without writing its output would therefore be caught.
    VARIANT_BOOL cache = 0;
    VARIANT_BOOL simulate = -1;
    // A reference that isn't set is not an error: the call succeeds and yields null, so callers
    // must check the pointer as well as the result.
    EXPECT_EQ(bare->get_HardwareAsset(&asset), S_OK);
    EXPECT_EQ(bare->get_SoftwareModule(&module), S_OK);
    EXPECT_FALSE(asset);
    EXPECT_FALSE(module);
    EXPECT_EQ(bare->get_Cache(&cache), S_OK);
    EXPECT_EQ(bare->get_Simulate(&simulate), S_OK);
    EXPECT_EQ(cache, VARIANT_TRUE); // the defaults of a session
    EXPECT_EQ(simulate, VARIANT_FALSE);
    CComPtr<IIviDriverSession> absent;
    EXPECT_EQ(store->GetDriverSession(CComBSTR("mydmm"), &absent), E_INVALIDARG); // names match exactly
    // Drops whatever the refused lookup may have left on the thread, so it can't be mistaken for
    // an error of the calls that follow.
    SetErrorInfo(0, nullptr);

    CComPtr<IIviDriverSession> session;
    ASSERT_EQ(store->GetDriverSession(CComBSTR("MyDmm"), &session), S_OK);
    CComPtr<IIviDataComponentCollection> components;
    ASSERT_EQ(session->get_DataComponents(&components), S_OK);
    CComPtr<IIviDataComponent> item;
    // A string variant selects an item by name, while a number selects it by position.
    CComVariant name("Configurable Initial Settings");
    ASSERT_EQ(components->get_Item(name, &item), S_OK);
    // CComQIPtr asks the component for the structure interface. A component of another type would
    // give null instead of a wrongly typed pointer.
    CComQIPtr<IIviStructure> settings(item);
    ASSERT_TRUE(settings);
    CComPtr<IIviDataComponentCollection> values;
    ASSERT_EQ(settings->get_DataComponents(&values), S_OK);
    LONG count = 0;
    EXPECT_EQ(values->get_Count(&count), S_OK);
    // Aperture, Digits, AutoZero, Label, Limits and Api. The value High belongs to the nested
    // Limits and isn't counted at this level.
    EXPECT_EQ(count, 6);
    // Positions run from 1 to 6. The three values test the slot before the first, the one after
    // the last, and a negative index.
    for (LONG bad : {0, 7, -1}) {
        CComPtr<IIviDataComponent> none;
        EXPECT_EQ(values->get_Item(CComVariant(bad), &none), E_INVALIDARG) << bad;
    }
    CComPtr<IIviDataComponent> first;
    // Position 1 is the first component in the file's order. The index is passed as VT_INT here
    // and as LONG above, so get_Item has to accept either integer type.
    ASSERT_EQ(values->get_Item(CComVariant(1, VT_INT), &first), S_OK);
    CComQIPtr<IIviReal> real(first);
    CComQIPtr<IIviString> text(first);
    CComQIPtr<IIviStructure> structure(first);
    // A component offers just the interface that matches its type, so a caller can find the type
    // by asking and never reads a real number as text.
    ASSERT_TRUE(real);
    EXPECT_FALSE(text);
    EXPECT_FALSE(structure);
    DOUBLE value = 0;
    EXPECT_EQ(real->get_Value(&value), S_OK);
    EXPECT_EQ(value, 0.25);
    CComBSTR type;
    EXPECT_EQ(first->get_Type(&type), S_OK);
    EXPECT_EQ(NarrowFromBstr(type), "Real");

    CComPtr<IIviDataComponent> api;
    ASSERT_EQ(values->get_Item(CComVariant("Api"), &api), S_OK);
    CComQIPtr<IIviString> apiText(api);
    EXPECT_FALSE(apiText); // a type without a value offers no typed interface
}

// Feeds one bad file per case and expects the same result code for all of them. What differs is
// the reason, which has to name the actual problem along with the file.
TEST_F(StoreFileTest, MalformedOrHostileFilesGiveAClearError)
{
    // 5000 open elements without a closing tag. The parser has to give up with an error and not
    // recurse until the stack runs out.
    std::string nested = "<IviConfigurationStore><SoftwareModules><SoftwareModule name=\"dorvex\"><DataComponents>";
    for (int i = 0; i < 5000; ++i)
        nested += "<DataComponent name=\"s\" type=\"Structure\">";
    const struct {
        const char* label;
        // A std::string and not a literal pointer, because the binary case starts with a null
        // byte. Its length of 4 is passed explicitly, or the text would be empty.
        std::string text;
        // A fragment expected in the message. The early cases fail in the XML parser, the later
        // ones are well formed but break the store's rules. In the nested entity case, each level
        // repeats the one before ten times, so &h; would grow to 10^8 characters. The integer
        // 2147483648 is one more than a 32-bit signed value can hold.
        const char* reason;
    } cases[] = {
        {"empty", "", "malformed XML"},
        {"unclosed", "<IviConfigurationStore><HardwareAssets>", "malformed XML"},
        {"binary", std::string("\x00\x01\xFF<", 4), "malformed XML"},
        {"billion laughs",
         "<?xml version=\"1.0\"?><!DOCTYPE s [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
         "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
         "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\"><!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">"
         "<!ENTITY g \"&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;\"><!ENTITY h \"&g;&g;&g;&g;&g;&g;&g;&g;&g;&g;\">]>"
         "<IviConfigurationStore><HardwareAssets><HardwareAsset name=\"&h;\"/></HardwareAssets>"
         "</IviConfigurationStore>",
         "malformed XML"},
        {"external entity",
         "<!DOCTYPE s [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><IviConfigurationStore>"
         "<HardwareAssets><HardwareAsset name=\"&x;\"/></HardwareAssets></IviConfigurationStore>",
         "malformed XML"},
        {"plain DTD", "<!DOCTYPE IviConfigurationStore><IviConfigurationStore/>", "document type declaration"},
        {"external DTD", "<!DOCTYPE IviConfigurationStore SYSTEM \"http://127.0.0.1:9/x.dtd\"><IviConfigurationStore/>",
         "document type declaration"},
        {"deep nesting", nested, "malformed XML"},
        {"wrong root", "<Store/>", "root element must be <IviConfigurationStore>"},
        {"unknown element", "<IviConfigurationStore><Drivers/></IviConfigurationStore>",
         "unexpected element <Drivers>"},
        {"unknown attribute",
         "<IviConfigurationStore><HardwareAssets><HardwareAsset name=\"a\" ip=\"1\"/>"
         "</HardwareAssets></IviConfigurationStore>",
         "unknown attribute 'ip'"},
        {"text", "<IviConfigurationStore>words</IviConfigurationStore>", "unexpected text"},
        {"missing name",
         "<IviConfigurationStore><SoftwareModules><SoftwareModule/></SoftwareModules>"
         "</IviConfigurationStore>",
         "needs the attribute 'name'"},
        {"duplicate session",
         "<IviConfigurationStore><DriverSessions><DriverSession name=\"A\"/>"
         "<DriverSession name=\"A\"/></DriverSessions></IviConfigurationStore>",
         "repeats a name"},
        {"dangling asset",
         "<IviConfigurationStore><DriverSessions><DriverSession name=\"A\" hardwareAsset=\"X\"/>"
         "</DriverSessions></IviConfigurationStore>",
         "hardware asset"},
        {"bad flag",
         "<IviConfigurationStore><DriverSessions><DriverSession name=\"A\" simulate=\"yes\"/>"
         "</DriverSessions></IviConfigurationStore>",
         "must be true or false"},
        {"integer overflow",
         "<IviConfigurationStore><SoftwareModules><SoftwareModule name=\"m\"><DataComponents>"
         "<DataComponent name=\"n\" type=\"Integer\" value=\"2147483648\"/>"
         "</DataComponents></SoftwareModule></SoftwareModules></IviConfigurationStore>",
         "32-bit integer"},
        {"real not a number",
         "<IviConfigurationStore><SoftwareModules><SoftwareModule name=\"m\"><DataComponents>"
         "<DataComponent name=\"n\" type=\"Real\" value=\"nan\"/>"
         "</DataComponents></SoftwareModule></SoftwareModules></IviConfigurationStore>",
         "finite number"},
        {"inverted range",
         "<IviConfigurationStore><DriverSessions><DriverSession name=\"A\"><VirtualNames>"
         "<VirtualName name=\"c\" mapTo=\"C\"><VirtualRange min=\"5\" max=\"1\" "
         "startingPhysicalIndex=\"0\"/></VirtualName></VirtualNames></DriverSession>"
         "</DriverSessions></IviConfigurationStore>",
         "min <= max"},
    };
    for (const auto& c : cases) {
        const std::string path = files.UseAsProcessDefault(c.text);
        CComPtr<IIviConfigStore> store;
        std::string problem;
        // The load fails, yet a store object is still handed out: the Deserialize call below uses
        // it.
        EXPECT_EQ(OpenConfigStore(&store, &problem), HRESULT_FROM_WIN32(ERROR_BAD_FORMAT)) << c.label;
        EXPECT_FALSE(ErrorInfoProbe::Take().present) << c.label; // not left on the thread
        EXPECT_NE(problem.find(c.reason), std::string::npos) << c.label << ": " << problem;
        EXPECT_NE(problem.find(path), std::string::npos) << c.label << ": " << problem;
        // The external entity case points at the password file. Had its contents been read and
        // quoted in a message, its root entry would show up here.
        EXPECT_EQ(problem.find("root:"), std::string::npos) << c.label; // nothing of /etc/passwd

        // The store itself reports through the thread's error information.
        EXPECT_EQ(store->Deserialize(CComBSTR(path.c_str())), HRESULT_FROM_WIN32(ERROR_BAD_FORMAT));
        // The same file must give the same text by both routes, through the problem argument and
        // through the error information. Take also clears the thread for the next case.
        EXPECT_EQ(ErrorInfoProbe::Take().description, problem) << c.label;
    }
}

// These paths are judged by what they are and how big they are, before any XML is looked at.
TEST_F(StoreFileTest, FilesThatAreNoStoreFiles)
{
    // Opening a pipe for reading normally blocks until a writer appears, and none does here. A
    // loader that opened it the plain way would hang the test.
    const std::string fifo = (files.Folder() / "fifo").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string big = files.Write("big.xml", "<IviConfigurationStore/>");
    // Extends the valid small file to one byte over the limit, so the size alone is the reason for
    // refusing it.
    std::filesystem::resize_file(big, kIviConfigStoreMaxFileBytes + 1);
    const struct {
        std::string path;
        HRESULT hr;
        // A missing file has its own result code, because the driver treats it as an ordinary
        // setup. The others exist but can't be stores, so they share the code for a bad format.
        const char* reason;
    } cases[] = {
        {(files.Folder() / "absent.xml").string(), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), "absent.xml"},
        {files.Folder().string(), HRESULT_FROM_WIN32(ERROR_BAD_FORMAT), "not a regular file"},
        {fifo, HRESULT_FROM_WIN32(ERROR_BAD_FORMAT), "not a regular file"}, // and no hang
        {big, HRESULT_FROM_WIN32(ERROR_BAD_FORMAT), "larger than"},
    };
    CComPtr<IIviConfigStore> store;
    for (const auto& c : cases) {
        setenv("IVI_CONFIG_STORE", c.path.c_str(), 1);
        std::string problem;
        EXPECT_EQ(OpenConfigStore(&store, &problem), c.hr) << c.path;
        EXPECT_NE(problem.find(c.reason), std::string::npos) << problem;
    }

    // Nothing configured at all.
    unsetenv("IVI_CONFIG_STORE");
    // With neither the variable nor a root folder in the registry there is no path to try. That
    // counts as an argument error and not as a missing file.
    std::string problem;
    EXPECT_EQ(OpenConfigStore(&store, &problem), E_INVALIDARG);
    EXPECT_EQ(problem, "No IVI Configuration Store file was named.");
    EXPECT_FALSE(ErrorInfoProbe::Take().present);

    // A failed load leaves what the store held.
    files.UseAsProcessDefault(kStore);
    ASSERT_EQ(OpenConfigStore(&store), S_OK);
    // The oversized file is refused after a good one was loaded into the same object, so a failed
    // load must not clear the object or leave it half filled.
    EXPECT_EQ(store->Deserialize(CComBSTR(big.c_str())), HRESULT_FROM_WIN32(ERROR_BAD_FORMAT));
    SetErrorInfo(0, nullptr);
    CComPtr<IIviDriverSession> session;
    // The session comes from the earlier load, which shows that its contents survived.
    EXPECT_EQ(store->GetDriverSession(CComBSTR("MyDmm"), &session), S_OK);
    // A null path is refused as an argument error before any file is touched.
    EXPECT_EQ(store->Deserialize(nullptr), E_INVALIDARG);
}

} // namespace
