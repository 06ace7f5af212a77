/*
 * Parses a pattern once into a tree of nodes, then matches text by walking that tree in
 * continuation-passing style. Each match step receives the position reached and a callback for the
 * rest of the pattern, so a step that can end in several places tries them in turn until the
 * callback accepts one. Backtracking is therefore just a callback returning false. The parser
 * numbers the captures and so fixes the size of the group table, which each match call creates
 * afresh and shares among its steps.
 */
#include "DialectMatcher.h"

#include <functional>
#include <stdexcept>

struct CDialectMatcher::Node {
    enum class Kind {
        Literal,
        Class,
        Blank,
        Integer,
        Sequence,
        Alternation,
        Group,
        Capture,
        Anchor
    } kind;
    // Which of the fields below count depends on kind: literal for Literal, classChars and negated
    // for Class, captureIndex for Capture. Group and Capture hold one child, a Sequence.
    char literal = 0;
    std::string classChars;
    bool negated = false;
    char quantifier = 0; // 0, '?', '*', '+'
    std::size_t captureIndex = 0;
    std::vector<std::unique_ptr<Node>> children;
};

namespace {

using Node = CDialectMatcher::Node;
using Kind = Node::Kind;

// Recursive descent over the pattern. The group counter belongs to the caller, so nested sequences
// go on numbering from one count.
class CParser {
public:
    CParser(std::string_view text, std::size_t& groups) : m_text(text), m_groups(groups) {}

    // Reads up to the closing character and consumes it; '\0' stands for the top level, where the
    // end of the text closes the sequence instead.
    std::unique_ptr<Node> ParseSequence(char close)
    {
        auto seq = std::make_unique<Node>();
        seq->kind = Kind::Sequence;
        while (m_pos < m_text.size() && m_text[m_pos] != close) {
            auto element = ParseQuantified();
            // A bar joins only the elements next to it, so "ab|cd" is a, then b or c, then d. Each
            // alternative keeps its own quantifier.
            if (m_pos < m_text.size() && m_text[m_pos] == '|') {
                auto alt = std::make_unique<Node>();
                alt->kind = Kind::Alternation;
                alt->children.push_back(std::move(element));
                while (m_pos < m_text.size() && m_text[m_pos] == '|') {
                    ++m_pos;
                    alt->children.push_back(ParseQuantified());
                }
                element = std::move(alt);
            }
            seq->children.push_back(std::move(element));
        }
        if (close) {
            if (m_pos >= m_text.size())
                throw std::runtime_error("unclosed group");
            ++m_pos;
        }
        return seq;
    }

private:
    std::unique_ptr<Node> ParseQuantified()
    {
        auto atom = ParseAtom();
        if (m_pos < m_text.size() && (m_text[m_pos] == '?' || m_text[m_pos] == '*' || m_text[m_pos] == '+'))
            atom->quantifier = m_text[m_pos++];
        return atom;
    }

    std::unique_ptr<Node> ParseAtom()
    {
        auto node = std::make_unique<Node>();
        char c = m_text[m_pos++];
        switch (c) {
        case '(':
            node->kind = Kind::Group;
            node->children.push_back(ParseSequence(')'));
            break;
        case '{':
            node->kind = Kind::Capture;
            // The number is taken before the contents are parsed, so groups count by opening
            // brace: in "{a{b}}" the outer group is 0 and the inner one 1.
            node->captureIndex = m_groups++;
            node->children.push_back(ParseSequence('}'));
            break;
        case '[':
            node->kind = Kind::Class;
            if (m_text[m_pos] == '^') {
                node->negated = true;
                ++m_pos;
            }
            while (m_text[m_pos] != ']') {
                if (m_text[m_pos] == '\\')
                    ++m_pos; // an escaped character is itself
                node->classChars.push_back(m_text[m_pos++]);
            }
            ++m_pos;
            break;
        case '\\': {
            char e = m_text[m_pos++];
            if (e == 'b')
                node->kind = Kind::Blank;
            else if (e == 'z')
                node->kind = Kind::Integer;
            else {
                node->kind = Kind::Literal;
                node->literal = e;
            }
            break;
        }
        case '^':
            node->kind = Kind::Anchor;
            break;
        default:
            node->kind = Kind::Literal;
            node->literal = c;
        }
        return node;
    }

    std::string_view m_text;
    std::size_t m_pos = 0;
    std::size_t& m_groups;
};

// Class contents: plain characters and ranges a-z; a '-' first or last is itself.
bool InClass(const Node& n, char c)
{
    const std::string& s = n.classChars;
    bool found = false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // With "a-c_" the range uses i = 0 to 2, and the loop's own step then lands on '_'. In
        // "a-" no third character follows, so both are compared as plain characters.
        if (i + 2 < s.size() && s[i + 1] == '-') {
            if (c >= s[i] && c <= s[i + 2])
                found = true;
            i += 2;
        } else if (s[i] == c) {
            found = true;
        }
    }
    return found != n.negated;
}

struct CState {
    std::string_view text;
    std::vector<std::pair<std::size_t, std::size_t>> groups;
};

using Cont = std::function<bool(std::size_t)>;

// Contract of the three match functions: true means that the node matched at pos and that k
// accepted the position after it. k may be called several times with different ends, so it must
// leave no trace when it returns false.
bool MatchOnce(const Node& n, CState& st, std::size_t pos, const Cont& k);

bool MatchQuantified(const Node& n, CState& st, std::size_t pos, const Cont& k)
{
    switch (n.quantifier) {
    case '?':
        return MatchOnce(n, st, pos, k) || k(pos);
    case '*':
    case '+': {
        // Greedy: one more repetition first, then stop here (for '*' or after the first for '+').
        std::function<bool(std::size_t, int)> rep = [&](std::size_t p, int done) -> bool {
            // A repetition that consumed nothing is refused, since something like "(a?)*" would
            // otherwise recurse at the same position for ever.
            if (MatchOnce(n, st, p, [&](std::size_t q) { return q != p && rep(q, done + 1); }))
                return true;
            // Reached once further repetitions have failed. For "a*ab" on "aab" the star first
            // takes both a's, the rest fails at 2, and stopping at 1 lets "ab" match.
            return (n.quantifier == '*' || done >= 1) && k(p);
        };
        return rep(pos, 0);
    }
    default:
        return MatchOnce(n, st, pos, k);
    }
}

bool MatchSequence(const Node& seq, std::size_t index, CState& st, std::size_t pos, const Cont& k)
{
    if (index == seq.children.size())
        return k(pos);
    return MatchQuantified(*seq.children[index], st, pos,
                           [&](std::size_t q) { return MatchSequence(seq, index + 1, st, q, k); });
}

bool MatchOnce(const Node& n, CState& st, std::size_t pos, const Cont& k)
{
    const std::string_view t = st.text;
    switch (n.kind) {
    case Kind::Literal:
        return pos < t.size() && t[pos] == n.literal && k(pos + 1);
    case Kind::Class:
        return pos < t.size() && InClass(n, t[pos]) && k(pos + 1);
    case Kind::Blank:
        return pos < t.size() && (t[pos] == ' ' || t[pos] == '\t') && k(pos + 1);
    case Kind::Integer: {
        std::size_t end = pos;
        while (end < t.size() && t[end] >= '0' && t[end] <= '9')
            ++end;
        // "\z5" on "125" first tries end 3, where no '5' follows, then end 2, which succeeds.
        // Stopping above pos demands at least one digit.
        for (std::size_t e = end; e > pos; --e) // longest first, giving back digits
            if (k(e))
                return true;
        return false;
    }
    case Kind::Anchor:
        return pos == 0 && k(pos);
    case Kind::Sequence:
        return MatchSequence(n, 0, st, pos, k);
    case Kind::Alternation:
        // The first alternative that lets the rest match wins, even if a later one would be
        // longer.
        for (const auto& child : n.children)
            if (MatchQuantified(*child, st, pos, k))
                return true;
        return false;
    case Kind::Group:
        return MatchOnce(*n.children[0], st, pos, k);
    case Kind::Capture: {
        auto saved = st.groups[n.captureIndex];
        bool ok = MatchOnce(*n.children[0], st, pos, [&](std::size_t q) {
            auto inner = st.groups[n.captureIndex];
            // Recorded before the rest runs, so that the final callback sees it. Under a
            // repetition the last round stays: "{a}*" on "aa" leaves start 1, length 1.
            st.groups[n.captureIndex] = {pos, q - pos};
            if (k(q))
                return true;
            // The rest failed from this end, so the entry is put back before the contents try
            // another one.
            st.groups[n.captureIndex] = inner;
            return false;
        });
        if (!ok)
            st.groups[n.captureIndex] = saved;
        return ok;
    }
    }
    return false;
}

} // namespace

CDialectMatcher::CDialectMatcher(std::string_view pattern)
{
    CParser parser(pattern, m_groupCount);
    m_root = parser.ParseSequence('\0');
}

// Defined here because destroying the unique_ptr needs the complete Node, which the header only
// declares.
CDialectMatcher::~CDialectMatcher() = default;

std::optional<CDialectMatcher::Match> CDialectMatcher::MatchAt(std::string_view text) const
{
    CState st{text, std::vector<std::pair<std::size_t, std::size_t>>(m_groupCount, {0, 0})};
    Match result;
    // Accepting any end makes the first complete path the result, so greedy order decides the
    // length. The groups are copied at that moment.
    bool ok = MatchOnce(*m_root, st, 0, [&](std::size_t end) {
        result.length = end;
        result.groups = st.groups;
        return true;
    });
    if (!ok)
        return std::nullopt;
    return result;
}
