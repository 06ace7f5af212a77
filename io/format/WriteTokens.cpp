/*
 * Splits a printf-style format by passing MatchWriteToken to TokenizeFormat, whose result is
 * returned unchanged.
 */
#include "io/format/WriteTokens.h"

HRESULT TokenizeWriteFormat(std::string_view format, CWriteTokenList& tokens)
{
    return TokenizeFormat(format, tokens, MatchWriteToken);
}
