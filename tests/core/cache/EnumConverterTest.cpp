/*
 * Checks the two-way conversion between enumeration values and instrument texts, and between
 * values and names. A command converter first picks one table by model, then searches it: a value
 * yields its first text, while a reply is trimmed and may match any of the value's texts.
 * Duplicate keys resolve to the later entry in both converters. A failed reply or name lookup
 * leaves the output value untouched. Values cross the interface as 32-bit integers even when the
 * table is built on a narrower type.
 */
#include "core/cache/EnumCommandConverter.h"
#include "core/cache/EnumNameConverter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

enum RangeLike {
    RangeAuto = -1,
    Range100mV = 0,
    Range1V = 1,
    Range10V = 2
};

using BoolConverter = CEnumCommandConverter<short>;

// (1, X), (-1, X), (0, Y): the text X parses to the later value -1.
BoolConverter MakeBoolConverter()
{
    // The converter receives a raw pointer from new, and an empty model name marks the table as
    // the default. Two values may share one text; sending works for both, but the reply can give
    // back just one of them.
    return BoolConverter{new CEnumCommand<short>("", {{1, {"X"}}, {-1, {"X"}}, {0, {"Y"}}})};
}

TEST(EnumCommandConverter, RepeatedTextKeepsTheLaterValue)
{
    const BoolConverter converter = MakeBoolConverter();
    std::string text;
    ASSERT_TRUE(converter.ValueToCommand("", 1, text));
    EXPECT_EQ(text, "X");
    ASSERT_TRUE(converter.ValueToCommand("", -1, text));
    EXPECT_EQ(text, "X");
    ASSERT_TRUE(converter.ValueToCommand("", 0, text));
    EXPECT_EQ(text, "Y");

    std::int32_t value = 99;
    // The table holds a 16-bit -1. Widening without the sign would give 65535 here.
    ASSERT_TRUE(converter.CommandToValue("", "X", value));
    EXPECT_EQ(value, -1) << "widened with its sign";
    ASSERT_TRUE(converter.CommandToValue("", "Y", value));
    EXPECT_EQ(value, 0);
}

TEST(EnumCommandConverter, ShortInstanceCutsValuesToSixteenBits)
{
    const BoolConverter converter = MakeBoolConverter();
    std::string text;
    // The low sixteen bits of 0x10000 are 0, which finds Y. In the next call 0xFFFF becomes -1 as
    // a short and finds X. Callers therefore get a match for values that are not in the table as
    // written.
    ASSERT_TRUE(converter.ValueToCommand("", 0x10000, text));
    EXPECT_EQ(text, "Y");
    ASSERT_TRUE(converter.ValueToCommand("", 0xFFFF, text));
    EXPECT_EQ(text, "X");
}

TEST(EnumCommandConverter, RepliesAreTrimmedThenMatchedExactly)
{
    const BoolConverter converter = MakeBoolConverter();
    const struct {
        const char* reply;
        bool found;
        std::int32_t value;
    } cases[] = {
        {"Y\r\n", true, 0}, {"  Y", true, 0}, {"\t\v\fY \n", true, 0}, {"y", false, 7},
        {"Y Y", false, 7},  {"", false, 7},   {" \r\n", false, 7},     {"XY", false, 7},
    };
    for (const auto& c : cases) {
        // Reset to 7 for each reply, so that the failing rows, which expect 7, prove that the
        // output was not written. Trimming works at the ends alone: "Y Y" keeps its inner blank
        // and matches nothing.
        std::int32_t value = 7;
        EXPECT_EQ(converter.CommandToValue("", c.reply, value), c.found) << '"' << c.reply << '"';
        EXPECT_EQ(value, c.value) << '"' << c.reply << '"';
    }
    // LookupValue returns the table's own type without widening, and trims the reply in the same
    // way.
    short direct = 5;
    EXPECT_TRUE(converter.LookupValue("", "X\n", direct));
    EXPECT_EQ(direct, -1);
}

TEST(EnumCommandConverter, FirstTextIsSentAndEveryTextIsAccepted)
{
    const CEnumCommandConverter<RangeLike> converter{
        new CEnumCommand<RangeLike>("", {{Range1V, {"1V", "1.0", "+1.000000E+00"}}, {RangeAuto, {"AUTO"}}})};
    std::string text;
    // Model 7452P has no table of its own here, so the default table with the empty name answers.
    ASSERT_TRUE(converter.ValueToCommand("7452P", Range1V, text));
    EXPECT_EQ(text, "1V");
    for (const char* reply : {"1V", "1.0", "+1.000000E+00"}) {
        std::int32_t value = 0;
        ASSERT_TRUE(converter.CommandToValue("7452P", reply, value)) << reply;
        EXPECT_EQ(value, Range1V);
    }
    EXPECT_FALSE(converter.ValueToCommand("7452P", Range10V, text));
    // An integer that names no enumerator must be refused by lookup rather than cause an error.
    EXPECT_FALSE(converter.ValueToCommand("7452P", 123456, text)) << "a value outside the enumeration";
    // The longest text is "+1.000000E+00" with 13 characters. It counts although it is accepted as
    // a reply and not sent, because "1V" comes first.
    EXPECT_EQ(converter.GetMaxCommandLength(), 13);
}

TEST(EnumCommandConverter, EntryWithoutTextsSendsAnEmptyText)
{
    const CEnumCommandConverter<RangeLike> converter{new CEnumCommand<RangeLike>("", {{Range1V, {}}})};
    std::string text = "unchanged";
    // A value listed without texts still counts as found: the call succeeds and overwrites the old
    // text with an empty one. This differs from an unlisted value, which returns false.
    ASSERT_TRUE(converter.ValueToCommand("", Range1V, text));
    EXPECT_EQ(text, "");
}

TEST(EnumCommandConverter, EmptyTableConvertsNothing)
{
    const CEnumCommandConverter<RangeLike> converter{new CEnumCommand<RangeLike>("", {})};
    std::string text;
    std::int32_t value = 3;
    EXPECT_FALSE(converter.ValueToCommand("", Range1V, text));
    // An empty reply must not match an empty table by accident.
    EXPECT_FALSE(converter.CommandToValue("", "", value));
    EXPECT_EQ(value, 3);
    EXPECT_EQ(converter.GetMaxCommandLength(), 0);
    // A converter without any table also reports length 0.
    EXPECT_EQ(CEnumCommandConverter<RangeLike>{}.GetMaxCommandLength(), 0);
}

// Per-model tables: exact model first, then the family's table, then the default.
TEST(EnumCommandConverter, ChoosesTheTableByModel)
{
    const CEnumCommandConverter<RangeLike> converter{
        new CEnumCommand<RangeLike>("", {{Range1V, {"DEF"}}}),
        new CEnumCommand<RangeLike>("7452", {{Range1V, {"SEVEN"}}}),
        new CEnumCommand<RangeLike>("DefaultFamily", {{Range1V, {"FAMILY"}}}),
    };
    const struct {
        const char* model;
        const char* text;
    } cases[] = {{"7452", "SEVEN"}, {"7452P", "FAMILY"}, {"", "DEF"}, {"other", "DEF"}};
    for (const auto& c : cases) {
        std::string text;
        ASSERT_TRUE(converter.ValueToCommand(c.model, Range1V, text)) << c.model;
        EXPECT_EQ(text, c.text) << c.model;
        // Starts at a value other than the expected Range1V, so the check below can't pass on a
        // leftover.
        std::int32_t value = RangeAuto;
        EXPECT_TRUE(converter.CommandToValue(c.model, c.text, value)) << c.model;
        EXPECT_EQ(value, Range1V);
        // The std::string makes this a comparison of contents rather than of pointers. Each model
        // is then asked for a text that exists in a table it did not choose; there is no fallback
        // to the next table once one is chosen.
        EXPECT_FALSE(converter.CommandToValue(c.model, c.text == std::string("DEF") ? "SEVEN" : "DEF", value))
            << "only the chosen table answers";
    }
    // The maximum is taken over all tables, not just the chosen one: "FAMILY" has 6 characters,
    // "SEVEN" 5 and "DEF" 3.
    EXPECT_EQ(converter.GetMaxCommandLength(), 6);
}

TEST(EnumCommandConverter, TableForAnotherModelOnlyConvertsNothing)
{
    const CEnumCommandConverter<RangeLike> converter{new CEnumCommand<RangeLike>("7452", {{Range1V, {"1V"}}})};
    std::string text;
    std::int32_t value = 0;
    // Model names match whole: "7452" is a prefix of "7452P" but does not serve it, and there is
    // no default table to fall back on.
    EXPECT_FALSE(converter.ValueToCommand("7452P", Range1V, text));
    EXPECT_FALSE(converter.CommandToValue("7452P", "1V", value));
    EXPECT_TRUE(converter.ValueToCommand("7452", Range1V, text));
}

TEST(EnumNameConverter, MapsBothWaysExactlyLaterPairsWin)
{
    // Range1V appears twice with different names. The value-to-name direction keeps the later
    // name, while both names stay usable in the other direction.
    const CEnumNameConverter<RangeLike> names{
        {Range1V, "Range1V"}, {Range10V, "Range10V"}, {Range1V, "DorvexRange1V"}, {RangeAuto, "RangeAuto"}};
    std::string name = "unchanged";
    ASSERT_TRUE(names.ValueToName(Range1V, name));
    EXPECT_EQ(name, "DorvexRange1V");
    ASSERT_TRUE(names.ValueToName(-1, name));
    EXPECT_EQ(name, "RangeAuto");
    name = "unchanged";
    EXPECT_FALSE(names.ValueToName(77, name));
    EXPECT_EQ(name, "unchanged");

    std::int32_t value = 9;
    ASSERT_TRUE(names.NameToValue("Range1V", value)) << "the earlier name still maps to its value";
    EXPECT_EQ(value, Range1V);
    value = 9;
    EXPECT_FALSE(names.NameToValue("range1v", value));
    EXPECT_FALSE(names.NameToValue(" Range1V", value)) << "names are not trimmed";
    EXPECT_EQ(value, 9);
}

} // namespace
