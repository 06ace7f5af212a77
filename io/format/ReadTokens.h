#pragma once
// The scanf side of the format language: token types and the tokenizer.

#include "io/format/TokenList.h"

#include <comrt/com.h>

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

// Matches one token at the start of text; its length, or 0 when no type matches.
std::size_t MatchReadToken(std::string_view text, ReadToken& token);

// Cuts the whole format into tokens. E_UNEXPECTED when text remains that begins no token.
HRESULT TokenizeReadFormat(std::string_view format, CReadTokenList& tokens);
