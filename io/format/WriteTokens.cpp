#include "io/format/WriteTokens.h"

#include "io/format/TokenScanner.h"

#include <algorithm>
#include <array>
#include <new>

namespace {

using S = Segment;

// Order matters: the first rule that matches wins.
constexpr std::array<TokenRule, kWriteTokenTypeCount - 1> kRules{{
    MakeTokenRule(WriteTokenType::Integer, S::Blanks, S::NumberFlags, S::Ieee, S::NumberWidth, S::Precision,
                  S::IntegerSize, S::IntegerLetter),
    MakeTokenRule(WriteTokenType::IntegerArray, S::Blanks, S::NumberFlags, S::Ieee, S::NumberWidth, S::Precision,
                  S::Marker, S::StarCount, S::SafeArray, S::IntegerSize, S::IntegerLetter),
    MakeTokenRule(WriteTokenType::Real, S::Blanks, S::NumberFlags, S::Ieee, S::NumberWidth, S::Precision,
                  S::RealSize, S::RealLetter),
    MakeTokenRule(WriteTokenType::RealArray, S::Blanks, S::NumberFlags, S::Ieee, S::NumberWidth, S::Precision,
                  S::Marker, S::StarCount, S::SafeArray, S::RealSize, S::RealLetter),
    MakeTokenRule(WriteTokenType::DefiniteBlock, S::Blanks, S::StarCount, S::SafeArray, S::BlockSize,
                  S::LetterLowerB),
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
    MakeTokenRule(WriteTokenType::EnumArray, S::Blanks, S::EnumName, S::Dash, S::StarCount, S::Precision,
                  S::Marker, S::StarCount, S::SafeArray, S::Quote, S::LetterS),
}};

} // namespace

std::size_t MatchWriteToken(std::string_view text, WriteToken& token)
{
    if (std::size_t n = MatchLiteral(text)) {
        token = {WriteTokenType::Literal, text.substr(0, n)};
        return n;
    }
    for (const TokenRule& rule : kRules) {
        if (std::size_t n = MatchTokenRule(text, rule)) {
            token = {static_cast<WriteTokenType>(rule.type), text.substr(0, n)};
            return n;
        }
    }
    return 0;
}

HRESULT TokenizeWriteFormat(std::string_view format, CWriteTokenList& tokens)
{
    try {
        tokens.Clear();
        while (!format.empty()) {
            WriteToken token;
            std::size_t length = MatchWriteToken(format, token);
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
