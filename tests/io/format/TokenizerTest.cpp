// The tokenizer must accept exactly what the format language's token patterns accept,
// with the same first-pattern-wins choice. It is checked against an independent
// interpreter of the pattern dialect running the patterns themselves.
#include "DialectMatcher.h"

#include "io/format/WriteTokens.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <sstream>

namespace {

// The printf token table, in order: a token's type is its position here.
const char* const kPatterns[] = {
    R"([^%]+|(%%))",
    R"(%\b*[-+0 ]*((@1)|(@2)|(@3)|(@H)|(@Q)|(@B)\b*)?(\z|(0*\*)\b*)?(\.\z|\*\b*)?[lhbI]?[dioux])",
    R"(%\b*[-+0 ]*((@1)|(@2)|(@3)|(@H)|(@Q)|(@B)\b*)?(\z|(0*\*)\b*)?(\.\z|\*\b*)?,|(\([,;:strn]\))\b*(\z|\*\b*)?(\$S\b*)?[lhbI]?[dioux])",
    R"(%\b*[-+0 ]*((@1)|(@2)|(@3)|(@H)|(@Q)|(@B)\b*)?(\z|(0*\*)\b*)?(\.\z|\*\b*)?[lL]?[feEgG])",
    R"(%\b*[-+0 ]*((@1)|(@2)|(@3)|(@H)|(@Q)|(@B)\b*)?(\z|(0*\*)\b*)?(\.\z|\*\b*)?,|(\([,;:strn]\))\b*(\z|\*\b*)?(\$S\b*)?[lL]?[feEgG])",
    R"(%\b*(\z|\*\b*)?(\$S\b*)?[hlzZI]?b)",
    R"(%\b*(\z|\*\b*)?(\$S\b*)?[hlzZI]?B)",
    R"(%\b*(\z|\*\b*)?((\!ob)|(\!ol)\b*)?(\$S\b*)?[hlI]?y)",
    R"(%\b*-?\b*(\z|\*\b*)?(\.(\z|\*)\b*)?c)",
    R"(%\b*-?\b*(\z|\*\b*)?(\.(\z|\*)\b*)?(\$B|C\b*)?[qQ]?s)",
    R"(%\b*-?\b*(\z|\*\b*)?(\.(\z|\*)\b*)?,|(\([,;:strn]\))\b*(\z|\*\b*)?(\$S\b*)?(\$B|C\b*)?[qQ]?s)",
    R"(%\b*\{\b*[a-zA-Z0-9_]+\b*\}\b*-?\b*(\z|\*\b*)?(\.(\z|\*)\b*)?[qQ]?s)",
    R"(%\b*\{\b*[a-zA-Z0-9_]+\b*\}\b*-?\b*(\z|\*\b*)?(\.(\z|\*)\b*)?,|(\([,;:strn]\))\b*(\z|\*\b*)?(\$S\b*)?[qQ]?s)",
};

// Joins the whole table into one pattern, each entry in braces of its own, so that the number of
// the group that took part in a match is the entry's position in kPatterns. The matcher is built
// on the first call and shared by the later ones, so the thousands of generated formats don't
// parse the table again.
const CDialectMatcher& Reference()
{
    static const CDialectMatcher matcher = [] {
        std::string joined = "^";
        for (const char* p : kPatterns)
            joined += std::string("{") + p + "}|";
        // Drops the last "|", which would otherwise leave an empty alternative at the end of the
        // table.
        joined.pop_back();
        return CDialectMatcher(joined);
    }();
    return matcher;
}

// "type:text type:text ..." or "... FAIL@position" as either tokenizer cuts the format.
std::string ReferenceCut(std::string_view format)
{
    std::ostringstream out;
    std::size_t pos = 0;
    while (pos < format.size()) {
        auto m = Reference().MatchAt(format.substr(pos));
        int type = -1;
        // Groups are looked through in table order and the first one that is not empty gives the
        // type. A match in which each group is empty leaves type at -1 and counts as a failure
        // below.
        if (m)
            for (std::size_t g = 0; g < m->groups.size(); ++g)
                if (m->groups[g].second != 0) {
                    type = static_cast<int>(g);
                    break;
                }
        // An empty match is a failure too: pos would not move and the loop would never end.
        if (!m || m->length == 0 || type < 0) {
            out << "FAIL@" << pos;
            break;
        }
        out << type << ':' << format.substr(pos, m->length) << ' ';
        pos += m->length;
    }
    return out.str();
}

// Writes the tokenizer's cut in the same notation as ReferenceCut, so that two strings can be
// compared. The type is printed as the enumerator's number, which makes the order of
// WriteTokenType part of what is checked: "%5.2f" must give "3:%5.2f " from both, as the real
// pattern is at index 3.
std::string EngineCut(std::string_view format)
{
    std::ostringstream out;
    std::size_t pos = 0;
    while (pos < format.size()) {
        WriteToken token;
        std::size_t n = MatchWriteToken(format.substr(pos), token);
        // A length of 0 is the tokenizer's way to say that no token starts here. The position is
        // printed as in ReferenceCut, so "50%" has to give "0:50 FAIL@2" on both sides.
        if (n == 0) {
            out << "FAIL@" << pos;
            break;
        }
        out << static_cast<int>(token.type) << ':' << token.text << ' ';
        pos += n;
    }
    return out.str();
}

TEST(WriteTokenizer, AgreesWithThePatternsOnChosenFormats)
{
    const char* formats[] = {
        "%d",
        "%5.2f",
        "%0.15lg",
        "%bd",
        "%b",
        "%b ",
        "%bx",
        "%hd",
        "%Id",
        "%ld",
        "%lld",
        "%X",
        "%p",
        "%",
        "50%",
        "%q",
        "%5",
        "%%",
        "100%%",
        "%*.*f",
        "%,*d",
        "%0*d",
        "%00*d",
        "%@H0*d",
        "%@H00*d",
        "%@H05*d",
        "%0\t.2d",
        "%0 \t.2d",
        "% \t0\t5d",
        "%0\t*d",
        "%0-\t5d",
        "%- \t.2d",
        "%0\t5d",
        "%@1 5d",
        "%@15d",
        "%-@H8d",
        "%0@B8d",
        "%@X5d",
        "%.x",
        "%. 5d",
        "%5 .2 d",
        "%,3d",
        "%(;)3d",
        "%(s)3d",
        "%(x)3d",
        "%(;;)3d",
        "%5.1,2f",
        "%,$Sd",
        "%,$SId",
        "%,$Ss",
        "%,$S$Bs",
        "%,$B$Ss",
        "%3hb",
        "%0B",
        "%2!olhy",
        "%!oly",
        "%!ox y",
        "%$Sb",
        "%-3c",
        "%.5c",
        "%qs",
        "%-7Qs",
        "%$Bs",
        "%$Cqs",
        "%$Xs",
        "%{VARIANT_BOOL}s",
        "%{ DorvexRangeEnum }s",
        "%{}s",
        "%{a b}s",
        "%{VARIANT_BOOL},2s",
        "%{X} - 5.3 ,*$SQs",
        "%,5.2s",
        "*RST\n*CLS",
        "SPEED %{DorvexReadingRateEnum}s",
        "AXB %0.15lg %0.15lg",
        "%  +-0 @Q 07 .3 hx",
        "%0 0*d",
        "%1*d",
        "%0*.5Lf",
        "%-,d",
        "% ,d",
        "%(n)s",
        "%,(s)d",
        "%*b",
        "%* $S Zb",
        "%12 Ib",
    };
    // Comparing whole cuts checks types, token texts and the place of a failure at once, so
    // formats that are refused belong in the list as much as those that are accepted.
    for (const char* format : formats)
        EXPECT_EQ(EngineCut(format), ReferenceCut(format)) << "format: '" << format << "'";
}

// Feeds both tokenizers 4000 random formats. The seed is fixed and the standard defines the output
// of mt19937, so a format that fails comes up again in the next run.
TEST(WriteTokenizer, AgreesWithThePatternsOnGeneratedFormats)
{
    // Segments of conversions, valid and invalid, joined at random.
    const char* segments[] = {
        "-",   "+",   "0",   " ",   "\t",  "00", "@1", "@2", "@3", "@H",     "@Q",
        "@B",  "@",   "@x",  "5",   "12",  "0*", "*",  ".",  ".3", ".*",     ",",
        "(,)", "(;)", "(s)", "(t)", "(x)", "(",  ")",  "$S", "$B", "$C",     "$",
        "!ob", "!ol", "!o",  "!",   "l",   "h",  "b",  "I",  "L",  "z",      "Z",
        "d",   "i",   "o",   "u",   "x",   "X",  "f",  "e",  "E",  "g",      "G",
        "b",   "B",   "y",   "c",   "s",   "q",  "Q",  "{",  "}",  "{Name}", "{ VARIANT_BOOL }",
        "_",   "%",   "%%",  "a",   "\n",
    };
    // The empty entry lets a conversion end without a type letter, so that it runs into the next
    // "%" or the end of the format.
    const char* letters[] = {"d", "x", "f", "g", "b", "B", "y", "c", "s", "qs", "Id", "hb", "lf", ""};
    std::mt19937 random(20261216);
    // The table is taken by reference to keep its array type, which std::size needs. The plain
    // remainder gives the same choice with each standard library, which uniform_int_distribution
    // does not promise.
    auto pick = [&](auto& table) { return table[random() % std::size(table)]; };
    for (int round = 0; round < 4000; ++round) {
        std::string format;
        // One to three conversions, each with up to five segments between the "%" and the final
        // letters; about one in three has the literal "A " before it, so cuts between literals and
        // conversions are covered as well.
        const int conversions = 1 + static_cast<int>(random() % 3);
        for (int s = 0; s < conversions; ++s) {
            if (random() % 3 == 0)
                format += "A ";
            format += '%';
            const int n = static_cast<int>(random() % 6);
            for (int i = 0; i < n; ++i)
                format += pick(segments);
            format += pick(letters);
        }
        // An assertion, so the run stops at the first format on which the two differ and does not
        // report thousands of them.
        ASSERT_EQ(EngineCut(format), ReferenceCut(format)) << "format: '" << format << "'";
    }
}

// Ties the enumerators to formats by name, where the comparisons above see only their numbers.
// Each format must be a single token: the length returned has to be that of the whole string, 5
// for "%5.2f" and 7 for "%2!olhy".
TEST(WriteTokenizer, TypesFollowTheTableOrder)
{
    const std::pair<const char*, WriteTokenType> cases[] = {
        {"%bd", WriteTokenType::Integer},
        {"%b", WriteTokenType::DefiniteBlock},
        {"%5.2f", WriteTokenType::Real},
        {"%,*d", WriteTokenType::IntegerArray},
        {"%5.1,2f", WriteTokenType::RealArray},
        {"%0B", WriteTokenType::IndefiniteBlock},
        {"%2!olhy", WriteTokenType::RawBinary},
        {"%-3c", WriteTokenType::Character},
        {"%-7Qs", WriteTokenType::String},
        {"%,$S$Bs", WriteTokenType::StringArray},
        {"%{ DorvexRangeEnum }s", WriteTokenType::Enum},
        {"%{VARIANT_BOOL},2s", WriteTokenType::EnumArray},
        {"%%", WriteTokenType::Literal},
        {"*RST", WriteTokenType::Literal},
    };
    for (const auto& [format, type] : cases) {
        WriteToken token;
        EXPECT_EQ(MatchWriteToken(format, token), std::strlen(format)) << format;
        EXPECT_EQ(token.type, type) << format;
    }
}

// One bad spot refuses the entire format, even after good tokens: in "%d and then 50%" the "%d"
// and the text after it can be cut, but the lone "%" at position 14 cannot. "%lld" fails because
// the integer patterns take at most one size letter.
TEST(WriteTokenizer, FormatThatDoesNotCutIsRefusedWhole)
{
    CWriteTokenList tokens;
    EXPECT_EQ(TokenizeWriteFormat("%d and then 50%", tokens), E_UNEXPECTED);
    EXPECT_EQ(TokenizeWriteFormat("%lld", tokens), E_UNEXPECTED);
    // An empty format is valid and has no tokens. The list was already passed to the two refused
    // calls, so this also shows that nothing from them stays in it.
    ASSERT_EQ(TokenizeWriteFormat("", tokens), S_OK);
    EXPECT_EQ(tokens.Size(), 0u);
}

TEST(WriteTokenizer, LongFormatsKeepEveryToken)
{
    // More tokens than the list keeps on the stack.
    std::string format;
    // Each "%d;" cuts into two tokens, since a literal runs only up to the next "%". The 100
    // repeats therefore give 200 tokens, with the integers at even positions and the ";" at odd
    // ones; 198 and 199 are the last pair.
    for (int i = 0; i < 100; ++i)
        format += "%d;";
    CWriteTokenList tokens;
    ASSERT_EQ(TokenizeWriteFormat(format, tokens), S_OK);
    ASSERT_EQ(tokens.Size(), 200u);
    EXPECT_EQ(tokens[0].text, "%d");
    EXPECT_EQ(tokens[198].type, WriteTokenType::Integer);
    EXPECT_EQ(tokens[199].text, ";");
}

} // namespace
