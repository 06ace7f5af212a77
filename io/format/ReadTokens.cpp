#include "io/format/ReadTokens.h"

#include "io/format/TokenScanner.h"

#include <array>

namespace {

using S = Segment;
using T = ReadTokenType;

// Order matters: the first rule that matches wins.
constexpr std::array<TokenRule, kReadTokenTypeCount - 1> kRules{{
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

} // namespace

std::size_t MatchReadToken(std::string_view text, ReadToken& token)
{
    return MatchFormatToken(text, kRules, token);
}

HRESULT TokenizeReadFormat(std::string_view format, CReadTokenList& tokens)
{
    return TokenizeFormat(format, tokens, MatchReadToken);
}
