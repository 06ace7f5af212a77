// The identity interfaces through the coclass: the fixed values before Initialize, the instrument's from "*IDN?",
// the simulated ones, and what Simulate switched on later changes.

#include "fakes/driver/ErrorInfoProbe.h"
#include "fakes/meter/MeterOnSimulator.h"

#include <cstdint>

namespace {

// HRESULT is signed and failure codes have the top bit set, so the tests cast a result to uint32_t
// before comparing it with a constant such as 0x8004701D.
constexpr uint32_t kNotInitialized = 0x8004701D;
constexpr uint32_t kNullPointer = 0x80047058;

// Adds two readers to the simulator fixture. Getter is a pointer to a member taking a BSTR*, so
// one helper serves every string property and a test can keep its cases in a table. The LONG
// version properties do not fit that type and are read directly.
class IdentityMembers : public MeterOnSimulator {
protected:
    using Getter = HRESULT (IIviDriverIdentity::*)(BSTR*);

    // Reads one property through a freshly fetched interface and returns it as a narrow string. A
    // failing getter is recorded as a test failure with the driver's error text, but the test goes
    // on and compares whatever the string then holds. The CComBSTR frees what the getter
    // allocated.
    std::string Text(Getter getter)
    {
        CComBSTR text;
        EXPECT_EQ(((*As<IIviDriverIdentity>()).*getter)(&text), S_OK) << LastError();
        return NarrowFromBstr(text);
    }

    // Manufacturer, model and firmware revision.
    std::vector<std::string> Instrument()
    {
        return {Text(&IIviDriverIdentity::get_InstrumentManufacturer), Text(&IIviDriverIdentity::get_InstrumentModel),
                Text(&IIviDriverIdentity::get_InstrumentFirmwareRevision)};
    }
};

TEST_F(IdentityMembers, FreshObjectServesTheFixedValuesAndRefusesTheInstrumentsUntilInitialize)
{
    const struct {
        Getter getter;
        const char* text;
    } fixed[] = {
        {&IIviDriverIdentity::get_Description, "IVI Driver for Dorvex [Compiled for 64-bit.]"},
        {&IIviDriverIdentity::get_Revision, "1.1.0.0"},
        {&IIviDriverIdentity::get_Vendor, "Brevalon"},
        {&IIviDriverIdentity::get_Identifier, "Dorvex"},
        {&IIviDriverIdentity::get_SupportedInstrumentModels, "7452P,7452"},
    };
    // None of these reads needs a session: the object has been created, but Initialize has not
    // been called.
    for (const auto& c : fixed)
        EXPECT_EQ(Text(c.getter), c.text);
    LONG version = 0;
    EXPECT_EQ(As<IIviDriverIdentity>()->get_SpecificationMajorVersion(&version), S_OK);
    // The same variable takes both version numbers. Since 4 and 1 differ, the second check would
    // fail if the minor getter returned S_OK without writing.
    EXPECT_EQ(version, 4);
    EXPECT_EQ(As<IIviDriverIdentity>()->get_SpecificationMinorVersion(&version), S_OK);
    EXPECT_EQ(version, 1);

    const Getter needInitialize[] = {
        &IIviDriverIdentity::get_GroupCapabilities, &IIviDriverIdentity::get_InstrumentManufacturer,
        &IIviDriverIdentity::get_InstrumentModel, &IIviDriverIdentity::get_InstrumentFirmwareRevision};
    for (Getter getter : needInitialize) {
        // The getter receives a copy of this string's raw pointer, while the CComBSTR stays the
        // owner and frees it once. A failing getter must neither null nor replace its output.
        const CComBSTR before("before");
        BSTR untouched = before.m_str;
        EXPECT_EQ(static_cast<uint32_t>(((*As<IIviDriverIdentity>()).*getter)(&untouched)), kNotInitialized);
        EXPECT_EQ(LastError(), "Dorvex: A connection to the instrument has not been established.");
        // Compares the pointers, not the text, so replacing the string with an equal one would
        // fail too.
        EXPECT_EQ(untouched, before.m_str);
    }

    // The null check comes before Initialize for the members that need none.
    EXPECT_EQ(static_cast<uint32_t>(As<IIviDriverIdentity>()->get_SpecificationMinorVersion(nullptr)), kNullPointer);
    EXPECT_EQ(LastError(), "Dorvex: Null pointer passed for method 'get_SpecificationMinorVersion', parameter 'val'.");
}

TEST_F(IdentityMembers, ComponentMembersAreOneWrapperFromEitherInterface)
{
    CComBSTR fromComponent, fromDriver;
    EXPECT_EQ(As<IIviComponentIdentity>()->get_Vendor(&fromComponent), S_OK);
    EXPECT_EQ(As<IIviDriverIdentity>()->get_Vendor(&fromDriver), S_OK);
    EXPECT_EQ(NarrowFromBstr(fromComponent), NarrowFromBstr(fromDriver));
    // The driver identity interface derives from the component one, so both list elements are
    // called through the same type. The list holds raw pointers and takes no references of its
    // own: the object must stay alive through the fixture's reference while the loop runs.
    for (IIviComponentIdentity* component :
         {As<IIviComponentIdentity>().p, static_cast<IIviComponentIdentity*>(As<IIviDriverIdentity>().p)}) {
        // A null argument is a simple way to force a failure whose error information can be
        // inspected.
        EXPECT_EQ(static_cast<uint32_t>(component->get_Vendor(nullptr)), kNullPointer);
        // The interface recorded is the one that declares the member, even when the call came in
        // through IIviDriverIdentity.
        EXPECT_EQ(ErrorInfoProbe::Take().iid, IID_IIviComponentIdentity);
    }
}

// Runs three simulated sessions on one object: no model named, 7452 named, then none again. Each
// is closed first, because Initialize refuses an object that already has a session.
TEST_F(IdentityMembers, SimulatedValuesComeFromTheRecordAndTheModelSetting)
{
    ASSERT_EQ(InitializeSimulated(), S_OK) << LastError();
    EXPECT_EQ(Instrument(), (Lines{"Brevalon", "7452P", "Sim1.1.0.0"}));
    EXPECT_EQ(Text(&IIviDriverIdentity::get_GroupCapabilities),
              "IviDmmBase,IviDmmACMeasurement,IviDmmFrequencyMeasurement,IviDmmTemperatureMeasurement,"
              "IviDmmResistanceTemperatureDevice,IviDmmSoftwareTrigger");
    ASSERT_EQ(As<IIviDriver>()->Close(), S_OK);

    ASSERT_EQ(InitializeSimulated("DriverSetup=Model=7452"), S_OK) << LastError();
    EXPECT_EQ(Instrument(), (Lines{"Brevalon", "7452", "Sim1.1.0.0"}));
    ASSERT_EQ(As<IIviDriver>()->Close(), S_OK);

    // The model of the last session does not carry over to one whose settings name none.
    ASSERT_EQ(InitializeSimulated(), S_OK) << LastError();
    EXPECT_EQ(Text(&IIviDriverIdentity::get_InstrumentModel), "7452P");
    // Covers all three sessions: neither opening them nor reading the properties sent the
    // simulator a message.
    EXPECT_TRUE(Wire().empty());
}

TEST_F(IdentityMembers, InstrumentValuesComeFromTheIdentityQuery)
{
    // Set before Initialize, which reads the identity. The values differ from the simulated ones,
    // so each check shows which source answered; the third field, SN42, is returned by none of the
    // three getters.
    sim.SetIdentity({"BREVALON INSTRUMENTS", "7452", "SN42", "2.07"});
    ASSERT_EQ(Initialize("", true), S_OK) << LastError();
    EXPECT_EQ(Instrument(), (Lines{"BREVALON INSTRUMENTS", "7452", "2.07"}));

    // Simulation switched on later replaces manufacturer and firmware at once; the model stays Initialize's.
    ASSERT_EQ(As<IIviDriverOperation>()->put_Simulate(VARIANT_TRUE), S_OK);
    EXPECT_EQ(Instrument(), (Lines{"Brevalon", "7452", "Sim1.1.0.0"}));
    ASSERT_EQ(As<IIviDriverOperation>()->put_Simulate(VARIANT_FALSE), S_OK);
    // Switching back restores the meter's own texts, so simulation must hide them and not
    // overwrite them.
    EXPECT_EQ(Instrument(), (Lines{"BREVALON INSTRUMENTS", "7452", "2.07"}));

    // A real session after a simulated one reads the model afresh.
    ASSERT_EQ(As<IIviDriver>()->Close(), S_OK);
    // Names 7452P on purpose: the meter reports 7452, so a model left over from this session would
    // show in the last check.
    ASSERT_EQ(InitializeSimulated("DriverSetup=Model=7452P"), S_OK);
    ASSERT_EQ(As<IIviDriver>()->Close(), S_OK);
    ASSERT_EQ(Initialize(), S_OK) << LastError();
    EXPECT_EQ(Text(&IIviDriverIdentity::get_InstrumentModel), "7452");
    EXPECT_TRUE(Wire().empty()); // no member here performs I/O
}

} // namespace
