// Fuzz target: arbitrary format texts through both tokenizers and the conversion parsers.
// The tokens must cut the format without gap or overlap, each one must be what matching at
// its place gives, and parsing a conversion must leave sane fields.
//
// Input: [eight '#'/'*' values] format text...
#include "FuzzInput.h"

#include "io/format/ReadConversion.h"
#include "io/format/ReadTokens.h"
#include "io/format/WriteConversion.h"
#include "io/format/WriteTokens.h"

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// The calls to ParseRead and ParseWrite spell out v[0] to v[23], so a change here must be made
// there too.
constexpr int kArgs = 24; // arguments offered to one conversion's '#' or '*'

// Tokens are views into the format, so comparing addresses proves that they adjoin. If "ab%d" is
// cut into "ab" and "%d", at goes from 0 to 2 to 4, the full size.
template <typename Token>
void CheckCut(std::string_view format, HRESULT hr, const CTokenList<Token>& tokens)
{
    FUZZ_CHECK(hr == S_OK || hr == E_UNEXPECTED);
    std::size_t at = 0;
    for (const Token& token : tokens) {
        FUZZ_CHECK(!token.text.empty());
        FUZZ_CHECK(token.text.data() == format.data() + at); // no gap, no overlap
        at += token.text.size();
        FUZZ_CHECK(at <= format.size());
    }
    // A refused format must stop short of the end, exactly at a '%'. An empty format can therefore
    // only succeed.
    if (hr == S_OK)
        FUZZ_CHECK(at == format.size());
    else
        FUZZ_CHECK(at < format.size() && format[at] == '%');
}

// Matches again from each token's start to the end of the format, so the matcher has to find the
// token's end by itself. The offset comes from the token's address, which CheckCut must have
// verified first.
template <typename Token, typename Match>
void CheckTokens(std::string_view format, const CTokenList<Token>& tokens, Match match)
{
    for (const Token& token : tokens) {
        const std::string_view rest = format.substr(static_cast<std::size_t>(token.text.data() - format.data()));
        Token again;
        FUZZ_CHECK(match(rest, again) == token.text.size());
        FUZZ_CHECK(again.type == token.type);
        // The decltype selects the read or the write enumeration, whichever the token carries.
        if (token.type == decltype(token.type)::Literal)
            FUZZ_CHECK(token.text == "%%" || token.text.find('%') == std::string_view::npos);
        else
            FUZZ_CHECK(token.text[0] == '%');
    }
}

// Variadic because CFormatArgs draws on a va_list. conv is a pointer since va_start can't be given
// a reference parameter, and args must not be used after va_end.
HRESULT ParseRead(const ReadToken& token, ReadConversion* conv, ...)
{
    va_list list;
    va_start(list, conv);
    CFormatArgs args(&list);
    const HRESULT hr = ExpandReadSpec(token, args, *conv);
    va_end(list);
    return hr;
}

// Counterpart of ParseRead for writing, where '*' takes an int by value instead of a pointer.
HRESULT ParseWrite(const WriteToken& token, WriteConversion* conv, ...)
{
    va_list list;
    va_start(list, conv);
    CFormatArgs args(&list);
    const HRESULT hr = ExpandWriteSpec(token, args, *conv);
    va_end(list);
    return hr;
}

void CheckReadConversions(const CReadTokenList& tokens, const int (&values)[kArgs])
{
    for (const ReadToken& token : tokens) {
        if (token.type == ReadTokenType::Literal)
            continue;
        // One int pointer per '#' outside the scanset.
        const std::string_view head = token.text.substr(0, token.text.find('['));
        // A token with more than 24 would draw arguments that were never passed, which is
        // undefined, so it is skipped. In "%#[a#b]" only the first '#' counts.
        if (std::count(head.begin(), head.end(), '#') > kArgs)
            continue;
        // Copied afresh for each token, because the conversion receives writable pointers and
        // values must stay the same for the next one.
        int v[kArgs];
        std::copy(std::begin(values), std::end(values), v);
        ReadConversion conv;
        const HRESULT hr = ParseRead(token, &conv, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8], &v[9],
                                     &v[10], &v[11], &v[12], &v[13], &v[14], &v[15], &v[16], &v[17], &v[18], &v[19],
                                     &v[20], &v[21], &v[22], &v[23]);
        if (FAILED(hr))
            continue;
        FUZZ_CHECK(conv.width >= -1 && conv.count >= -1);
        // A terminator inside the array keeps string functions from running past its end.
        FUZZ_CHECK(std::memchr(conv.separators, '\0', sizeof conv.separators) != nullptr);
        // A stored pointer must be one of those offered above; anything else means the arguments
        // were misread.
        FUZZ_CHECK(conv.countPointer == nullptr || (conv.countPointer >= v && conv.countPointer < v + kArgs));
    }
}

void CheckWriteConversions(const CWriteTokenList& tokens, const int (&values)[kArgs])
{
    for (const WriteToken& token : tokens) {
        if (token.type == WriteTokenType::Literal)
            continue;
        // Counted over the whole token, with no scanset to leave out, for the same reason as on
        // the read side.
        if (std::count(token.text.begin(), token.text.end(), '*') > kArgs)
            continue;
        const int* v = values;
        WriteConversion conv;
        ParseWrite(token, &conv, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11], v[12], v[13],
                   v[14], v[15], v[16], v[17], v[18], v[19], v[20], v[21], v[22], v[23]);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    CFuzzInput input(data, size);
    int values[kArgs];
    for (int i = 0; i < kArgs; ++i) {
        // Small counts and widths mostly, and now and then an extreme one.
        const uint8_t b = i < 8 ? input.Byte() : static_cast<uint8_t>(i);
        // 0xFF becomes INT32_MAX and 0xFE becomes -1; other bytes stand for themselves, so 0x10
        // gives 16. Values from index 8 on are simply their index.
        values[i] = b == 0xFF ? INT32_MAX : b == 0xFE ? -1 : b;
    }
    // Must outlive both token lists, whose texts point into it.
    const std::string format = input.Rest();

    CWriteTokenList writeTokens;
    const HRESULT writeResult = TokenizeWriteFormat(format, writeTokens);
    CheckCut(format, writeResult, writeTokens);
    CheckTokens(format, writeTokens, MatchWriteToken);
    // Runs even if tokenizing stopped early, on the tokens cut before the refused '%'.
    CheckWriteConversions(writeTokens, values);

    CReadTokenList readTokens;
    const HRESULT readResult = TokenizeReadFormat(format, readTokens);
    CheckCut(format, readResult, readTokens);
    CheckTokens(format, readTokens, MatchReadToken);
    // Negative '#' values are refused; offer the non-negative ones.
    int readValues[kArgs];
    for (int i = 0; i < kArgs; ++i)
        readValues[i] = std::max(values[i], 0);
    CheckReadConversions(readTokens, readValues);
    return 0;
}
