#pragma once
// The scanf side of the format language: token types and the tokenizer.

#include "io/format/TokenList.h"
#include "io/format/TokenScanner.h"

#include <comrt/com.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

// Token types in table order; the first type that matches wins.
enum class ReadTokenType : uint8_t {
    Literal,      // text without '%' (white space matches any run of white space), or "%%"
    Integer,      // %d %i %o %u %x, with '*', IEEE form, width or '#', size
    IntegerArray, // %,d  %(;s)#ld  %,$Sd
    Real,         // %f %e %E %g %G
    RealArray,    // %,lf ...
    Block,        // %b: definite (#<n><length>) or indefinite (#0) block
    RawBinary,    // %y
    Character,    // %c
    Line,         // %T: up to and including a line feed
    Rest,         // %t: to the end of the reply
    Word,         // %s
    Scanset,      // %[...]
    StringArray,  // %,s ...
    Enum,         // %{Name}s
    EnumScanset,  // %{Name}[...]
    EnumArray,    // %{Name},s
};

inline constexpr int kReadTokenTypeCount = 16;

struct ReadToken {
    ReadTokenType type = ReadTokenType::Literal;
    std::string_view text;
};

using CReadTokenList = CTokenList<ReadToken>;

namespace read_tokens_detail {

using S = Segment;
using T = ReadTokenType;

// Order matters: the first rule that matches wins.
inline constexpr std::array<TokenRule, kReadTokenTypeCount - 1> kRules{{
    MakeTokenRule(T::Integer, S::Blanks, S::Suppress, S::Ieee, S::HashCount, S::IntegerSize, S::IntegerLetter),
    MakeTokenRule(T::IntegerArray, S::Blanks, S::Suppress, S::Ieee, S::HashCount, S::MarkerSet, S::HashCount,
                  S::SafeArray, S::IntegerSize, S::IntegerLetter),
    MakeTokenRule(T::Real, S::Blanks, S::Suppress, S::Ieee, S::HashCount, S::RealSize, S::RealLetter),
    MakeTokenRule(T::RealArray, S::Blanks, S::Suppress, S::Ieee, S::HashCount, S::MarkerSet, S::HashCount, S::SafeArray,
                  S::RealSize, S::RealLetter),
    MakeTokenRule(T::Block, S::Blanks, S::Suppress, S::HashCount, S::SafeArray, S::BlockSize, S::LetterLowerB),
    MakeTokenRule(T::RawBinary, S::Blanks, S::Suppress, S::HashCount, S::ByteOrder, S::SafeArray, S::RawSize,
                  S::LetterY),
    MakeTokenRule(T::Character, S::Blanks, S::Suppress, S::HashCount, S::LetterC),
    MakeTokenRule(T::Line, S::Blanks, S::Suppress, S::HashCount, S::StringKind, S::LetterUpperT),
    MakeTokenRule(T::Rest, S::Blanks, S::Suppress, S::HashCount, S::StringKind, S::LetterLowerT),
    MakeTokenRule(T::Word, S::Blanks, S::Suppress, S::HashCount, S::StringKind, S::LetterS),
    MakeTokenRule(T::Scanset, S::Blanks, S::Suppress, S::HashCount, S::StringKind, S::Scanset),
    MakeTokenRule(T::StringArray, S::Blanks, S::Suppress, S::HashCount, S::MarkerSet, S::HashCount, S::SafeArray,
                  S::StringKind, S::Quote, S::LetterS),
    MakeTokenRule(T::Enum, S::Blanks, S::EnumName, S::Suppress, S::HashCount, S::Quote, S::LetterS),
    MakeTokenRule(T::EnumScanset, S::Blanks, S::EnumName, S::Suppress, S::HashCount, S::Scanset),
    MakeTokenRule(T::EnumArray, S::Blanks, S::EnumName, S::Suppress, S::HashCount, S::MarkerSet, S::HashCount,
                  S::SafeArray, S::Quote, S::LetterS),
}};

} // namespace read_tokens_detail

// Matches one token at the start of text; its length, or 0 when no type matches.
constexpr std::size_t MatchReadToken(std::string_view text, ReadToken& token)
{
    return MatchFormatToken(text, read_tokens_detail::kRules, token);
}

// Cuts the whole format into tokens. E_UNEXPECTED when text remains that begins no token.
HRESULT TokenizeReadFormat(std::string_view format, CReadTokenList& tokens);
