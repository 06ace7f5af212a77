/*
 * Checks the text of coercion records and the bounded queue that holds them. Adding a record
 * formats both numbers with fifteen significant digits, writes the sentence to the caller's string
 * and queues it. Popping returns records oldest first, and a full queue gives up its oldest record
 * to make room.
 */
#include "core/cache/CoercionRecordList.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace {

TEST(DoubleToString, WritesFifteenSignificantDigitsWithTwoDigitExponents)
{
    // Fifteen digits hide the rounding noise of a double but not that of a widened float: 0.1f
    // becomes 0.10000000149011612 as a double and is cut to 0.100000001490116. Exponents start at
    // 1e15, which has sixteen digits before the point.
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {150, "150"},
        {1000, "1000"},
        {-5, "-5"},
        {0, "0"},
        {2e7, "20000000"},
        {1e-20, "1e-20"},
        {1234567.5, "1234567.5"},
        {1e15, "1e+15"},
        {0.1, "0.1"},
        {static_cast<double>(0.1f), "0.100000001490116"},
        {1.0 / 3.0, "0.333333333333333"},
        {std::numeric_limits<double>::infinity(), "inf"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DoubleToString(c.value), c.text) << c.text;
}

TEST(CoercionRecordList, ComposesShortAndLongForms)
{
    CCoercionRecordList list(1000);
    std::string out;
    list.Add(out, 150, 1000, "", "IDorvex.Range2WResistance");
    EXPECT_EQ(out, "Attribute IDorvex.Range2WResistance coerced from 150 to 1000.");
    list.Add(out, -5, 0, "Channel1", "IDorvex.Range");
    EXPECT_EQ(out, "Attribute IDorvex.Range on Channel1 coerced from -5 to 0.");

    EXPECT_EQ(list.PopFront(), "Attribute IDorvex.Range2WResistance coerced from 150 to 1000.");
    EXPECT_EQ(list.PopFront(), "Attribute IDorvex.Range on Channel1 coerced from -5 to 0.");
    // Popping an empty list is allowed and gives an empty string.
    EXPECT_EQ(list.PopFront(), "");
}

TEST(CoercionRecordList, NamesAreDataNotFormats)
{
    CCoercionRecordList list(10);
    std::string out;
    list.Add(out, 1, 2, "%s%n", "I.%s%d");
    EXPECT_EQ(out, "Attribute I.%s%d on %s%n coerced from 1 to 2.");
}

TEST(CoercionRecordList, FullListDropsItsOldestRecord)
{
    CCoercionRecordList list(1000);
    std::string out;
    // The loop runs 1001 times against a capacity of 1000, so the record "from 0 to 1" is pushed
    // out and "from 1 to 2" becomes the front.
    for (int i = 0; i <= 1000; ++i)
        list.Add(out, i, i + 1, "", "A");
    EXPECT_EQ(list.Count(), 1000u);
    EXPECT_EQ(list.PopFront(), "Attribute A coerced from 1 to 2.");

    CCoercionRecordList tiny(0); // taken as 1: the newest record always survives
    tiny.Add(out, 1, 2, "", "A");
    tiny.Add(out, 3, 4, "", "A");
    EXPECT_EQ(tiny.Count(), 1u);
    EXPECT_EQ(tiny.PopFront(), "Attribute A coerced from 3 to 4.");
}

} // namespace
