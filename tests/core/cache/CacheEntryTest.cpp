/*
 * Checks how a cache entry hands out its value: storing and validity are separate states, so a
 * reader gets a value once the entry has been validated and loses it again on invalidation.
 * Entries for enumerations and 32-bit integers are one and the same type, which lets a value
 * stored through one enumeration be read through another. A cast from the common base separates
 * that kind from the double kind. The base also owns destruction, as a counting subclass shows.
 */
#include "core/cache/CacheEntry.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

enum RangeLike {
    RangeAuto = -1,
    Range100mV = 0,
    Range1V = 1
};
enum FunctionLike {
    FunctionDCVolts = 1,
    FunctionOhms = 5
};

struct CountingEntry : CCacheEntryBase {
    static inline int destroyed = 0;
    CountingEntry() : CCacheEntryBase(CacheValueKind::Long) {}
    ~CountingEntry() override { ++destroyed; }
};

TEST(CacheEntry, NewEntryIsInvalidUntilStoredAndValidated)
{
    CCacheEntry<double> entry;
    // The 42.0 is a sentinel: a refused read must leave the caller's variable as it was, not set
    // it to zero.
    double out = 42.0;
    EXPECT_FALSE(entry.TryGetValue(&out));
    EXPECT_EQ(out, 42.0);

    entry.value = 2.5;
    EXPECT_FALSE(entry.TryGetValue(&out)) << "a value without Validate is not given out";
    entry.Validate();
    ASSERT_TRUE(entry.TryGetValue(&out));
    EXPECT_EQ(out, 2.5);

    entry.Invalidate();
    out = 7.0;
    EXPECT_FALSE(entry.TryGetValue(&out));
    EXPECT_EQ(out, 7.0);
}

TEST(CacheEntry, IsValidWithValueComparesBitForBitAndNeedsValidity)
{
    CCacheEntry<RangeLike> entry;
    EXPECT_FALSE(entry.IsValidWithValue(Range1V));
    entry.Store(Range1V);
    EXPECT_TRUE(entry.IsValidWithValue(Range1V));
    EXPECT_FALSE(entry.IsValidWithValue(RangeAuto));
    entry.Invalidate();
    EXPECT_FALSE(entry.IsValidWithValue(Range1V));

    CCacheEntry<double> zero;
    zero.Store(0.0);
    // With == the two zeros would be equal, so this result rules out a plain floating-point
    // comparison.
    EXPECT_FALSE(zero.IsValidWithValue(-0.0)) << "-0.0 differs from 0.0 bit for bit";
}

TEST(CacheEntry, AllThirtyTwoBitKindsShareOneEntryType)
{
    static_assert(std::is_same_v<CCacheEntry<RangeLike>, CCacheEntry<std::int32_t>>);
    static_assert(std::is_same_v<CCacheEntry<FunctionLike>, CCacheEntry<std::int32_t>>);
    static_assert(!std::is_same_v<CCacheEntry<double>, CCacheEntry<std::int32_t>>);

    CCacheEntry<RangeLike> entry;
    entry.Store(RangeAuto);
    std::int32_t asLong = 0;
    ASSERT_TRUE(entry.TryGetValue(&asLong));
    EXPECT_EQ(asLong, -1);
    entry.Store(Range1V);
    FunctionLike asOther{};
    // The stored Range1V is 1 and FunctionDCVolts is also 1, so the read succeeds with a name from
    // the other enumeration. The entry keeps the number, not the enumeration it came from.
    ASSERT_TRUE(entry.TryGetValue(&asOther));
    EXPECT_EQ(asOther, FunctionDCVolts);
}

TEST(CacheEntry, CastRefusesTheOtherKind)
{
    std::unique_ptr<CCacheEntryBase> longEntry = std::make_unique<CCacheEntry<std::int32_t>>();
    std::unique_ptr<CCacheEntryBase> doubleEntry = std::make_unique<CCacheEntry<double>>();

    EXPECT_EQ(CacheEntryCast<RangeLike>(longEntry.get()), longEntry.get());
    EXPECT_EQ(CacheEntryCast<double>(longEntry.get()), nullptr);
    EXPECT_EQ(CacheEntryCast<std::int32_t>(doubleEntry.get()), nullptr);
    EXPECT_EQ(CacheEntryCast<double>(doubleEntry.get()), doubleEntry.get());
    EXPECT_EQ(CacheEntryCast<double>(nullptr), nullptr);
}

TEST(CacheEntry, DeletingThroughTheBaseRunsTheRealDestructor)
{
    // The counter is static and outlives a single run of the test, so it is reset before counting.
    CountingEntry::destroyed = 0;
    std::unique_ptr<CCacheEntryBase> entry = std::make_unique<CountingEntry>();
    entry.reset();
    EXPECT_EQ(CountingEntry::destroyed, 1);
}

} // namespace
