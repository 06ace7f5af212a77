// The scanf engine: its token table, the status protocol and literal text.
#include "DialectMatcher.h"
#include "ScanHelpers.h"

#include "io/format/ReadTokens.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

namespace {

// The scanf token table, in order: a token's type is its position here.
const char* const kReadPatterns[] = {
    R"([^%]+|(%%))",
    R"(%\b*(\*\b*)?((@1)|(@2)|(@3)|(@H)|(@Q)|(@B)\b*)?(\z|#\b*)?[lhbI]?[dioux])",
    R"(%\b*(\*\b*)?((@1)|(@2)|(@3)|(@H)|(@Q)|(@B)\b*)?(\z|#\b*)?,|(\([,;:strn]+\))\b*(\z|#\b*)?(\$S\b*)?[lhbI]?[dioux])",
    R"(%\b*(\*\b*)?((@1)|(@2)|(@3)|(@H)|(@Q)|(@B)\b*)?(\z|#\b*)?[lL]?[feEgG])",
    R"(%\b*(\*\b*)?((@1)|(@2)|(@3)|(@H)|(@Q)|(@B)\b*)?(\z|#\b*)?,|(\([,;:strn]+\))\b*(\z|#\b*)?(\$S\b*)?[lL]?[feEgG])",
    R"(%\b*(\*\b*)?(\z|#\b*)?(\$S\b*)?[hlzZI]?b)",
    R"(%\b*(\*\b*)?(\z|#\b*)?((\!ob)|(\!ol)\b*)?(\$S\b*)?[hlI]?y)",
    R"(%\b*(\*\b*)?(\z|#\b*)?c)",
    R"(%\b*(\*\b*)?(\z|#\b*)?(\$B|C\b*)?T)",
    R"(%\b*(\*\b*)?(\z|#\b*)?(\$B|C\b*)?t)",
    R"(%\b*(\*\b*)?(\z|#\b*)?(\$B|C\b*)?s)",
    R"(%\b*(\*\b*)?(\z|#\b*)?(\$B|C\b*)?\[(\^)?[^\]]*\])",
    R"(%\b*(\*\b*)?(\z|#\b*)?,|(\([,;:strn]+\))\b*(\z|#\b*)?(\$S\b*)?(\$B|C\b*)?[qQ]?s)",
    R"(%\b*\{\b*[a-zA-Z0-9_]+\b*\}\b*(\*\b*)?(\z|#\b*)?[qQ]?s)",
    R"(%\b*\{\b*[a-zA-Z0-9_]+\b*\}\b*(\*\b*)?(\z|#\b*)?\[(\^)?[^\]]*\])",
    R"(%\b*\{\b*[a-zA-Z0-9_]+\b*\}\b*(\*\b*)?(\z|#\b*)?,|(\([,;:strn]+\))\b*(\z|#\b*)?(\$S\b*)?[qQ]?s)",
};

// Cuts a format with the pattern table and lists each token as "type:text ", so "%d" gives "1:%d
// ". A position where no pattern matches ends the list with "FAIL@" and the offset. The engine's
// tokenizer is compared against this text.
std::string ReferenceCut(std::string_view format)
{
    // Built on first use and kept, since the randomized test calls this function thousands of
    // times.
    static const CDialectMatcher matcher = [] {
        std::string joined = "^";
        // Each pattern gets its own group, in table order, so that a group's index can serve as
        // the token type.
        for (const char* p : kReadPatterns)
            joined += std::string("{") + p + "}|";
        // Removes the last '|', which would otherwise leave an empty alternative at the end.
        joined.pop_back();
        return CDialectMatcher(joined);
    }();
    std::ostringstream out;
    for (std::size_t pos = 0; pos < format.size();) {
        auto m = matcher.MatchAt(format.substr(pos));
        int type = -1;
        // The first group that matched some text decides the type. Groups of the other
        // alternatives are empty.
        for (std::size_t g = 0; m && g < m->groups.size() && type < 0; ++g)
            if (m->groups[g].second != 0)
                type = static_cast<int>(g);
        // A match of length 0 has to count as a failure, or pos would never advance and the loop
        // would not end.
        if (!m || m->length == 0 || type < 0) {
            out << "FAIL@" << pos;
            break;
        }
        out << type << ':' << format.substr(pos, m->length) << ' ';
        pos += m->length;
    }
    return out.str();
}

// Writes the same notation as ReferenceCut, so the two results compare as plain strings. The
// numbers agree only while the token type enumeration follows the order of kReadPatterns.
std::string EngineCut(std::string_view format)
{
    std::ostringstream out;
    for (std::size_t pos = 0; pos < format.size();) {
        ReadToken token;
        std::size_t n = MatchReadToken(format.substr(pos), token);
        // A length of 0 means that no token starts here.
        if (n == 0) {
            out << "FAIL@" << pos;
            break;
        }
        out << static_cast<int>(token.type) << ':' << token.text << ' ';
        pos += n;
    }
    return out.str();
}

TEST(ReadTokenizer, AgreesWithThePatterns)
{
    // Chosen to cover forms near the edges of the patterns, valid and invalid. Expected results
    // are not listed, because the pattern table supplies them.
    const char* chosen[] = {
        "%d",
        "%5d",
        "%,5d",
        "%{Name}s",
        "%s",
        "%*d",
        "%#s",
        "%,#d",
        "%#,#d",
        "%[#a]",
        "%[^,]",
        "%[]",
        "%[^]",
        "%d%q",
        "%*@H 5d",
        "%(;s)#$Slf",
        "%(x)d",
        "%(;;)d",
        "%5$B[0-9]",
        "%$CT",
        "%*t",
        "%{ X }*#[a-z]",
        "%{VARIANT_BOOL},$Qs",
        "%!oly",
        "%*#!ob $S hy",
        "%b",
        "%B",
        "%Zb",
        "%-d",
        "%.2f",
        "%0d",
        "%c",
        "%qs",
        "%,qs",
        "%,$S$Bqs",
        "%{a b}s",
        "%%",
        "50%",
        "A %d B",
    };
    for (const char* format : chosen)
        EXPECT_EQ(EngineCut(format), ReferenceCut(format)) << "format: '" << format << "'";

    // Valid pieces are mixed with broken ones such as "(x)", "$" and "!o", so that random formats
    // also reach the points where a match has to fail or stop early.
    const char* segments[] = {"*",   " ",    "\t",     "@1",  "@H", "@B", "@x", "5",  "12", "#", ",",
                              "(,)", "(;s)", "(trn)",  "(x)", "(",  ")",  "$S", "$B", "$C", "$", "!ob",
                              "!ol", "!o",   "l",      "h",   "b",  "I",  "L",  "z",  "Z",  "d", "x",
                              "f",   "e",    "G",      "y",   "c",  "T",  "t",  "s",  "q",  "Q", "[",
                              "]",   "^",    "{Name}", "{",   "}",  "%",  "a",  "-",  "."};
    // The empty entry leaves some conversions without a final letter.
    const char* letters[] = {"d", "x", "f", "b", "y", "c", "T", "t", "s", "qs", "[a-z]", "[^,]", "hb", ""};
    // The fixed seed gives the same formats on every run. Plain '%' is used below instead of a
    // library distribution, whose results may differ between implementations.
    std::mt19937 random(12);
    auto pick = [&](auto& table) { return table[random() % std::size(table)]; };
    for (int round = 0; round < 4000; ++round) {
        std::string format;
        // Each format has one to three conversions with up to five random pieces each. About a
        // third of them follow a literal "x ", which exercises the change from text to conversion.
        for (int s = 0, n = 1 + static_cast<int>(random() % 3); s < n; ++s) {
            if (random() % 3 == 0)
                format += "x ";
            format += '%';
            for (int i = 0, m = static_cast<int>(random() % 6); i < m; ++i)
                format += pick(segments);
            format += pick(letters);
        }
        // Stops at the first disagreement, since one tokenizer fault could fail thousands of
        // rounds.
        ASSERT_EQ(EngineCut(format), ReferenceCut(format)) << "format: '" << format << "'";
    }
}

TEST(ScanfEngine, FormatsThatDoNotCutReadNothing)
{
    // "%d%q" begins with a conversion that could read the 12, so an untouched reply shows that the
    // whole format is cut before any reading.
    for (const char* format : {"%d%q", "%", "%-d", "%(x)d", "%B"}) {
        CReplyBuffer reply("12");
        int value = 0;
        EXPECT_EQ(Scan(reply, nullptr, format, &value), E_UNEXPECTED) << format;
        EXPECT_FALSE(reply.Touched()) << format;
    }
    CReplyBuffer reply("12");
    // An empty format reports plain success although the reply still holds data, because it never
    // looks at the reply.
    EXPECT_EQ(Scan(reply, nullptr, ""), S_OK);
    EXPECT_FALSE(reply.Touched());
    EXPECT_EQ(CFormattedIo::Scanf(nullptr, nullptr, "%d", nullptr), E_INVALIDARG);
}

TEST(ScanfEngine, StopsWhereTheReplyEnds)
{
    CReplyBuffer ended("5");
    LONG first = 0;
    // The second destination is never fetched: a null there would otherwise be refused.
    EXPECT_EQ(Scan(ended, nullptr, "%d,%d", &first, static_cast<LONG*>(nullptr)), S_OK);
    EXPECT_EQ(first, 5);

    CReplyBuffer more("5,6");
    // IO_S_MORE_DATA is a success code: the value was stored, and unread text remains in the
    // reply.
    EXPECT_EQ(Scan(more, nullptr, "%d", &first), IO_S_MORE_DATA);
    EXPECT_EQ(more.Rest(), ",6");

    CReplyBuffer suppressed("7 8");
    LONG second = 0;
    // The suppressed conversion reads the 7 but takes no destination, so the only pointer passed
    // belongs to the second %d.
    EXPECT_EQ(Scan(suppressed, nullptr, "%*d %d", &second), S_OK);
    EXPECT_EQ(second, 8);
}

TEST(ScanfEngine, LiteralText)
{
    // A run of blanks in the format matches any amount of white space in the reply, including
    // none: "A  B" accepts both "AB" and "A \t  B". The status tells whether reply text is left
    // over.
    const struct {
        const char* format;
        const char* reply;
        HRESULT status;
        const char* rest;
    } cases[] = {
        {"A  B", "AB;", IO_S_MORE_DATA, ";"},
        {"A  B", "A \t  B;", IO_S_MORE_DATA, ";"},
        {"A  B", "A-B", E_UNEXPECTED, ""},
        {" x", "   x;", IO_S_MORE_DATA, ";"},
        {"%%", "%;", IO_S_MORE_DATA, ";"},
        {"ab", "aX", E_UNEXPECTED, ""},
        {"abc", "ab", S_OK, ""},              // a reply ending inside a literal is no error
        {"a ", "a  b", IO_S_MORE_DATA, " b"}, // at most one blank at the end of a literal
        {"a ", "ab", IO_S_MORE_DATA, "b"},
    };
    for (const auto& c : cases) {
        CReplyBuffer reply(c.reply);
        EXPECT_EQ(Scan(reply, nullptr, c.format), c.status) << c.format << " on " << c.reply;
        // After a mismatch the position in the reply is not part of what is checked, so those rows
        // leave rest empty.
        if (c.status != E_UNEXPECTED) {
            EXPECT_EQ(reply.Rest(), c.rest) << c.format << " on " << c.reply;
        }
    }

    CReplyBuffer reply("1  x");
    LONG n = 0;
    char c = 0;
    // The blank before %c takes just one of the two blanks, and %c does not skip white space, so
    // it stores the second. The "x" stays unread.
    EXPECT_EQ(Scan(reply, nullptr, "%d %c", &n, &c), IO_S_MORE_DATA);
    EXPECT_EQ(c, ' ');
}

TEST(ScanfEngine, HashArgumentsAreTakenEvenWhenSuppressed)
{
    CReplyBuffer reply("abcdefg hij");
    int width = 4;
    // '#' takes &width from the list even though the conversion stores nothing. Only then does %c
    // meet the null pointer and fail; if '#' took nothing, %c would receive &width and succeed.
    EXPECT_EQ(Scan(reply, nullptr, "%*#s%c", &width, static_cast<char*>(nullptr)), E_INVALIDARG);
    EXPECT_EQ(width, 4) << "a suppressed conversion writes nothing back";

    CReplyBuffer nullHash("1");
    LONG value = 0;
    // A null '#' argument is refused even though the destination after it is valid.
    EXPECT_EQ(Scan(nullHash, nullptr, "%#d", static_cast<int*>(nullptr), &value), E_INVALIDARG);

    CReplyBuffer scanset("#a#bc");
    char text[8] = {};
    // The width of 7 leaves room for the terminator in the eight-character array. Reading stops at
    // 'b', which is not in the set, so "bc" remains and the status says so.
    EXPECT_EQ(Scan(scanset, nullptr, "%7[#a]", text), IO_S_MORE_DATA); // '#' in a scanset is a member
    EXPECT_STREQ(text, "#a#");
}

} // namespace
