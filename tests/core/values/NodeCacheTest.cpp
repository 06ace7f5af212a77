// The node's attribute cache, coercion to the next list value with its records, and the list check.

#include "ValuesFixture.h"

#include "core/cache/CoercionRecordList.h"

#include <cmath>
#include <limits>
#include <vector>

namespace {

// Both enumerations have a member with the value 1, which lets one stored number be read back
// through either type.
enum PrimaryRangeLike {
    RangeAuto = -1,
    Range100 = 0,
    Range1k = 1
};
enum FunctionLike {
    FunctionVolts = 1,
    FunctionOhms = 5
};

using NodeCacheTest = TValuesTest<>;

TEST_F(NodeCacheTest, OneEntryPerKeyCreatedInvalid)
{
    // The first request creates the entry and later ones return the same pointer, so a caller may
    // hold on to it while others ask for the key.
    CCacheEntry<double>* entry = driver->GetCacheEntry<double>("IIviDmm.Range");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(driver->GetCacheEntry<double>("IIviDmm.Range"), entry);
    EXPECT_NE(driver->GetCacheEntry<double>("iividmm.range"), entry) << "keys are case-sensitive";

    double out = -1;
    EXPECT_FALSE(entry->TryGetValue(&out));
    // Writing the value and marking it valid are separate steps here. Store, used in the tests
    // below, leaves the entry readable in one call.
    entry->value = 10;
    entry->Validate();
    ASSERT_TRUE(driver->GetCacheEntry<double>("IIviDmm.Range")->TryGetValue(&out));
    EXPECT_EQ(out, 10);
}

// A key met through several 32-bit kinds shares one entry; the other kind is refused, never handed
// a pointer to an entry of the wrong size (ASan would flag the overrun).
TEST_F(NodeCacheTest, KeyKeepsItsKindAcrossTypes)
{
    auto* asEnum = driver->GetCacheEntry<PrimaryRangeLike>("IDorvex.PrimaryRange");
    // Range1k is stored as 1, so the LONG view must hold 1 and the FunctionLike view must read
    // FunctionVolts.
    asEnum->Store(Range1k);
    auto* asLong = driver->GetCacheEntry<LONG>("IDorvex.PrimaryRange");
    // The two pointers have unrelated template types and can be compared only through their common
    // base.
    EXPECT_EQ(static_cast<CCacheEntryBase*>(asLong), static_cast<CCacheEntryBase*>(asEnum));
    EXPECT_TRUE(asLong->IsValidWithValue(LONG{1}));
    FunctionLike other{};
    EXPECT_TRUE(driver->GetCacheEntry<FunctionLike>("IDorvex.PrimaryRange")->TryGetValue(&other));
    EXPECT_EQ(other, FunctionVolts);

    // A double is 64 bits wide, so a key created with a 32-bit kind must not yield an entry for
    // it.
    EXPECT_EQ(driver->GetCacheEntry<double>("IDorvex.PrimaryRange"), nullptr);
    CCacheEntry<double>* refused = nullptr;
    // The helper turns the same refusal into a result code and leaves the output pointer null.
    EXPECT_EQ(GetTypedCacheEntry(*driver, "IDorvex.PrimaryRange", refused), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(refused, nullptr);

    // The same in the other direction, and the refused request must not disturb the 1000.0 already
    // stored.
    driver->GetCacheEntry<double>("RangeDCVolts")->Store(1000.0);
    CCacheEntry<LONG>* wrongWay = nullptr;
    EXPECT_EQ(GetTypedCacheEntry(*driver, "RangeDCVolts", wrongWay), DISP_E_TYPEMISMATCH);
    double stillThere = 0;
    EXPECT_TRUE(driver->GetCacheEntry<double>("RangeDCVolts")->TryGetValue(&stillThere));
    EXPECT_EQ(stillThere, 1000.0);
}

// The null pointer ends the list, so the collection has one child.
const char* const kChildNames[] = {"Ch1", nullptr};
// Gives the collection's name, a factory for one child and the list of child names. The factory
// returns null when the object cannot be created.
const CChildCollectionDescriptor kChannels = {
    "Channels",
    []() -> CNode* {
        CComObject<CFakeDriver>* child = nullptr;
        return SUCCEEDED(CComObject<CFakeDriver>::CreateInstance(&child)) ? child : nullptr;
    },
    []() -> const char* const* { return kChildNames; },
};
const CChildCollectionDescriptor* const kDescriptors[] = {&kChannels, nullptr};

TEST_F(NodeCacheTest, InvalidateCacheReachesEveryNodeAndKeepsTheEntries)
{
    // The descriptors are handed over before initialisation, and the child is looked up after it.
    driver->SetChildCollectionDescriptors(kDescriptors);
    ASSERT_EQ(driver->MarkInitialized(), S_OK);
    CNode* child = driver->GetChildCollections().at("Channels").at(0);

    driver->GetCacheEntry<double>("A")->Store(1.5);
    driver->GetCacheEntry<PrimaryRangeLike>("B")->Store(RangeAuto);
    child->GetCacheEntry<double>("C")->Store(2.5);

    driver->InvalidateCache();
    // Two entries, not three: "A" and "B" belong to the driver, while "C" lives in the child's own
    // cache. Invalidating keeps them all and only makes them unreadable until the next Store.
    EXPECT_EQ(driver->GetAttributeCache().size(), 2u);
    double d = 0;
    EXPECT_FALSE(driver->GetCacheEntry<double>("A")->TryGetValue(&d));
    // RangeAuto is the value that was stored, so a false answer can only come from the lost
    // validity.
    EXPECT_FALSE(driver->GetCacheEntry<PrimaryRangeLike>("B")->IsValidWithValue(RangeAuto));
    EXPECT_FALSE(child->GetCacheEntry<double>("C")->TryGetValue(&d));

    driver->GetCacheEntry<double>("A")->Store(3.0);
    EXPECT_TRUE(driver->GetCacheEntry<double>("A")->TryGetValue(&d));
    EXPECT_EQ(d, 3.0);
}

// Initialises the driver with recording on and enters a call, because a record names the attribute
// of the member in progress: put_Range2WResistance becomes IDorvex.Range2WResistance.
class CoerceUpTest : public TValuesTest<> {
protected:
    void SetUp() override
    {
        // The base set-up runs first, as the lines after it already use the driver.
        TValuesTest::SetUp();
        CFakeDriver::InitialFlags flags;
        flags.recordCoercions = true;
        ASSERT_EQ(driver->MarkInitialized(flags), S_OK);
        EnterCall("IDorvex", "put_Range2WResistance");
    }

    // Drains the list until PopFront returns the empty string. Since nothing is left behind, each
    // table row sees only the records it caused.
    std::vector<std::string> TakeRecords()
    {
        std::vector<std::string> records;
        for (std::string r = driver->GetCoercionRecords()->PopFront(); !r.empty();
             r = driver->GetCoercionRecords()->PopFront())
            records.push_back(r);
        return records;
    }

    // In ascending order, so the first value not below the request is also the nearest one above
    // it.
    const std::vector<double> ohms = {0, 100, 1000, 10000, 100000, 1000000, 10000000};
};

TEST_F(CoerceUpTest, CoercesUpToTheNextListValueAndRecordsOnlyChanges)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // For 150 the first list value that is not smaller is 1000. 2e7 lies above the last one and
    // comes back unchanged without a record. -0.0 equals 0, so it counts as no change. Numbers in
    // a record have 15 significant digits, which shortens 0.1234567890123456 to 0.123456789012346.
    const struct {
        double requested;
        double coerced;
        const char* record; // null: no record
    } cases[] = {
        {150, 1000, "Attribute IDorvex.Range2WResistance coerced from 150 to 1000."},
        {100, 100, nullptr},
        {-5, 0, "Attribute IDorvex.Range2WResistance coerced from -5 to 0."},
        {2e7, 2e7, nullptr},
        {1e-20, 100, "Attribute IDorvex.Range2WResistance coerced from 1e-20 to 100."},
        {0.1234567890123456, 100, "Attribute IDorvex.Range2WResistance coerced from 0.123456789012346 to 100."},
        {-0.0, 0, nullptr},
    };
    // The second pass expects the same coerced values with recording off, so the switch affects
    // the records and not the result.
    for (const bool recording : {true, false}) {
        driver->put_RecordCoercions(recording ? VARIANT_TRUE : VARIANT_FALSE);
        for (const auto& c : cases) {
            EXPECT_EQ(driver->CoerceUp(c.requested, static_cast<int>(ohms.size()), ohms.data()), c.coerced)
                << c.requested;
            const auto records = TakeRecords();
            if (recording && c.record != nullptr)
                EXPECT_EQ(records, std::vector<std::string>{c.record}) << c.requested;
            else
                EXPECT_TRUE(records.empty()) << c.requested;
        }
    }
    // Recording is switched on again; otherwise the empty list at the end would prove nothing
    // about NaN and the empty lists.
    driver->put_RecordCoercions(VARIANT_TRUE);
    EXPECT_TRUE(std::isnan(driver->CoerceUp(nan, static_cast<int>(ohms.size()), ohms.data())));
    // With a count of zero or less the request is returned as it is, and the list pointer may be
    // null.
    EXPECT_EQ(driver->CoerceUp(5, 0, nullptr), 5);
    EXPECT_EQ(driver->CoerceUp(5, -1, ohms.data()), 5);
    EXPECT_TRUE(TakeRecords().empty());
}

TEST_F(CoerceUpTest, RecordsReachGetNextCoercionRecordOldestFirst)
{
    driver->CoerceUp(150, static_cast<int>(ohms.size()), ohms.data());
    // 150000 is coerced to 1000000, which gives a second record that can be told from the first.
    // Once both are taken, the next call still succeeds and returns an empty string.
    driver->CoerceUp(150000, static_cast<int>(ohms.size()), ohms.data());
    for (const char* expected : {"Attribute IDorvex.Range2WResistance coerced from 150 to 1000.",
                                 "Attribute IDorvex.Range2WResistance coerced from 150000 to 1000000.", ""}) {
        BSTR record = nullptr;
        ASSERT_EQ(driver->GetNextCoercionRecord(&record), S_OK);
        EXPECT_EQ(NarrowFromBstr(record), expected);
        // The caller owns each returned string and frees it before the next round.
        SysFreeString(record);
    }
}

// The tolerance grows with the magnitude and has a floor near zero: at 1000 it is 5e-11, so 1e-12
// away matches and 1e-10 away does not. Against 0 a distance of 9e-15 still matches and 1.1e-14
// does not.
TEST(IsValueInList, ToleranceEdges)
{
    const double thousand[] = {1000};
    const double zero[] = {0};
    const double ranges[] = {0.1, 1, 10, 100, 1000};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const double max = std::numeric_limits<double>::max();
    // Five times 3.7e307 is 1.85e308, just above the largest double of about 1.797e308, so a
    // tolerance computed by multiplying first would become infinite and match everything.
    const double big = 3.7e307;
    const struct {
        const char* what;
        double value;
        const double* list;
        int count;
        bool inList;
    } cases[] = {
        {"relative: 1000 + 1e-12 within 5e-11", 1000 + 1e-12, thousand, 1, true},
        {"relative: 1000 + 1e-10 outside 5e-11", 1000 + 1e-10, thousand, 1, false},
        {"relative: 1000 - 4e-11 inside", 1000 - 4e-11, thousand, 1, true},
        {"floor: 1e-15 against 0", 1e-15, zero, 1, true},
        {"floor: 1.1e-14 against 0", 1.1e-14, zero, 1, false},
        {"floor: -9e-15 against 0", -9e-15, zero, 1, true},
        {"exact member further down", 100, ranges, 5, true},
        {"between members", 50, ranges, 5, false},
        {"empty list", 0, zero, 0, false},
        {"negative count", 0, zero, -3, false},
        {"NaN matches nothing", nan, zero, 1, false},
        // Where magnitude times 5 overflows, the tolerance must stay finite.
        {"1e308 against the ranges", 1e308, ranges, 5, false},
        {"DBL_MAX against the ranges", max, ranges, 5, false},
        {"3.7e307 against the ranges", 3.7e307, ranges, 5, false},
        {"infinity against the ranges", inf, ranges, 5, false},
        {"DBL_MAX against itself", max, &max, 1, true},
        {"DBL_MAX against 3.7e307", max, &big, 1, false},
        {"DBL_MAX - 1e294 within its tolerance of DBL_MAX", max - 1e294, &max, 1, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsValueInList(c.value, c.count, c.list), c.inList) << c.what;
}

} // namespace
