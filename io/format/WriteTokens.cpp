#include "io/format/WriteTokens.h"

#include "io/format/TokenScanner.h"

#include <algorithm>
#include <array>

namespace {

using S = Segment;

// Order matters: the first rule that matches wins.
constexpr std::array<TokenRule, kWriteTokenTypeCount - 1> kRules{{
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

} // namespace

std::size_t MatchWriteToken(std::string_view text, WriteToken& token)
{
    return MatchFormatToken(text, kRules, token);
}

HRESULT TokenizeWriteFormat(std::string_view format, CWriteTokenList& tokens)
{
    return TokenizeFormat(format, tokens, MatchWriteToken);
}
