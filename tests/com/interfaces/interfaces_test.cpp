/*
 * Checks the parts of the driver's COM interfaces that compiled clients depend on: parameter
 * types, identifiers and the position of each member in its vtable. Signatures are compared while
 * compiling. The first test gathers the identifiers and compares them pairwise; the second
 * measures slots through member pointers and compares them with hand-written lists in table order.
 * A deliberate change to an interface therefore needs the matching list changed as well.
 */
#include "com/interfaces/DorvexInterfaces.h"
#include "com/interfaces/DorvexLibrary.h"

#include <ivi/ivi.h>

#include <gtest/gtest.h>

#include "fakes/vtable/MemberSlot.h"

#include <cstdint>
#include <type_traits>
#include <vector>

namespace {

// Widths that the binary contract fixes and that a near-miss type would silently change.
static_assert(std::is_base_of_v<IIviDriver, IDorvex>);
// A pointer to member has the full signature in its type, so is_same fails on any changed
// parameter, even one that callers' source would convert silently, such as LONG for LONGLONG.
static_assert(std::is_same_v<decltype(&IDorvexSystem::WriteBytes), HRESULT (IDorvexSystem::*)(SAFEARRAY**, LONGLONG*)>);
static_assert(std::is_same_v<decltype(&IDorvexSystem::get_IOTimeout), HRESULT (IDorvexSystem::*)(LONG*)>);
static_assert(std::is_same_v<decltype(&IDorvexProcessedMeasurementDB::ConfigureDB),
                             HRESULT (IDorvexProcessedMeasurementDB::*)(SHORT)>);
static_assert(std::is_same_v<decltype(&IDorvexMeasurement::Read), HRESULT (IDorvexMeasurement::*)(DOUBLE, DOUBLE*)>);
// VARIANT_BOOL is a 16-bit integer whose true value is -1. A C++ bool would still compile at most
// call sites but has another size and another value for true.
static_assert(std::is_same_v<decltype(&IDorvex::Null), HRESULT (IDorvex::*)(VARIANT_BOOL)>);

// Every identifier the library declares is its own: none repeats another, none borrows an IVI one.
TEST(DorvexInterfaces, IdentifiersAreDistinctAndReachableByTrait)
{
    // Each interface is listed with both ways to reach its IID, the uuidof trait and the named
    // constant. They are separate declarations, so one could be changed without the other.
    const struct {
        const char* name;
        const IID& fromTrait;
        const IID& named;
    } interfaces[] = {
        {"IDorvex", uuidof<IDorvex>(), IID_IDorvex},
        {"IDorvexSystem", uuidof<IDorvexSystem>(), IID_IDorvexSystem},
        {"IDorvexMeasurement", uuidof<IDorvexMeasurement>(), IID_IDorvexMeasurement},
        {"IDorvexProcessedMeasurement", uuidof<IDorvexProcessedMeasurement>(), IID_IDorvexProcessedMeasurement},
        {"IDorvexProcessedMeasurementWatts", uuidof<IDorvexProcessedMeasurementWatts>(),
         IID_IDorvexProcessedMeasurementWatts},
        {"IDorvexProcessedMeasurementVA", uuidof<IDorvexProcessedMeasurementVA>(), IID_IDorvexProcessedMeasurementVA},
        {"IDorvexProcessedMeasurementDB", uuidof<IDorvexProcessedMeasurementDB>(), IID_IDorvexProcessedMeasurementDB},
        {"IDorvexProcessedMeasurementAXplusB", uuidof<IDorvexProcessedMeasurementAXplusB>(),
         IID_IDorvexProcessedMeasurementAXplusB},
        {"IDorvexTemperature", uuidof<IDorvexTemperature>(), IID_IDorvexTemperature},
        {"IDorvexTemperatureRTD", uuidof<IDorvexTemperatureRTD>(), IID_IDorvexTemperatureRTD},
    };
    std::vector<GUID> all;
    for (const auto& i : interfaces) {
        EXPECT_EQ(i.named, i.fromTrait) << i.name;
        // Only the trait's value is collected, because the line above has just compared it with
        // the named one; adding both would make every interface clash with itself.
        all.push_back(i.fromTrait);
    }
    for (const GUID& g : {LIBID_DorvexLib, CLSID_Dorvex, GUID_DorvexIviDmmFunctionEnum, GUID_DorvexRangeEnum,
                          GUID_DorvexReadingRateEnum, GUID_DorvexSecondaryFunctionEnum, GUID_DorvexSecondaryRangeEnum,
                          GUID_DorvexRTDSensorTypeEnum, GUID_DorvexTemperatureUnitsEnum, GUID_DorvexErrorCodesEnum})
        all.push_back(g);
    // Identifiers of COM and IVI, added so that a driver identifier copied from one of them shows
    // up as a repeat.
    const GUID foreign[] = {IID_IUnknown,           IID_IIviDriver,     IID_IIviDmm,
                            IID_IIviDriverIdentity, LIBID_IviDriverLib, LIBID_IviDmmLib};
    all.insert(all.end(), std::begin(foreign), std::end(foreign));
    // Starting j behind i compares each pair once and no entry with itself: 26 identifiers make
    // 325 pairs. The indices in the message tell the groups apart: 0 to 9 are the interfaces, 10
    // to 19 the library, class and enumerations, 20 to 25 the foreign ones.
    for (std::size_t i = 0; i < all.size(); ++i)
        for (std::size_t j = i + 1; j < all.size(); ++j)
            EXPECT_NE(all[i], all[j]) << GuidToString(all[i]) << " at " << i << " and " << j;

    EXPECT_EQ(kDorvexLibMajorVersion, 1);
    EXPECT_EQ(kDorvexLibMinorVersion, 1);
}

// A member's name for the failure message, with the slot measured from its member pointer.
struct Slot {
    const char* member;
    std::ptrdiff_t slot;
};
#define SLOT(I, m)            \
    Slot                      \
    {                         \
#m, VtableSlot(&I::m) \
    }

// Members fill consecutive slots right after the base's, in the type library's order (gets before puts).
TEST(DorvexInterfaces, MembersFillTheTablesInTheLibrarysOrder)
{
    // The starting slot for every interface below except IDorvex. It is measured and not written
    // as a number, so the lists need no knowledge of how many slots the base takes up.
    const std::ptrdiff_t afterUnknown = VtableSlot(&IProbe::First);
    // The order within members is the expected table order, so these lists must not be sorted or
    // regrouped. IDorvex extends IIviDriver, so its members start one slot after Close.
    const struct {
        const char* name;
        std::ptrdiff_t first;
        std::vector<Slot> members;
    } cases[] = {
        {"IDorvex",
         VtableSlot(&IIviDriver::Close) + 1,
         {SLOT(IDorvex, Configure),
          SLOT(IDorvex, Continuity),
          SLOT(IDorvex, Diode),
          SLOT(IDorvex, Null),
          SLOT(IDorvex, ReadingRate),
          SLOT(IDorvex, ConfigureSecondary),
          SLOT(IDorvex, ConfigurePrimary),
          SLOT(IDorvex, Configure2),
          SLOT(IDorvex, get_System),
          SLOT(IDorvex, get_PrimaryFunction),
          SLOT(IDorvex, put_PrimaryFunction),
          SLOT(IDorvex, get_Measurement),
          SLOT(IDorvex, get_PrimaryRange),
          SLOT(IDorvex, put_PrimaryRange),
          SLOT(IDorvex, get_SecondaryFunction),
          SLOT(IDorvex, put_SecondaryFunction),
          SLOT(IDorvex, get_RangeDCVolts),
          SLOT(IDorvex, put_RangeDCVolts),
          SLOT(IDorvex, get_RangeACVolts),
          SLOT(IDorvex, put_RangeACVolts),
          SLOT(IDorvex, get_RangeDCCurrent),
          SLOT(IDorvex, put_RangeDCCurrent),
          SLOT(IDorvex, get_RangeACCurrent),
          SLOT(IDorvex, put_RangeACCurrent),
          SLOT(IDorvex, get_Range2WResistance),
          SLOT(IDorvex, put_Range2WResistance),
          SLOT(IDorvex, get_Range4WResistance),
          SLOT(IDorvex, put_Range4WResistance),
          SLOT(IDorvex, get_RangeFrequency),
          SLOT(IDorvex, put_RangeFrequency),
          SLOT(IDorvex, get_RangeCapacitance),
          SLOT(IDorvex, put_RangeCapacitance),
          SLOT(IDorvex, get_ProcessedMeasurement),
          SLOT(IDorvex, get_Temperature)}},
        {"IDorvexSystem",
         afterUnknown,
         {SLOT(IDorvexSystem, ReadBytes), SLOT(IDorvexSystem, ReadString), SLOT(IDorvexSystem, WriteBytes),
          SLOT(IDorvexSystem, WriteString), SLOT(IDorvexSystem, get_IOTimeout), SLOT(IDorvexSystem, get_DirectIO),
          SLOT(IDorvexSystem, get_SerialNumber)}},
        {"IDorvexMeasurement",
         afterUnknown,
         {SLOT(IDorvexMeasurement, IsOverRange), SLOT(IDorvexMeasurement, Read),
          SLOT(IDorvexMeasurement, ReadSecondary)}},
        {"IDorvexProcessedMeasurement",
         afterUnknown,
         {SLOT(IDorvexProcessedMeasurement, get_Watts), SLOT(IDorvexProcessedMeasurement, get_VA),
          SLOT(IDorvexProcessedMeasurement, get_DB), SLOT(IDorvexProcessedMeasurement, get_AXplusB)}},
        {"IDorvexProcessedMeasurementWatts",
         afterUnknown,
         {SLOT(IDorvexProcessedMeasurementWatts, CancelWatts), SLOT(IDorvexProcessedMeasurementWatts, ConfigureWatts),
          SLOT(IDorvexProcessedMeasurementWatts, MeasureWatts)}},
        {"IDorvexProcessedMeasurementVA",
         afterUnknown,
         {SLOT(IDorvexProcessedMeasurementVA, CancelVA), SLOT(IDorvexProcessedMeasurementVA, ConfigureVA),
          SLOT(IDorvexProcessedMeasurementVA, MeasureVA)}},
        {"IDorvexProcessedMeasurementDB",
         afterUnknown,
         {SLOT(IDorvexProcessedMeasurementDB, CancelDB), SLOT(IDorvexProcessedMeasurementDB, ConfigureDB)}},
        {"IDorvexProcessedMeasurementAXplusB",
         afterUnknown,
         {SLOT(IDorvexProcessedMeasurementAXplusB, CancelAXplusB),
          SLOT(IDorvexProcessedMeasurementAXplusB, ConfigureAXplusB)}},
        {"IDorvexTemperature", afterUnknown, {SLOT(IDorvexTemperature, get_RTD)}},
        {"IDorvexTemperatureRTD",
         afterUnknown,
         {SLOT(IDorvexTemperatureRTD, ConfigureRTD_2W), SLOT(IDorvexTemperatureRTD, ConfigureRTD_4W)}},
    };
    // Entry i must sit at first + i: in IDorvexSystem, ReadBytes is at the first slot and
    // get_SerialNumber six further on. Compiled clients call by slot number, so a member moved or
    // inserted would make them call a different function without any error when building. One
    // inserted in the middle shows here as a mismatch for each listed member after it.
    for (const auto& c : cases)
        for (std::size_t i = 0; i < c.members.size(); ++i)
            EXPECT_EQ(c.members[i].slot, c.first + static_cast<std::ptrdiff_t>(i))
                << c.name << "::" << c.members[i].member;
}

} // namespace
