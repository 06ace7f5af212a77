// The driver's access to the IVI Configuration Store, against the in-memory store.

#include "ConfigFixture.h"

#include "core/config/ConfigStoreAccess.h"
#include "core/trace/TraceLog.h"
#include "fakes/configstore/FakeConfigStore.h"

#include <climits>

namespace {

// Wires one complete configuration in memory: the store lists the session and the module, and the
// session points to the asset and the same module. Tests change these objects before calling the
// driver. The test framework builds a new fixture for each test, so injected failures and added
// names do not carry over.
class StoreTest : public ConfigDriverTest {
protected:
    // A session "Dmm" with an asset, its flags and a software module "dorvex".
    void SetUp() override
    {
        // The base step comes first because it creates the driver and opens the call that the
        // driver methods run in.
        ConfigDriverTest::SetUp();
        asset->ioResourceDescriptor = u"TCPIP0::10.0.0.5::5025::SOCKET";
        session->name = u"Dmm";
        session->hardwareAsset = asset;
        session->softwareModule = module;
        module->name = u"dorvex";
        store->sessions.push_back(session);
        store->AddModule(module);
    }

    HRESULT Process(const char16_t* resource, const char16_t* options)
    {
        // The two strings are locals so that they stay alive until the driver call returns.
        const CComBSTR name(resource);
        const CComBSTR text(options);
        return driver->ProcessInitializeArguments(name, text);
    }

    std::string LogicalName() { return Text(&CDriver::get_LogicalName); }

    CComPtr<CFakeConfigStore> store = MakeFake<CFakeConfigStore>();
    CComPtr<CFakeDriverSession> session = MakeFake<CFakeDriverSession>();
    CComPtr<CFakeHardwareAsset> asset = MakeFake<CFakeHardwareAsset>();
    CComPtr<CFakeSoftwareModule> module = MakeFake<CFakeSoftwareModule>();
};

// The driver looks for its settings under this exact component name, so tests wrap their settings
// here before adding them to a session or module.
CComPtr<CFakeDataComponent> InitialSettings(std::vector<CComPtr<CFakeDataComponent>> settings)
{
    return FakeStructure(u"Configurable Initial Settings", std::move(settings));
}

TEST_F(StoreTest, OpenUsesProcessDefaultThenMaster)
{
    // While this object lives, OpenConfigStore reaches the in-memory store. Tests that call the
    // finder or load functions directly pass the objects themselves and do not need it.
    CFakeStoreRegistration registered(store);
    store->processDefaultLocation = u"/tmp/process.xml";
    store->masterLocation = u"/opt/ivi/Data/IviConfigurationStore.xml";
    CComPtr<IIviConfigStore> opened;
    EXPECT_EQ(OpenConfigStore(&opened), S_OK);
    EXPECT_TRUE(opened);

    // With no process default location the master location is used, which gives the second path in
    // the list checked below.
    store->processDefaultLocation.clear();
    store->deserializeResult = HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(OpenConfigStore(&opened), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    EXPECT_TRUE(opened); // the store stays set after a load failure
    EXPECT_EQ(store->deserialized, (std::vector<std::u16string>{u"/tmp/process.xml", store->masterLocation}));

    // Failures are injected by the name of the store method. An error while asking for the
    // location is returned as it is, not treated as an empty location.
    store->failures["get_ProcessDefaultLocation"] = E_ACCESSDENIED;
    EXPECT_EQ(OpenConfigStore(&opened), E_ACCESSDENIED);
}

TEST_F(StoreTest, NoStoreClassGivesEPointer)
{
    // The class error is not passed on: callers see E_POINTER when no store object could be
    // obtained.
    CFakeStoreRegistration missing(nullptr, REGDB_E_CLASSNOTREG);
    IIviConfigStore* opened = store; // a stale pointer is released first
    // OpenConfigStore releases the pointer it is given. This extra reference pays for that
    // release; without it the fixture's own reference would be used up.
    opened->AddRef();
    EXPECT_EQ(OpenConfigStore(&opened), E_POINTER);
    EXPECT_EQ(opened, nullptr);
}

TEST_F(StoreTest, FindSessionAndModule)
{
    CComPtr<IIviDriverSession> found;
    EXPECT_EQ(FindDriverSession(nullptr, u"Dmm", &found), E_INVALIDARG);
    EXPECT_EQ(FindDriverSession(store, nullptr, &found), E_INVALIDARG);
    EXPECT_EQ(FindDriverSession(store, u"Dmm", &found), S_OK);
    // Both sides are compared as the same interface type, since a conversion from the concrete
    // class to an interface may change the address.
    EXPECT_EQ(found.p, static_cast<IIviDriverSession*>(session.p));
    // An unknown name is not an error: the result is S_OK with an empty pointer, and the session
    // found before must not remain in it. Callers have to test the pointer, not the code.
    EXPECT_EQ(FindDriverSession(store, u"TCPIP0::host::INSTR", &found), S_OK);
    EXPECT_FALSE(found);
    // Even a failing store call is reported like a missing session.
    store->failures["GetDriverSession"] = E_FAIL;
    EXPECT_EQ(FindDriverSession(store, u"Dmm", &found), S_OK);
    EXPECT_FALSE(found);

    EXPECT_EQ(FindSoftwareModule(store, CComBSTR(u"dorvex")).p, static_cast<IIviSoftwareModule*>(module.p));
    EXPECT_FALSE(FindSoftwareModule(store, CComBSTR(u"other")));
    // A missing store gives an empty module here, whereas FindDriverSession answers it with
    // E_INVALIDARG.
    EXPECT_FALSE(FindSoftwareModule(nullptr, CComBSTR(u"dorvex")));
    store->failures["get_SoftwareModules"] = E_FAIL;
    EXPECT_FALSE(FindSoftwareModule(store, CComBSTR(u"dorvex")));
}

TEST_F(StoreTest, SessionSettings)
{
    // All flags start off, so each flag that is true below must have come from the session.
    ClearFlags();
    session->cache = VARIANT_FALSE;
    session->queryInstrStatus = VARIANT_TRUE;
    // VARIANT_TRUE is -1, so a comparison with it would read this 1 as false.
    session->rangeCheck = 1; // any non-zero value is true
    session->simulate = VARIANT_TRUE;
    session->driverSetup = u"Model=7452,TraceArray=true";
    ASSERT_EQ(driver->LoadDriverConfiguration(session), S_OK);
    EXPECT_EQ(driver->GetIoResourceDescriptor(), "TCPIP0::10.0.0.5::5025::SOCKET");
    EXPECT_FALSE(driver->GetCache());
    EXPECT_FALSE(driver->GetInterchangeCheck());
    EXPECT_TRUE(driver->GetQueryInstrumentStatus());
    EXPECT_TRUE(driver->GetRangeCheck());
    EXPECT_FALSE(driver->GetRecordCoercions());
    EXPECT_TRUE(driver->GetSimulate());
    EXPECT_EQ(Model(), "7452");
    EXPECT_TRUE(driver->GetTraceLog()->GetTraceArray());
    EXPECT_EQ(DriverSetupString(), "Model=7452,TraceArray=true");

    // A session without an asset is accepted, and the descriptor of the earlier load is replaced
    // by an empty one.
    session->hardwareAsset.Release();
    ASSERT_EQ(driver->LoadDriverConfiguration(session), S_OK);
    EXPECT_EQ(driver->GetIoResourceDescriptor(), "");

    // A store failure ends the load; what was copied stays.
    session->hardwareAsset = asset;
    session->cache = VARIANT_TRUE;
    // The failure falls in the middle of the load. The descriptor and the cache flag are read
    // before it and take their new values; simulate is read after it and stays true from the
    // earlier load, although the session now says false.
    session->failures["get_RangeCheck"] = E_FAIL;
    session->simulate = VARIANT_FALSE;
    EXPECT_EQ(driver->LoadDriverConfiguration(session), E_FAIL);
    EXPECT_EQ(driver->GetIoResourceDescriptor(), "TCPIP0::10.0.0.5::5025::SOCKET");
    EXPECT_TRUE(driver->GetCache());
    EXPECT_TRUE(driver->GetSimulate());

    // A null session is refused with the invalid-value error, and the error text names the method
    // and the parameter.
    EXPECT_EQ(driver->LoadDriverConfiguration(nullptr), kInvalidValue);
    EXPECT_NE(ErrorInfoProbe::Take().description.find("'LoadDriverConfiguration', parameter 'pDriverSession'"),
              std::string::npos);
}

TEST_F(StoreTest, InitialSettingsOfEveryType)
{
    // A structure inside the settings is not flattened: neither "nested" nor its member "inner"
    // can be looked up later.
    auto nested = FakeStructure(u"Nested", {FakeInteger(u"Inner", 1)});
    auto reference = FakeString(u"Api", u"x");
    // The component is a string in form, but its Type says APIReference, and the type decides that
    // it is skipped.
    reference->type = u"APIReference";
    // The name " Model " carries blanks on purpose; it must be trimmed, because it is later found
    // as "MODEL". This setting also selects the instrument model.
    AddComponents(
        *session->dataComponents,
        {InitialSettings({FakeString(u" Model ", u"7452"), FakeInteger(u"Count", 5), FakeReal(u"Aperture", 0.25),
                          FakeBoolean(u"AutoZero", true), FakeString(u"Digits", u"42"), FakeString(u"Word", u"abc"),
                          FakeInteger(u"Zero", 0), nested, reference})});
    ASSERT_EQ(driver->LoadDriverSessionInitialSettings(session), S_OK);
    EXPECT_EQ(Model(), "7452");

    LONG count = 0;
    double real = 0;
    bool flag = false;
    std::string text;
    // Names are looked up without regard to case. The integer 5 can be read as a long, a double or
    // a bool, but a request for a string is refused.
    EXPECT_TRUE(driver->GetInitialSettingLong("COUNT", count));
    EXPECT_EQ(count, 5);
    EXPECT_TRUE(driver->GetInitialSettingDouble("count", real));
    EXPECT_EQ(real, 5.0);
    EXPECT_TRUE(driver->GetInitialSettingBool("count", flag));
    EXPECT_TRUE(flag);
    EXPECT_FALSE(driver->GetInitialSettingString("count", text));

    EXPECT_TRUE(driver->GetInitialSettingDouble("aperture", real));
    EXPECT_EQ(real, 0.25);
    EXPECT_TRUE(driver->GetInitialSettingBool("autozero", flag));
    EXPECT_TRUE(flag);
    // Conversion from text depends on the content: "42" can be read as an integer, "abc" cannot.
    EXPECT_TRUE(driver->GetInitialSettingLong("digits", count)); // a string "42" serves as an integer
    EXPECT_EQ(count, 42);
    EXPECT_TRUE(driver->GetInitialSettingBool("zero", flag));
    EXPECT_FALSE(flag);
    EXPECT_TRUE(driver->GetInitialSettingString("MODEL", text));
    EXPECT_EQ(text, "7452");

    // Not found, not convertible, nested and API references: false, output untouched.
    count = -9;
    EXPECT_FALSE(driver->GetInitialSettingLong("word", count));
    EXPECT_FALSE(driver->GetInitialSettingLong("inner", count));
    EXPECT_FALSE(driver->GetInitialSettingLong("nested", count));
    EXPECT_FALSE(driver->GetInitialSettingString("api", text));
    EXPECT_EQ(count, -9);

    CComVariant setting;
    // GetInitialSetting returns the stored variant unconverted, so the boolean keeps its own type.
    EXPECT_TRUE(driver->GetInitialSetting("autozero", &setting));
    EXPECT_EQ(setting.vt, VT_BOOL);
    EXPECT_EQ(setting.boolVal, VARIANT_TRUE);

    // The structure's items are asked for by VT_INT index.
    auto* structure = static_cast<CFakeDataComponent*>(
        static_cast<IIviString*>(static_cast<IIviDataComponent*>(session->dataComponents->items[0].second.p)));
    // The fake records the variant type of each index it is asked for.
    EXPECT_EQ(structure->children->indexTypesSeen.front(), VT_INT);
}

TEST_F(StoreTest, InitialSettingsAreOptionalButTheirFailuresCount)
{
    EXPECT_EQ(driver->LoadConfigurableInitialSettings(module), S_OK); // none at all
    // A component with the right name but the wrong type is passed over like a missing one.
    AddComponents(*module->dataComponents, {FakeString(u"Configurable Initial Settings", u"not a structure")});
    EXPECT_EQ(driver->LoadConfigurableInitialSettings(module), S_OK);
    // Failing to get the component collection also counts as having no settings. Errors inside a
    // settings structure that was found are returned, as the next cases show.
    module->failures["get_DataComponents"] = E_FAIL;
    EXPECT_EQ(driver->LoadConfigurableInitialSettings(module), S_OK);

    // A component whose Type names an interface it lacks: E_POINTER, earlier settings stay.
    auto liar = FakeInteger(u"Liar", 3);
    // The component still claims to be an integer but no longer offers the integer interface.
    liar->offers = FakeKind::None;
    auto failingName = FakeInteger(u"Bad", 1);
    failingName->failures["get_Name"] = E_UNEXPECTED;
    // The order matters: "First" stands before the failing component, so it is already stored when
    // the load stops, and nothing is rolled back.
    auto settings = InitialSettings({FakeInteger(u"First", 1), liar});
    EXPECT_EQ(driver->LoadInitialSettingsStructure(settings), E_POINTER);
    LONG value = 0;
    EXPECT_TRUE(driver->GetInitialSettingLong("first", value));
    EXPECT_EQ(driver->LoadInitialSettingsStructure(InitialSettings({failingName})), E_UNEXPECTED);

    EXPECT_EQ(driver->LoadConfigurableInitialSettings(nullptr), kInvalidValue);
    EXPECT_NE(ErrorInfoProbe::Take().description.find("parameter 'spSoftwareModule'"), std::string::npos);
    EXPECT_EQ(driver->LoadDriverSessionInitialSettings(nullptr), kInvalidValue);
    EXPECT_NE(ErrorInfoProbe::Take().description.find("'LoadDriverConfiguration', parameter 'spDriverSession'"),
              std::string::npos);
    EXPECT_EQ(driver->LoadInitialSettingsStructure(nullptr), kInvalidValue);
    EXPECT_NE(ErrorInfoProbe::Take().description.find("parameter 'spConfigSettings'"), std::string::npos);
}

TEST_F(StoreTest, VirtualNamesAndRanges)
{
    // The range runs from 1 to 3 and its physical numbers start at 10. Ch2 therefore becomes
    // Channel11, as 10 + (2 - 1), and Ch4 lies outside and comes back unchanged.
    session->AddVirtualName(u"Ch", u"Channel")->AddRange(1, 3, 10);
    // Without a range the name is used as it stands, with no number added.
    session->AddVirtualName(u"Probe", u"Bus!!P1");
    ASSERT_EQ(driver->LoadVirtualNames(session), S_OK);
    EXPECT_EQ(driver->GetPhysicalName("ch1"), "Channel10");
    EXPECT_EQ(driver->GetPhysicalName("CH2"), "Channel11");
    EXPECT_EQ(driver->GetPhysicalName("ch4"), "ch4");
    // Lookups ignore case, but the answer has the spelling from the store: "channel12" gives
    // "Ch3".
    EXPECT_EQ(driver->GetVirtualName("channel12"), "Ch3");
    EXPECT_EQ(driver->GetVirtualName("Other"), "Other");
    EXPECT_EQ(driver->GetPhysicalName("probe"), "P1"); // the text after the first "!!"
    // The reverse lookup uses the full physical text with its qualifier, although the forward
    // lookup returned just "P1".
    EXPECT_EQ(driver->GetVirtualName("bus!!p1"), "Probe");

    // Reloading empties the maps first.
    session->virtualNames->items.clear();
    ASSERT_EQ(driver->LoadVirtualNames(session), S_OK);
    EXPECT_EQ(driver->GetPhysicalName("ch1"), "ch1");
}

TEST_F(StoreTest, RangesUpToIntMaxEndAndAbsurdRangesAreRefused)
{
    // The three names end exactly at INT_MAX and map to T0, T1 and T2. A 32-bit counter stepped
    // past the last one would overflow, so the loop has to end before that.
    auto top = session->AddVirtualName(u"Top", u"T")->AddRange(INT_MAX - 2, INT_MAX, 0);
    ASSERT_EQ(driver->LoadVirtualNames(session), S_OK);
    EXPECT_EQ(driver->GetPhysicalName("top2147483647"), "T2");
    EXPECT_EQ(top->maxReads, 4); // Max is read again before every step

    const struct {
        LONG min, max, start;
        const char* why;
    } refused[] = {
        {0, INT_MAX, 0, "more than the 65536 names"},
        {INT_MIN, INT_MAX, 0, "more than the 65536 names"},
        {0, 1, INT_MAX, "outside the 32-bit range"},
    };
    // The first two rows are too long; the second spans 2^32 numbers, a count that does not fit in
    // 32 bits. The third has just two names, but its second physical number would be INT_MAX + 1.
    for (const auto& r : refused) {
        // Each row is tried alone, so that names from the row before can't cause the refusal.
        session->virtualNames->items.clear();
        session->AddVirtualName(u"Ch", u"Channel")->AddRange(r.min, r.max, r.start);
        EXPECT_EQ(driver->LoadVirtualNames(session), kInvalidValue);
        const ErrorInfoProbe error = ErrorInfoProbe::Take();
        EXPECT_NE(error.description.find(r.why), std::string::npos) << error.description;
        EXPECT_NE(error.description.find("Invalid value 'Ch' for method 'LoadVirtualNames', parameter 'VirtualRanges'"),
                  std::string::npos)
            << error.description;
    }

    // Many small ranges add up to the same limit.
    session->virtualNames->items.clear();
    // Two ranges make 60000 names and pass the limit of 65536 with the third, for a total of
    // 90000. The limit therefore applies to the sum and not to a single range.
    auto many = session->AddVirtualName(u"M", u"m");
    for (int i = 0; i < 3; ++i)
        many->AddRange(i * 30000, i * 30000 + 29999, 0);
    EXPECT_EQ(driver->LoadVirtualNames(session), kInvalidValue);

    // A failure to get the collection is returned here, unlike for the optional initial settings.
    session->failures["get_VirtualNames"] = E_FAIL;
    EXPECT_EQ(driver->LoadVirtualNames(session), E_FAIL);
}

TEST_F(StoreTest, QualifiedNamesAccumulate)
{
    module->AddQualifiedName(u"Channel!!1", u"CH1");
    ASSERT_EQ(driver->LoadQualifiedNames(module), S_OK);
    auto other = MakeFake<CFakeSoftwareModule>();
    other->AddQualifiedName(u"Channel!!2", u"CH2");
    // The second load adds to the first, so names from two modules can be used together.
    // LoadVirtualNames, by contrast, starts from empty maps.
    ASSERT_EQ(driver->LoadQualifiedNames(other), S_OK);
    // The two parts are matched against the stored name "Channel!!1", joined by "!!".
    EXPECT_EQ(driver->ResolveQualifiedName("Channel", "1"), "CH1");
    EXPECT_EQ(driver->ResolveQualifiedName("Channel", "2"), "CH2");
    EXPECT_EQ(driver->ResolveQualifiedName("channel", "1"), "1"); // exact case
    // A pair that is not known resolves to its second part, so callers always get a usable name.
    EXPECT_EQ(driver->ResolveQualifiedName("Trace", "x"), "x");
}

TEST_F(StoreTest, InitializeArgumentsFromASession)
{
    // The registration must be in place before Process, which opens the store itself.
    CFakeStoreRegistration registered(store);
    session->simulate = VARIANT_TRUE;
    // The session turns coercion recording on and the option string turns it off, which shows
    // which source has the last word. Simulate is set by the session alone and stays on.
    session->recordCoercions = VARIANT_TRUE;
    session->driverSetup = u"Model=7452";
    AddComponents(*session->dataComponents, {InitialSettings({FakeInteger(u"Digits", 6)})});
    module->AddQualifiedName(u"Channel!!1", u"CH1");
    // The resource text matches a session name, so it becomes the logical name, and the real
    // descriptor is taken from the session's asset.
    ASSERT_EQ(Process(u"Dmm", u"RecordCoercions=false"), S_OK);
    EXPECT_EQ(LogicalName(), "Dmm");
    EXPECT_EQ(driver->GetIoResourceDescriptor(), "TCPIP0::10.0.0.5::5025::SOCKET");
    EXPECT_TRUE(driver->GetSimulate());
    EXPECT_FALSE(driver->GetRecordCoercions()); // the option string wins
    EXPECT_EQ(Model(), "7452");
    LONG digits = 0;
    EXPECT_TRUE(driver->GetInitialSettingLong("digits", digits));
    EXPECT_EQ(digits, 6);
    EXPECT_EQ(driver->ResolveQualifiedName("Channel", "1"), "CH1");
}

TEST_F(StoreTest, InitializeArgumentsFromTheSoftwareModule)
{
    CFakeStoreRegistration registered(store);
    AddComponents(*module->dataComponents, {InitialSettings({FakeString(u"model", u"7452")})});
    // No session has this name, so the text itself is used as the descriptor and the logical name
    // stays empty. The settings come from the software module; its model 7452 takes the place of
    // 7452P, the default when simulating.
    ASSERT_EQ(Process(u"TCPIP0::host::INSTR", u"Simulate=true"), S_OK);
    EXPECT_EQ(LogicalName(), "");
    EXPECT_EQ(driver->GetIoResourceDescriptor(), "TCPIP0::host::INSTR");
    EXPECT_EQ(Model(), "7452");

    // Here the store opens but lacks the driver's module, which ends the initialisation. A store
    // that can't be opened at all is tolerated, as the last test shows.
    store->modules->items.clear();
    EXPECT_EQ(Process(u"TCPIP0::host::INSTR", u""), kUnrecoverableFailure);
    // The error must carry both the general message and the specific reason.
    const ErrorInfoProbe error = ErrorInfoProbe::Take();
    EXPECT_NE(error.description.find("Unrecoverable failure."), std::string::npos) << error.description;
    EXPECT_NE(error.description.find("Software module could not be loaded from the IVI Configuration Store."),
              std::string::npos)
        << error.description;
}

TEST_F(StoreTest, InitializeArgumentsWithoutAStore)
{
    CFakeStoreRegistration missing(nullptr);
    // Without a store the resource text and the option string are enough to initialise.
    ASSERT_EQ(Process(u"ASRL1::INSTR", u"Simulate=true"), S_OK);
    EXPECT_EQ(driver->GetIoResourceDescriptor(), "ASRL1::INSTR");
    EXPECT_TRUE(driver->GetSimulate());
    EXPECT_EQ(Model(), "7452P"); // the default model when simulating
}

} // namespace
