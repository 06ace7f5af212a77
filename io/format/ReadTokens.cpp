#include "io/format/ReadTokens.h"

#include "io/format/TokenScanner.h"

#include <array>
#include <new>

namespace {

using P = Piece;
using T = ReadTokenType;

// Order matters: the first rule that matches wins.
constexpr std::array<TokenRule, kReadTokenTypeCount - 1> kRules{{
    MakeTokenRule(T::Integer, P::Blanks, P::Suppress, P::Ieee, P::HashCount, P::IntegerSize, P::IntegerLetter),
    MakeTokenRule(T::IntegerArray, P::Blanks, P::Suppress, P::Ieee, P::HashCount, P::MarkerSet, P::HashCount,
                  P::SafeArray, P::IntegerSize, P::IntegerLetter),
    MakeTokenRule(T::Real, P::Blanks, P::Suppress, P::Ieee, P::HashCount, P::RealSize, P::RealLetter),
    MakeTokenRule(T::RealArray, P::Blanks, P::Suppress, P::Ieee, P::HashCount, P::MarkerSet, P::HashCount,
                  P::SafeArray, P::RealSize, P::RealLetter),
    MakeTokenRule(T::Block, P::Blanks, P::Suppress, P::HashCount, P::SafeArray, P::BlockSize, P::LetterLowerB),
    MakeTokenRule(T::RawBinary, P::Blanks, P::Suppress, P::HashCount, P::ByteOrder, P::SafeArray, P::RawSize,
                  P::LetterY),
    MakeTokenRule(T::Character, P::Blanks, P::Suppress, P::HashCount, P::LetterC),
    MakeTokenRule(T::Line, P::Blanks, P::Suppress, P::HashCount, P::StringKind, P::LetterUpperT),
    MakeTokenRule(T::Rest, P::Blanks, P::Suppress, P::HashCount, P::StringKind, P::LetterLowerT),
    MakeTokenRule(T::Word, P::Blanks, P::Suppress, P::HashCount, P::StringKind, P::LetterS),
    MakeTokenRule(T::Scanset, P::Blanks, P::Suppress, P::HashCount, P::StringKind, P::Scanset),
    MakeTokenRule(T::StringArray, P::Blanks, P::Suppress, P::HashCount, P::MarkerSet, P::HashCount, P::SafeArray,
                  P::StringKind, P::Quote, P::LetterS),
    MakeTokenRule(T::Enum, P::Blanks, P::EnumName, P::Suppress, P::HashCount, P::Quote, P::LetterS),
    MakeTokenRule(T::EnumScanset, P::Blanks, P::EnumName, P::Suppress, P::HashCount, P::Scanset),
    MakeTokenRule(T::EnumArray, P::Blanks, P::EnumName, P::Suppress, P::HashCount, P::MarkerSet, P::HashCount,
                  P::SafeArray, P::Quote, P::LetterS),
}};

} // namespace

std::size_t MatchReadToken(std::string_view text, ReadToken& token)
{
    if (std::size_t n = MatchLiteral(text)) {
        token = {T::Literal, text.substr(0, n)};
        return n;
    }
    for (const TokenRule& rule : kRules) {
        if (std::size_t n = MatchTokenRule(text, rule)) {
            token = {static_cast<T>(rule.type), text.substr(0, n)};
            return n;
        }
    }
    return 0;
}

HRESULT TokenizeReadFormat(std::string_view format, CReadTokenList& tokens)
{
    try {
        tokens.Clear();
        while (!format.empty()) {
            ReadToken token;
            std::size_t length = MatchReadToken(format, token);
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
