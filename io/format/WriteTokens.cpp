#include "io/format/WriteTokens.h"

#include "io/format/TokenScanner.h"

#include <algorithm>
#include <array>
#include <new>

namespace {

using P = Piece;

// Order matters: the first rule that matches wins.
constexpr std::array<TokenRule, kWriteTokenTypeCount - 1> kRules{{
    MakeTokenRule(WriteTokenType::Integer, P::Blanks, P::NumberFlags, P::Ieee, P::NumberWidth, P::Precision,
                  P::IntegerSize, P::IntegerLetter),
    MakeTokenRule(WriteTokenType::IntegerArray, P::Blanks, P::NumberFlags, P::Ieee, P::NumberWidth, P::Precision,
                  P::Marker, P::StarCount, P::SafeArray, P::IntegerSize, P::IntegerLetter),
    MakeTokenRule(WriteTokenType::Real, P::Blanks, P::NumberFlags, P::Ieee, P::NumberWidth, P::Precision,
                  P::RealSize, P::RealLetter),
    MakeTokenRule(WriteTokenType::RealArray, P::Blanks, P::NumberFlags, P::Ieee, P::NumberWidth, P::Precision,
                  P::Marker, P::StarCount, P::SafeArray, P::RealSize, P::RealLetter),
    MakeTokenRule(WriteTokenType::DefiniteBlock, P::Blanks, P::StarCount, P::SafeArray, P::BlockSize,
                  P::LetterLowerB),
    MakeTokenRule(WriteTokenType::IndefiniteBlock, P::Blanks, P::StarCount, P::SafeArray, P::BlockSize,
                  P::LetterUpperB),
    MakeTokenRule(WriteTokenType::RawBinary, P::Blanks, P::StarCount, P::ByteOrder, P::SafeArray, P::RawSize,
                  P::LetterY),
    MakeTokenRule(WriteTokenType::Character, P::Dash, P::StarCount, P::Precision, P::LetterC),
    MakeTokenRule(WriteTokenType::String, P::Dash, P::StarCount, P::Precision, P::StringKind, P::Quote, P::LetterS),
    MakeTokenRule(WriteTokenType::StringArray, P::Dash, P::StarCount, P::Precision, P::Marker, P::StarCount,
                  P::SafeArray, P::StringKind, P::Quote, P::LetterS),
    MakeTokenRule(WriteTokenType::Enum, P::Blanks, P::EnumName, P::Dash, P::StarCount, P::Precision, P::Quote,
                  P::LetterS),
    MakeTokenRule(WriteTokenType::EnumArray, P::Blanks, P::EnumName, P::Dash, P::StarCount, P::Precision,
                  P::Marker, P::StarCount, P::SafeArray, P::Quote, P::LetterS),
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
