#pragma once
// The segments that the conversions of the format language are made of, and a
// scanner that matches a fixed sequence of them. Each token type of the printf and the
// scanf table is one such sequence; optional segments match nothing when their text is
// absent. The sequences accept exactly the strings of the language's token patterns.

#include <array>
#include <cstddef>
#include <cstdint>
#include <new>
#include <string_view>

#include <comrt/com.h>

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

// Length of the match of rule (which implicitly starts with '%') at the start of text,
// or 0 when it does not match.
std::size_t MatchTokenRule(std::string_view text, const TokenRule& rule);

// Literal text: a run without '%', or "%%". Its length, or 0 at any other '%'.
std::size_t MatchLiteral(std::string_view text);

// One token of either table at the start of text: literal text first, then the first rule (in order) that
// matches. Its length, or 0 when nothing matches.
template <typename Token, std::size_t N>
std::size_t MatchFormatToken(std::string_view text, const std::array<TokenRule, N>& rules, Token& token)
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
