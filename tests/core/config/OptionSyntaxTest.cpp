// The option-string syntax on its own: the pair scanner, the processing order
// of the pair map, the DriverSetup marker, Booleans and integers.

#include "core/config/NameValuePairs.h"
#include "core/config/OptionText.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <regex>

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Returns the pairs in the map's processing order, which is by bin and not by position in the
// text. A failed scan is reported without stopping the caller.
Pairs Scan(std::string_view text)
{
    CPairMap map;
    EXPECT_EQ(ParseNameValuePairs(text, map), S_OK);
    return map.InOrder();
}

// A match needs at least one character other than a comma or '=' on both sides of the '='. So
// "a==b,c" yields nothing: "a=" is followed by another '=', and "b" by a comma. A blank does count
// as a character, which is why " =1" matches and its name becomes empty only when trimmed.
TEST(OptionScanner, FindsWhatThePatternMatches)
{
    const struct {
        const char* text;
        Pairs pairs;
    } cases[] = {
        {"a=b=c=d", {{"a", "b"}, {"c", "d"}}}, // the text behind a match is searched again
        {"a=b=c", {{"a", "b"}}},
        {"a=b c=d", {{"a", "b c"}}}, // only commas separate items
        {" name with blanks = value \t", {{"name with blanks", "value"}}},
        {"=b", {}},
        {"a=", {}},
        {"a==b,c", {}},
        {",,,x", {}},
        {"", {}},
        {"junk,a=1,=,b=2,", {{"a", "1"}, {"b", "2"}}},
        {" =1", {{"", "1"}}}, // an empty name reaches the option handler
        {"x= ", {{"x", ""}}},
        {"Simulate=true,Simulate=false", {{"Simulate", "false"}}}, // the later equal name wins
    };
    for (const auto& c : cases) {
        Pairs sorted = Scan(c.text);
        // Both lists are sorted because this test is about which pairs are found; their order has
        // tests of its own.
        std::sort(sorted.begin(), sorted.end());
        Pairs expected = c.pairs;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(sorted, expected) << c.text;
    }
}

// The scanner against a regular-expression search for the same pattern, on
// every short text over the characters that matter.
TEST(OptionScanner, AcceptsExactlyWhatThePatternAccepts)
{
    const std::regex pattern("[^,=]+=[^,=]+");
    // The fixed seed gives the same 3000 texts on every run, so a mismatch can be reproduced.
    // Their lengths run from 0 to 13.
    std::mt19937 random(7452);
    const char alphabet[] = {'a', 'B', ' ', ',', '=', '\t'};
    for (int round = 0; round < 3000; ++round) {
        std::string text(random() % 14, ' ');
        for (char& c : text)
            c = alphabet[random() % sizeof alphabet];
        // The expected pairs go through the same map in match order. Replacing equal names and
        // ordering by bin therefore act alike on both sides, and a difference points to the
        // scanner.
        CPairMap expected;
        for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator(); ++it) {
            const std::string match = it->str();
            // The name part cannot contain '=', so the first one found is the separator.
            const size_t equals = match.find('=');
            expected.Set(TrimOptionText(match.substr(0, equals)), TrimOptionText(match.substr(equals + 1)));
        }
        EXPECT_EQ(Scan(text), expected.InOrder()) << "'" << text << "'";
    }
}

// The bin is computed from the name as written, so case matters: "simulate" and "Simulate" are
// separate entries in bins 6 and 15. Option handling depends on this order, and a change to it
// would alter which pair wins or fails first.
TEST(OptionScanner, OrderIsThatOfSeventeenBins)
{
    EXPECT_EQ(CPairMap::BinOf("simulate"), 6u);
    EXPECT_EQ(CPairMap::BinOf("Simulate"), 15u);
    EXPECT_EQ(CPairMap::BinOf("Cache"), 15u);
    EXPECT_EQ(CPairMap::BinOf("Trace"), 1u);
    EXPECT_EQ(CPairMap::BinOf("Model"), 5u);
    // Bytes above 0x7F count as negative values.
    EXPECT_EQ(CPairMap::BinOf("\xE9"), static_cast<uint32_t>(-23) % 17u);

    // Bins ascending; inside a bin the newest name first; a name set again keeps its place.
    EXPECT_EQ(Scan("Simulate=x,Cache=y"), (Pairs{{"Cache", "y"}, {"Simulate", "x"}}));
    EXPECT_EQ(Scan("Simulate=true,simulate=false"), (Pairs{{"simulate", "false"}, {"Simulate", "true"}}));
    EXPECT_EQ(Scan("Model=7452,Trace=maybe"), (Pairs{{"Trace", "maybe"}, {"Model", "7452"}}));
    // Simulate is added first, Cache then goes in front of it in bin 15, and the second Simulate
    // changes the value to "3" without moving the entry.
    EXPECT_EQ(Scan("Simulate=1,Cache=2,Simulate=3"), (Pairs{{"Cache", "2"}, {"Simulate", "3"}}));
}

// With 200 names in 17 bins, at least one bin must hold 12 or more. The size check shows that
// names sharing a bin do not replace each other; the loop allows equal neighbours, since order
// inside a bin is not its subject.
TEST(OptionScanner, ManyNamesKeepTheBinOrder)
{
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += "n" + std::to_string(i) + "=" + std::to_string(i) + ",";
    const Pairs pairs = Scan(text);
    ASSERT_EQ(pairs.size(), 200u);
    for (size_t i = 1; i < pairs.size(); ++i)
        EXPECT_LE(CPairMap::BinOf(pairs[i - 1].first), CPairMap::BinOf(pairs[i].first));
}

// A marker is the word followed directly by '=', or by a blank and then, after further blanks, by
// '=' or the end of the text. The bare word "DriverSetup" at the end is neither, so it stays an
// option. The comma in front of the marker stays with the options, where the scanner skips it.
TEST(OptionText, DriverSetupMarkerSpellings)
{
    const struct {
        const char* text;
        const char* options;
        const char* driverSetup; // null: no DriverSetup part
    } cases[] = {
        {"Simulate=true,DriverSetup=Model=7452P, Trace=true", "Simulate=true,", "Model=7452P, Trace=true"},
        {"driversetup=model=7452P", "", "model=7452P"},
        {"DRIVERSETUP=x", "", "x"},
        {"DriverSetup = Model=7452P", "", " Model=7452P"},
        {"DriverSetup \t =a=b", "", "a=b"},
        {"DriverSetup Model=7452P", "DriverSetup Model=7452P", nullptr},
        {"Simulate=true,DriverSetup ", "Simulate=true,", ""},
        {"Simulate=true,DriverSetup   ", "Simulate=true,", ""},
        {"DriverSetup", "DriverSetup", nullptr},
        {"Simulate=true", "Simulate=true", nullptr},
        {"DriverSetup=", "", ""},
        // The '=' form wins over an earlier blank form.
        {"DriverSetup x,DriverSetup=y", "DriverSetup x,", "y"},
        // Only the first blank form counts.
        {"DriverSetup x,DriverSetup =y", "DriverSetup x,DriverSetup =y", nullptr},
    };
    for (const auto& c : cases) {
        const OptionStringParts parts = SplitDriverSetup(c.text);
        EXPECT_EQ(parts.options, c.options) << c.text;
        // Stops here on a mismatch, because the check below reads the optional's value.
        ASSERT_EQ(parts.driverSetup.has_value(), c.driverSetup != nullptr) << c.text;
        if (c.driverSetup) {
            EXPECT_EQ(*parts.driverSetup, c.driverSetup) << c.text;
        }
    }
}

// Booleans must match a whole word apart from case, with no trimming here: " true" and "01" are
// refused. An empty optional lets a caller tell an unknown word from false.
TEST(OptionText, BooleansAndIntegers)
{
    for (const char* yes : {"true", "TRUE", "True", "VI_TRUE", "vi_true", "Vi_True", "1"})
        EXPECT_EQ(ParseOptionBoolean(yes), true) << yes;
    for (const char* no : {"false", "FALSE", "VI_FALSE", "vi_False", "0"})
        EXPECT_EQ(ParseOptionBoolean(no), false) << no;
    for (const char* neither : {"yes", "no", "on", "off", "2", "-1", "01", " true", "", "truex"})
        EXPECT_EQ(ParseOptionBoolean(neither), std::nullopt) << neither;

    // Integers are read as leading blanks, a sign and digits up to the first other character;
    // without digits the result is 0. Values outside the 32-bit range are held at the nearer
    // limit. The last row has 28 digits yet gives 12, so the limit must depend on the value and
    // not on the number of digits.
    const struct {
        const char* text;
        LONG value;
    } numbers[] = {
        {"42", 42},
        {"  \t-17", -17},
        {"+8", 8},
        {"2e6", 2},
        {"12abc", 12},
        {"abc", 0},
        {"", 0},
        {"-", 0},
        {"2147483647", INT_MAX},
        {"2147483648", INT_MAX},
        {"99999999999999999999999999", INT_MAX},
        {"-2147483648", INT_MIN},
        {"-2147483649", INT_MIN},
        {"-99999999999999999999999999", INT_MIN},
        {"0000000000000000000000000012", 12},
    };
    for (const auto& n : numbers)
        EXPECT_EQ(ParseOptionInteger(n.text), n.value) << n.text;
}

} // namespace
