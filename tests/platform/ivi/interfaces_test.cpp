/*
 * Checks the binary contract of the COM interfaces from <ivi/ivi.h>: their identifiers, the vtable
 * slot of their members, and how a derived interface extends its base. VtableSlot turns a member
 * pointer into a table index, so the first test tries it on IUnknown, whose layout COM fixes,
 * before the slot tables build on it. Those tables pair member names with computed slots and count
 * on from where the base interface ends. The last test moves from declarations to a live object:
 * CIdentityFake answers for a base and a derived interface, and calls through either pointer must
 * reach the right member. The tests share no state and need no order.
 */
#include <ivi/ivi.h>

#include <comlib/comlib.h>

#include <gtest/gtest.h>

#include "fakes/vtable/MemberSlot.h"

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

namespace {

// The slot tables below are only as good as VtableSlot, so it is tried first on members whose
// places COM fixes. If this test fails, the failures further down say nothing about the
// interfaces.
TEST(IviInterfaces, SlotDecoderReadsIUnknown)
{
    // COM puts QueryInterface in slot 0, which leaves 1 and 2 for the reference counting pair.
    EXPECT_EQ(VtableSlot(&IUnknown::AddRef), 1);
    EXPECT_EQ(VtableSlot(&IUnknown::Release), 2);
}

// An identifier is part of the binary contract: a client asks QueryInterface for these exact 128
// bits, so one wrong digit makes the interface unreachable although everything still compiles.
TEST(IviInterfaces, IdentifiersAreTheTypeLibraries)
{
    // Each row holds an identifier three times: as uuidof yields it, as the named constant, and as
    // literal text that serves as the independent reference. The two library rows have no
    // interface to ask, so they repeat the constant in both columns and only the text comparison
    // tests anything there.
    const struct {
        const char* name;
        const IID& fromTrait;
        const IID& named;
        const char* text;
    } cases[] = {
        {"IIviDriver", uuidof<IIviDriver>(), IID_IIviDriver, "{47ED5184-A398-11D4-BA58-000064657374}"},
        {"IIviComponentIdentity", uuidof<IIviComponentIdentity>(), IID_IIviComponentIdentity,
         "{47ED5185-A398-11D4-BA58-000064657374}"},
        {"IIviDriverIdentity", uuidof<IIviDriverIdentity>(), IID_IIviDriverIdentity,
         "{47ED5186-A398-11D4-BA58-000064657374}"},
        {"IIviDriverOperation", uuidof<IIviDriverOperation>(), IID_IIviDriverOperation,
         "{47ED5188-A398-11D4-BA58-000064657374}"},
        {"IIviDriverUtility", uuidof<IIviDriverUtility>(), IID_IIviDriverUtility,
         "{47ED5189-A398-11D4-BA58-000064657374}"},
        {"IIviDmm", uuidof<IIviDmm>(), IID_IIviDmm, "{47ED51E8-A398-11D4-BA58-000064657374}"},
        {"IIviDmmMeasurement", uuidof<IIviDmmMeasurement>(), IID_IIviDmmMeasurement,
         "{47ED51E9-A398-11D4-BA58-000064657374}"},
        {"IIviDmmTrigger", uuidof<IIviDmmTrigger>(), IID_IIviDmmTrigger, "{47ED51EA-A398-11D4-BA58-000064657374}"},
        {"IIviDmmMultiPoint", uuidof<IIviDmmMultiPoint>(), IID_IIviDmmMultiPoint,
         "{47ED51EB-A398-11D4-BA58-000064657374}"},
        {"IIviDmmAC", uuidof<IIviDmmAC>(), IID_IIviDmmAC, "{47ED51EC-A398-11D4-BA58-000064657374}"},
        {"IIviDmmAdvanced", uuidof<IIviDmmAdvanced>(), IID_IIviDmmAdvanced, "{47ED51ED-A398-11D4-BA58-000064657374}"},
        {"IIviDmmFrequency", uuidof<IIviDmmFrequency>(), IID_IIviDmmFrequency,
         "{47ED51EE-A398-11D4-BA58-000064657374}"},
        {"IIviDmmTemperature", uuidof<IIviDmmTemperature>(), IID_IIviDmmTemperature,
         "{47ED51EF-A398-11D4-BA58-000064657374}"},
        {"IIviDmmRTD", uuidof<IIviDmmRTD>(), IID_IIviDmmRTD, "{47ED51F0-A398-11D4-BA58-000064657374}"},
        {"IIviDmmThermocouple", uuidof<IIviDmmThermocouple>(), IID_IIviDmmThermocouple,
         "{47ED51F1-A398-11D4-BA58-000064657374}"},
        {"IIviDmmThermistor", uuidof<IIviDmmThermistor>(), IID_IIviDmmThermistor,
         "{47ED51F2-A398-11D4-BA58-000064657374}"},
        {"IviDriver library", LIBID_IviDriverLib, LIBID_IviDriverLib, "{47ED5120-A398-11D4-BA58-000064657374}"},
        {"IviDmm library", LIBID_IviDmmLib, LIBID_IviDmmLib, "{47ED5122-A398-11D4-BA58-000064657374}"},
    };
    for (const auto& c : cases) {
        // The comparison is on text, so the braces and the upper-case hex digits in the table
        // matter as well as the value.
        EXPECT_EQ(GuidToString(c.fromTrait), c.text) << c.name;
        // Code may name an interface by constant or by type. Both must give the same identifier,
        // or an object found one way would be missed the other way.
        EXPECT_EQ(c.named, c.fromTrait) << c.name;
    }
    // A type library is identified by its LIBID together with its version, so the numbers are
    // pinned next to the identifiers.
    EXPECT_EQ(kIviDriverLibMajorVersion, 1);
    EXPECT_EQ(kIviDriverLibMinorVersion, 0);
    EXPECT_EQ(kIviDmmLibMajorVersion, 3);
    EXPECT_EQ(kIviDmmLibMinorVersion, 0);
}

// One table entry: the member's name for the failure message and the slot computed from its
// pointer.
struct Slot {
    const char* member;
    std::ptrdiff_t slot;
};
// Stringizes the member name and takes its address from the same token, so the printed name can't
// drift from the member measured. For an inherited member, &I::m still names the base's slot.
#define SLOT(I, m)            \
    Slot                      \
    {                         \
#m, VtableSlot(&I::m) \
    }

// Each table lists the members in the order clients call them; they must fill consecutive slots right after the
// base interface's, so a reordered, missing or extra base member shows here.
TEST(IviInterfaces, MembersFillTheTablesInTheLibrariesOrder)
{
    // The two derived interfaces start their rows after the last member of a base. That only makes
    // sense while the inheritance holds, so it is settled at compile time first.
    static_assert(std::is_base_of_v<IIviDriver, IIviDmm>);
    static_assert(std::is_base_of_v<IIviComponentIdentity, IIviDriverIdentity>);

    // Taken from the first own member of a probe interface, not written as a number, so the tables
    // begin wherever IUnknown's part of the table ends.
    const std::ptrdiff_t afterUnknown = VtableSlot(&IProbe::First);
    const struct {
        const char* name;
        // The slot expected for the first listed member. An interface with a base of its own takes
        // the slot after that base's last member. With a start of 3, the six members of IIviDriver
        // fill 3 to 8, so IIviDmm begins at 9 and its thirteen members run to 21.
        std::ptrdiff_t first;
        // Own members only, in table order; inherited ones are covered by the row of the base
        // interface. A member added to an interface needs an entry here too, since the loop sees
        // nothing that isn't listed.
        std::vector<Slot> members;
    } cases[] = {
        {"IIviDriver",
         afterUnknown,
         {SLOT(IIviDriver, get_DriverOperation), SLOT(IIviDriver, get_Identity), SLOT(IIviDriver, get_Utility),
          SLOT(IIviDriver, Initialize), SLOT(IIviDriver, get_Initialized), SLOT(IIviDriver, Close)}},
        {"IIviDriverOperation",
         afterUnknown,
         {SLOT(IIviDriverOperation, get_LogicalName),
          SLOT(IIviDriverOperation, get_IoResourceDescriptor),
          SLOT(IIviDriverOperation, get_Cache),
          SLOT(IIviDriverOperation, put_Cache),
          SLOT(IIviDriverOperation, get_InterchangeCheck),
          SLOT(IIviDriverOperation, put_InterchangeCheck),
          SLOT(IIviDriverOperation, get_QueryInstrumentStatus),
          SLOT(IIviDriverOperation, put_QueryInstrumentStatus),
          SLOT(IIviDriverOperation, get_RangeCheck),
          SLOT(IIviDriverOperation, put_RangeCheck),
          SLOT(IIviDriverOperation, get_RecordCoercions),
          SLOT(IIviDriverOperation, put_RecordCoercions),
          SLOT(IIviDriverOperation, get_Simulate),
          SLOT(IIviDriverOperation, put_Simulate),
          SLOT(IIviDriverOperation, get_DriverSetup),
          SLOT(IIviDriverOperation, InvalidateAllAttributes),
          SLOT(IIviDriverOperation, ClearInterchangeWarnings),
          SLOT(IIviDriverOperation, GetNextInterchangeWarning),
          SLOT(IIviDriverOperation, ResetInterchangeCheck),
          SLOT(IIviDriverOperation, GetNextCoercionRecord)}},
        {"IIviComponentIdentity",
         afterUnknown,
         {SLOT(IIviComponentIdentity, get_Description), SLOT(IIviComponentIdentity, get_Revision),
          SLOT(IIviComponentIdentity, get_Vendor)}},
        {"IIviDriverIdentity",
         VtableSlot(&IIviComponentIdentity::get_Vendor) + 1,
         {SLOT(IIviDriverIdentity, get_InstrumentManufacturer), SLOT(IIviDriverIdentity, get_InstrumentModel),
          SLOT(IIviDriverIdentity, get_InstrumentFirmwareRevision), SLOT(IIviDriverIdentity, get_Identifier),
          SLOT(IIviDriverIdentity, get_SupportedInstrumentModels),
          SLOT(IIviDriverIdentity, get_SpecificationMajorVersion),
          SLOT(IIviDriverIdentity, get_SpecificationMinorVersion), SLOT(IIviDriverIdentity, get_GroupCapabilities)}},
        {"IIviDriverUtility",
         afterUnknown,
         {SLOT(IIviDriverUtility, Reset), SLOT(IIviDriverUtility, ResetWithDefaults), SLOT(IIviDriverUtility, Disable),
          SLOT(IIviDriverUtility, SelfTest), SLOT(IIviDriverUtility, ErrorQuery), SLOT(IIviDriverUtility, LockObject),
          SLOT(IIviDriverUtility, UnlockObject)}},
        {"IIviDmm",
         VtableSlot(&IIviDriver::Close) + 1,
         {SLOT(IIviDmm, Configure), SLOT(IIviDmm, put_Function), SLOT(IIviDmm, get_Function), SLOT(IIviDmm, put_Range),
          SLOT(IIviDmm, get_Range), SLOT(IIviDmm, put_Resolution), SLOT(IIviDmm, get_Resolution), SLOT(IIviDmm, get_AC),
          SLOT(IIviDmm, get_Advanced), SLOT(IIviDmm, get_Frequency), SLOT(IIviDmm, get_Measurement),
          SLOT(IIviDmm, get_Temperature), SLOT(IIviDmm, get_Trigger)}},
        {"IIviDmmAC",
         afterUnknown,
         {SLOT(IIviDmmAC, ConfigureBandwidth), SLOT(IIviDmmAC, put_FrequencyMax), SLOT(IIviDmmAC, get_FrequencyMax),
          SLOT(IIviDmmAC, put_FrequencyMin), SLOT(IIviDmmAC, get_FrequencyMin)}},
        {"IIviDmmAdvanced",
         afterUnknown,
         {SLOT(IIviDmmAdvanced, get_ActualRange), SLOT(IIviDmmAdvanced, get_ApertureTime),
          SLOT(IIviDmmAdvanced, get_ApertureTimeUnits), SLOT(IIviDmmAdvanced, put_AutoZero),
          SLOT(IIviDmmAdvanced, get_AutoZero), SLOT(IIviDmmAdvanced, put_PowerlineFrequency),
          SLOT(IIviDmmAdvanced, get_PowerlineFrequency)}},
        {"IIviDmmFrequency",
         afterUnknown,
         {SLOT(IIviDmmFrequency, put_VoltageRange), SLOT(IIviDmmFrequency, get_VoltageRange)}},
        {"IIviDmmMeasurement",
         afterUnknown,
         {SLOT(IIviDmmMeasurement, Initiate), SLOT(IIviDmmMeasurement, Abort), SLOT(IIviDmmMeasurement, Fetch),
          SLOT(IIviDmmMeasurement, FetchMultiPoint), SLOT(IIviDmmMeasurement, Read),
          SLOT(IIviDmmMeasurement, ReadMultiPoint), SLOT(IIviDmmMeasurement, SendSoftwareTrigger),
          SLOT(IIviDmmMeasurement, IsOverRange)}},
        {"IIviDmmTemperature",
         afterUnknown,
         {SLOT(IIviDmmTemperature, put_TransducerType), SLOT(IIviDmmTemperature, get_TransducerType),
          SLOT(IIviDmmTemperature, get_RTD), SLOT(IIviDmmTemperature, get_Thermocouple),
          SLOT(IIviDmmTemperature, get_Thermistor)}},
        {"IIviDmmRTD",
         afterUnknown,
         {SLOT(IIviDmmRTD, Configure), SLOT(IIviDmmRTD, put_Alpha), SLOT(IIviDmmRTD, get_Alpha),
          SLOT(IIviDmmRTD, put_Resistance), SLOT(IIviDmmRTD, get_Resistance)}},
        {"IIviDmmThermocouple",
         afterUnknown,
         {SLOT(IIviDmmThermocouple, Configure), SLOT(IIviDmmThermocouple, put_FixedRefJunction),
          SLOT(IIviDmmThermocouple, get_FixedRefJunction), SLOT(IIviDmmThermocouple, put_RefJunctionType),
          SLOT(IIviDmmThermocouple, get_RefJunctionType), SLOT(IIviDmmThermocouple, put_Type),
          SLOT(IIviDmmThermocouple, get_Type)}},
        {"IIviDmmThermistor",
         afterUnknown,
         {SLOT(IIviDmmThermistor, put_Resistance), SLOT(IIviDmmThermistor, get_Resistance)}},
        {"IIviDmmTrigger",
         afterUnknown,
         {SLOT(IIviDmmTrigger, Configure), SLOT(IIviDmmTrigger, put_Slope), SLOT(IIviDmmTrigger, get_Slope),
          SLOT(IIviDmmTrigger, put_Delay), SLOT(IIviDmmTrigger, get_Delay), SLOT(IIviDmmTrigger, put_Source),
          SLOT(IIviDmmTrigger, get_Source), SLOT(IIviDmmTrigger, get_MultiPoint)}},
        {"IIviDmmMultiPoint",
         afterUnknown,
         {SLOT(IIviDmmMultiPoint, Configure), SLOT(IIviDmmMultiPoint, put_MeasurementComplete),
          SLOT(IIviDmmMultiPoint, get_MeasurementComplete), SLOT(IIviDmmMultiPoint, put_Count),
          SLOT(IIviDmmMultiPoint, get_Count), SLOT(IIviDmmMultiPoint, put_SampleCount),
          SLOT(IIviDmmMultiPoint, get_SampleCount), SLOT(IIviDmmMultiPoint, put_SampleInterval),
          SLOT(IIviDmmMultiPoint, get_SampleInterval), SLOT(IIviDmmMultiPoint, put_SampleTrigger),
          SLOT(IIviDmmMultiPoint, get_SampleTrigger)}},
    };
    // Entry i must sit at first + i. Two swapped members fail as two entries, while an extra
    // member in the middle shifts every later one, so the first failure printed for an interface
    // points to the place of the change.
    for (const auto& c : cases)
        for (std::size_t i = 0; i < c.members.size(); ++i)
            EXPECT_EQ(c.members[i].slot, c.first + static_cast<std::ptrdiff_t>(i))
                << c.name << "::" << c.members[i].member;
}

// An object that implements the identity pair as the driver does: one table serves both identifiers, and a client
// holding the base interface calls the component members at the head of the derived table.
class CIdentityFake : public CComObjectRootEx<CComMultiThreadModel>, public IIviDriverIdentity {
public:
    // Both entries resolve to the same pointer, since the class inherits the base interface only
    // through the derived one. IIviDriver has no entry, which the test uses for its refusal case.
    BEGIN_COM_MAP(CIdentityFake)
    COM_INTERFACE_ENTRY(IIviDriverIdentity)
    COM_INTERFACE_ENTRY(IIviComponentIdentity)
    END_COM_MAP()

    HRESULT get_Description(BSTR* val) override { return Answer(u"description", val); }
    // The three component members come from the base interface and sit at the head of the table.
    // Each returns its own text, so a call that lands in a neighbouring slot shows as a wrong
    // string.
    HRESULT get_Revision(BSTR* val) override { return Answer(u"revision", val); }
    HRESULT get_Vendor(BSTR* val) override { return Answer(u"vendor", val); }
    // Members the test doesn't call return E_NOTIMPL and leave the output argument untouched. They
    // have to exist all the same, because a class with pure virtual members left over can't be
    // created.
    HRESULT get_InstrumentManufacturer(BSTR* val) override { return E_NOTIMPL; }
    HRESULT get_InstrumentModel(BSTR* val) override { return E_NOTIMPL; }
    HRESULT get_InstrumentFirmwareRevision(BSTR* val) override { return E_NOTIMPL; }
    // The one derived member with a real answer. It lies past the component members, so it shows
    // that the derived part of the table is reached correctly too.
    HRESULT get_Identifier(BSTR* val) override { return Answer(u"identifier", val); }
    HRESULT get_SupportedInstrumentModels(BSTR* val) override { return E_NOTIMPL; }
    HRESULT get_SpecificationMajorVersion(LONG* val) override { return E_NOTIMPL; }
    HRESULT get_SpecificationMinorVersion(LONG* val) override { return E_NOTIMPL; }
    HRESULT get_GroupCapabilities(BSTR* val) override { return E_NOTIMPL; }

private:
    // Allocates a new BSTR that the caller must free. The output is written before the check, so
    // on a failed allocation the caller sees a null string along with E_OUTOFMEMORY. The pointer
    // val itself must not be null.
    static HRESULT Answer(const OLECHAR* text, BSTR* val)
    {
        *val = SysAllocString(text);
        return *val != nullptr ? S_OK : E_OUTOFMEMORY;
    }
};

// Consumes the BSTR: the text is copied first, then freed, so the argument must not be used
// afterwards. The length comes from SysStringLen and not from a search for the terminator, so
// embedded nulls would survive.
std::u16string Take(BSTR text)
{
    std::u16string copy(text, SysStringLen(text));
    SysFreeString(text);
    return copy;
}

// Follows one object through both interfaces: created, held as the derived interface, asked for
// the base one, then called through each.
TEST(IviInterfaces, BaseIdentifierIsAnsweredByTheDerivedTable)
{
    CComPtr<IIviDriverIdentity> identity;
    {
        CComObject<CIdentityFake>* object = nullptr;
        // As in ATL, CreateInstance returns an object without a reference of its own. The
        // QueryInterface that follows takes the first one for the smart pointer, and the raw
        // pointer goes out of scope with the block.
        ASSERT_EQ(CComObject<CIdentityFake>::CreateInstance(&object), S_OK);
        ASSERT_EQ(object->QueryInterface(IID_IIviDriverIdentity, reinterpret_cast<void**>(&identity)), S_OK);
    }
    CComPtr<IIviComponentIdentity> component;
    ASSERT_EQ(identity->QueryInterface(IID_IIviComponentIdentity, reinterpret_cast<void**>(&component)), S_OK);
    // Equal addresses mean that one table serves both identifiers. A separate base subobject would
    // also answer QueryInterface but would differ here.
    EXPECT_EQ(static_cast<void*>(component.p), static_cast<void*>(identity.p));

    // The same variable serves both calls. That works because Take frees the first string before
    // the second call overwrites the pointer.
    BSTR text = nullptr;
    ASSERT_EQ(component->get_Vendor(&text), S_OK);
    // Called through the base pointer, yet answered by the derived object's table.
    EXPECT_EQ(Take(text), u"vendor");
    ASSERT_EQ(identity->get_Identifier(&text), S_OK);
    EXPECT_EQ(Take(text), u"identifier");

    CComPtr<IIviDriver> none;
    EXPECT_EQ(identity->QueryInterface(IID_IIviDriver, reinterpret_cast<void**>(&none)), E_NOINTERFACE);
    // QueryInterface has to clear its output on failure, so a client that looks only at the
    // pointer finds nothing to call.
    EXPECT_EQ(none.p, nullptr);
}

} // namespace
