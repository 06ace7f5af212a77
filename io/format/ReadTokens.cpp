/*
 * Cuts a scanf format into tokens by giving TokenizeFormat the MatchReadToken matcher.
 */
#include "io/format/ReadTokens.h"

HRESULT TokenizeReadFormat(std::string_view format, CReadTokenList& tokens)
{
    return TokenizeFormat(format, tokens, MatchReadToken);
}
