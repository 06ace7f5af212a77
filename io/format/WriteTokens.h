#pragma once
// The printf side of the format language: token types and the tokenizer that cuts a
// format into literal text and conversions.

#include "io/format/TokenList.h"
#include "io/format/TokenScanner.h"

#include <comrt/com.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

// Token types in table order: when two types could match at the same place, the
// earlier one wins ('%bd' is a BYTE integer, '%b ' a definite-length block).
enum class WriteTokenType : uint8_t {
    Literal,         // text without '%', or "%%"
    Integer,         // %d %i %o %u %x with flags, IEEE form, width, precision, size
    IntegerArray,    // the same with an array marker: %,d  %(;)5ld
    Real,            // %f %e %E %g %G
    RealArray,       // %,f ...
    DefiniteBlock,   // %b   (#<n><length><data>)
    IndefiniteBlock, // %B   (#0<data>\n)
    RawBinary,       // %y   (bytes, byte order !ob / !ol)
    Character,       // %c
    String,          // %s, %$Bs, %$Cs, quoted with q / Q
    StringArray,     // %,s ...
    Enum,            // %{Name}s
    EnumArray,       // %{Name},s ...
};

inline constexpr int kWriteTokenTypeCount = 13;

struct WriteToken {
    WriteTokenType type = WriteTokenType::Literal;
    std::string_view text; // points into the caller's format
};

namespace write_tokens_detail {

using S = Segment;

// Order matters: the first rule that matches wins.
inline constexpr std::array<TokenRule, kWriteTokenTypeCount - 1> kRules{{
    MakeTokenRule(WriteTokenType::Integer, S::Blanks, S::NumberFlags, S::Ieee, S::NumberWidth, S::Precision,
                  S::IntegerSize, S::IntegerLetter),
    MakeTokenRule(WriteTokenType::IntegerArray, S::Blanks, S::NumberFlags, S::Ieee, S::NumberWidth, S::Precision,
                  S::Marker, S::StarCount, S::SafeArray, S::IntegerSize, S::IntegerLetter),
    MakeTokenRule(WriteTokenType::Real, S::Blanks, S::NumberFlags, S::Ieee, S::NumberWidth, S::Precision, S::RealSize,
                  S::RealLetter),
    MakeTokenRule(WriteTokenType::RealArray, S::Blanks, S::NumberFlags, S::Ieee, S::NumberWidth, S::Precision,
                  S::Marker, S::StarCount, S::SafeArray, S::RealSize, S::RealLetter),
    MakeTokenRule(WriteTokenType::DefiniteBlock, S::Blanks, S::StarCount, S::SafeArray, S::BlockSize, S::LetterLowerB),
    MakeTokenRule(WriteTokenType::IndefiniteBlock, S::Blanks, S::StarCount, S::SafeArray, S::BlockSize,
                  S::LetterUpperB),
    MakeTokenRule(WriteTokenType::RawBinary, S::Blanks, S::StarCount, S::ByteOrder, S::SafeArray, S::RawSize,
                  S::LetterY),
    MakeTokenRule(WriteTokenType::Character, S::Dash, S::StarCount, S::Precision, S::LetterC),
    MakeTokenRule(WriteTokenType::String, S::Dash, S::StarCount, S::Precision, S::StringKind, S::Quote, S::LetterS),
    MakeTokenRule(WriteTokenType::StringArray, S::Dash, S::StarCount, S::Precision, S::Marker, S::StarCount,
                  S::SafeArray, S::StringKind, S::Quote, S::LetterS),
    MakeTokenRule(WriteTokenType::Enum, S::Blanks, S::EnumName, S::Dash, S::StarCount, S::Precision, S::Quote,
                  S::LetterS),
    MakeTokenRule(WriteTokenType::EnumArray, S::Blanks, S::EnumName, S::Dash, S::StarCount, S::Precision, S::Marker,
                  S::StarCount, S::SafeArray, S::Quote, S::LetterS),
}};

} // namespace write_tokens_detail

// Matches one token at the start of text. Returns the token's length (its text is the
// first length characters), or 0 when no token type matches there.
constexpr std::size_t MatchWriteToken(std::string_view text, WriteToken& token)
{
    return MatchFormatToken(text, write_tokens_detail::kRules, token);
}

using CWriteTokenList = CTokenList<WriteToken>;

// Cuts the whole format into tokens. E_UNEXPECTED when some text from a position on
// begins no token (the list then holds the tokens before it); E_OUTOFMEMORY.
HRESULT TokenizeWriteFormat(std::string_view format, CWriteTokenList& tokens);
