#pragma once
// The segments that the conversions of the format language are made of, and a
// scanner that matches a fixed sequence of them. Each token type of the printf and the
// scanf table is one such sequence; optional segments match nothing when their text is
// absent. The sequences accept exactly the strings of the language's token patterns. All of it is constexpr, so
// that a template known at compile time is cut by the same scanner then (com/interfaces/RowTemplates.h).

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <new>
#include <string_view>

#include <comrt/com.h>

#include "io/format/ConversionText.h"
#include "io/format/TokenList.h"

enum class Segment : uint8_t {
    Blanks,        // [ \t]*
    NumberFlags,   // printf: [-+0 ]*
    Ieee,          // optional: @1 @2 @3 @H @Q @B, blanks
    NumberWidth,   // printf, optional: digits | 0*'*', blanks
    Precision,     // printf, optional: '.' digits | '.' '*', blanks
    Marker,        // required: ',' or '(' one of ,;:strn ')', blanks
    MarkerSet,     // scanf, required: ',' or '(' one or more of ,;:strn ')', blanks
    StarCount,     // printf, optional: digits | '*', blanks (also the width of text conversions)
    HashCount,     // scanf, optional: digits | '#', blanks (width and element count)
    Suppress,      // scanf, optional: '*', blanks
    SafeArray,     // optional: $S, blanks
    ByteOrder,     // optional: !ob | !ol, blanks
    StringKind,    // optional: $B | $C, blanks
    Dash,          // printf: blanks, optional '-', blanks
    EnumName,      // required: '{' blanks name blanks '}' blanks
    Quote,         // optional: q | Q
    Scanset,       // scanf, required: '[' anything but ']' ']'
    IntegerSize,   // optional: l h b I
    RealSize,      // optional: l L
    BlockSize,     // optional: h l z Z I
    RawSize,       // optional: h l I
    IntegerLetter, // d i o u x
    RealLetter,    // f e E g G
    LetterLowerB,
    LetterUpperB,
    LetterY,
    LetterC,
    LetterS,
    LetterUpperT,
    LetterLowerT,
};

struct TokenRule {
    uint8_t type; // the token type this rule produces
    std::array<Segment, 12> segments;
    uint8_t count;
};

template <typename Type, typename... Ps>
constexpr TokenRule MakeTokenRule(Type type, Ps... segments)
{
    static_assert(sizeof...(Ps) <= 12);
    return TokenRule{static_cast<uint8_t>(type), {segments...}, static_cast<uint8_t>(sizeof...(Ps))};
}

namespace token_scanner_detail {

constexpr bool IsNameChar(char c)
{
    return IsFormatDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
constexpr bool IsMarkerChar(char c)
{
    return c != '\0' && std::string_view(",;:strn").find(c) != std::string_view::npos;
}

class CScanner {
public:
    constexpr explicit CScanner(std::string_view text) : m_text(text) {}

    constexpr std::size_t Position() const { return m_pos; }

    constexpr bool Match(const TokenRule& rule)
    {
        for (uint8_t i = 0; i < rule.count; ++i) {
            if (!MatchSegment(rule.segments[i]))
                return false;
        }
        return true;
    }

private:
    constexpr char Peek(std::size_t ahead = 0) const { return m_pos + ahead < m_text.size() ? m_text[m_pos + ahead] : '\0'; }
    constexpr bool TakeIf(bool ok)
    {
        if (ok)
            ++m_pos;
        return ok;
    }
    constexpr bool TakeOneOf(std::string_view set)
    {
        char c = Peek();
        return TakeIf(c != '\0' && set.find(c) != std::string_view::npos);
    }
    constexpr void SkipBlanks()
    {
        while (IsFormatBlank(Peek()))
            ++m_pos;
    }
    constexpr void SkipDigits()
    {
        while (IsFormatDigit(Peek()))
            ++m_pos;
    }
    // digits or the given character, then blanks; nothing taken when neither is there.
    constexpr void TakeNumberOr(char alternative)
    {
        if (IsFormatDigit(Peek()))
            SkipDigits();
        else if (!TakeIf(Peek() == alternative))
            return;
        SkipBlanks();
    }

    constexpr bool MatchSegment(Segment segment)
    {
        switch (segment) {
        case Segment::Blanks:
            SkipBlanks();
            return true;
        case Segment::NumberFlags:
            // A trailing '0' of the flags (blanks after it aside) may instead be read as a
            // width of zero, whose own blanks then include tabs: "%0\t.2d" is a valid integer.
            m_zeroMayBeWidth = false;
            while (true) {
                char c = Peek();
                if (c == '0')
                    m_zeroMayBeWidth = true;
                else if (c == '-' || c == '+')
                    m_zeroMayBeWidth = false;
                else if (c != ' ')
                    break;
                ++m_pos;
            }
            return true;
        case Segment::Ieee:
            if (Peek() == '@' && Peek(1) != '\0' &&
                std::string_view("123HQB").find(Peek(1)) != std::string_view::npos) {
                m_pos += 2;
                SkipBlanks();
                m_ieee = true;
            }
            return true;
        case Segment::NumberWidth:
            if (IsFormatDigit(Peek())) {
                std::size_t start = m_pos;
                SkipDigits();
                bool allZeros =
                    std::all_of(m_text.begin() + start, m_text.begin() + m_pos, [](char c) { return c == '0'; });
                if (allZeros && Peek() == '*')
                    ++m_pos; // zeros followed by '*'
                SkipBlanks();
            } else if (TakeIf(Peek() == '*')) {
                SkipBlanks();
            } else if (!m_ieee && m_zeroMayBeWidth) {
                SkipBlanks();
            }
            return true;
        case Segment::Precision:
            if (Peek() == '.' && (IsFormatDigit(Peek(1)) || Peek(1) == '*')) {
                ++m_pos;
                TakeNumberOr('*');
            }
            return true;
        case Segment::Marker:
        case Segment::MarkerSet:
            if (Peek() == ',') {
                ++m_pos;
            } else if (Peek() == '(' && IsMarkerChar(Peek(1))) {
                std::size_t n = 1;
                if (segment == Segment::MarkerSet)
                    while (IsMarkerChar(Peek(n + 1)))
                        ++n;
                if (Peek(n + 1) != ')')
                    return false;
                m_pos += n + 2;
            } else {
                return false;
            }
            SkipBlanks();
            return true;
        case Segment::StarCount:
            TakeNumberOr('*');
            return true;
        case Segment::HashCount:
            TakeNumberOr('#');
            return true;
        case Segment::Suppress:
            if (TakeIf(Peek() == '*'))
                SkipBlanks();
            return true;
        case Segment::SafeArray:
            if (Peek() == '$' && Peek(1) == 'S') {
                m_pos += 2;
                SkipBlanks();
            }
            return true;
        case Segment::ByteOrder:
            if (Peek() == '!' && Peek(1) == 'o' && (Peek(2) == 'b' || Peek(2) == 'l')) {
                m_pos += 3;
                SkipBlanks();
            }
            return true;
        case Segment::StringKind:
            if (Peek() == '$' && (Peek(1) == 'B' || Peek(1) == 'C')) {
                m_pos += 2;
                SkipBlanks();
            }
            return true;
        case Segment::Dash:
            SkipBlanks();
            TakeIf(Peek() == '-');
            SkipBlanks();
            return true;
        case Segment::EnumName: {
            if (!TakeIf(Peek() == '{'))
                return false;
            SkipBlanks();
            std::size_t start = m_pos;
            while (IsNameChar(Peek()))
                ++m_pos;
            if (m_pos == start)
                return false;
            SkipBlanks();
            if (!TakeIf(Peek() == '}'))
                return false;
            SkipBlanks();
            return true;
        }
        case Segment::Quote:
            TakeOneOf("qQ");
            return true;
        case Segment::Scanset: {
            if (Peek() != '[')
                return false;
            std::size_t close = m_text.find(']', m_pos + 1);
            if (close == std::string_view::npos)
                return false;
            m_pos = close + 1;
            return true;
        }
        case Segment::IntegerSize:
            TakeOneOf("lhbI");
            return true;
        case Segment::RealSize:
            TakeOneOf("lL");
            return true;
        case Segment::BlockSize:
            TakeOneOf("hlzZI");
            return true;
        case Segment::RawSize:
            TakeOneOf("hlI");
            return true;
        case Segment::IntegerLetter:
            return TakeOneOf("dioux");
        case Segment::RealLetter:
            return TakeOneOf("feEgG");
        case Segment::LetterLowerB:
            return TakeIf(Peek() == 'b');
        case Segment::LetterUpperB:
            return TakeIf(Peek() == 'B');
        case Segment::LetterY:
            return TakeIf(Peek() == 'y');
        case Segment::LetterC:
            return TakeIf(Peek() == 'c');
        case Segment::LetterS:
            return TakeIf(Peek() == 's');
        case Segment::LetterUpperT:
            return TakeIf(Peek() == 'T');
        case Segment::LetterLowerT:
            return TakeIf(Peek() == 't');
        }
        return false;
    }

    std::string_view m_text;
    std::size_t m_pos = 1; // after the '%'
    bool m_zeroMayBeWidth = false;
    bool m_ieee = false;
};

} // namespace token_scanner_detail

// Length of the match of rule (which implicitly starts with '%') at the start of text,
// or 0 when it does not match.
constexpr std::size_t MatchTokenRule(std::string_view text, const TokenRule& rule)
{
    if (text.empty() || text[0] != '%')
        return 0;
    token_scanner_detail::CScanner scanner(text);
    return scanner.Match(rule) ? scanner.Position() : 0;
}

// Literal text: a run without '%', or "%%". Its length, or 0 at any other '%'.
constexpr std::size_t MatchLiteral(std::string_view text)
{
    if (text.empty())
        return 0;
    if (text[0] != '%')
        return std::min(text.find('%'), text.size());
    return text.size() >= 2 && text[1] == '%' ? 2 : 0;
}

// One token of either table at the start of text: literal text first, then the first rule (in order) that
// matches. Its length, or 0 when nothing matches.
template <typename Token, std::size_t N>
constexpr std::size_t MatchFormatToken(std::string_view text, const std::array<TokenRule, N>& rules, Token& token)
{
    using Type = decltype(Token::type);
    if (std::size_t n = MatchLiteral(text)) {
        token = {Type::Literal, text.substr(0, n)};
        return n;
    }
    for (const TokenRule& rule : rules) {
        if (std::size_t n = MatchTokenRule(text, rule)) {
            token = {static_cast<Type>(rule.type), text.substr(0, n)};
            return n;
        }
    }
    return 0;
}

// Cuts a whole format into tokens with match. E_UNEXPECTED when text remains that begins no token.
template <typename Token, typename Match>
HRESULT TokenizeFormat(std::string_view format, CTokenList<Token>& tokens, Match match)
{
    try {
        tokens.Clear();
        while (!format.empty()) {
            Token token;
            std::size_t length = match(format, token);
            if (length == 0)
                return E_UNEXPECTED;
            tokens.Push(token);
            format.remove_prefix(length);
        }
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}
