// The printf engine: cut the format into tokens, then hand each token to its conversion.
#include "io/format/FormattedIo.h"
#include "io/format/PrintContext.h"
#include "io/format/StringWriter.h"

#include <algorithm>
#include <array>
#include <new>

namespace {

using Conversion = HRESULT (*)(CPrintContext&, const WriteToken&);

// Indexed by WriteTokenType.
constexpr std::array<Conversion, kWriteTokenTypeCount> kConversions{
    PrintLiteralToken,     PrintIntegerToken,     PrintIntegerArrayToken, PrintFloatToken, PrintFloatArrayToken,
    PrintBinaryBlockToken, PrintBinaryBlockToken, PrintRawBinaryToken,    PrintCharToken,  PrintStringToken,
    PrintStringArrayToken, PrintEnumToken,        PrintEnumArrayToken,
};

} // namespace

namespace {

// Picks a conversion by using the token type as an index into kConversions, so that table and the
// WriteTokenType enumeration must keep the same order. The first failing conversion ends the loop
// and its HRESULT is returned; the tokens before it have already run. Exceptions end here as
// HRESULTs.
HRESULT PrintTokens(IIoBuffer& buffer, IEnumFormatter* formatter, const CWriteTokenList& tokens, va_list* args)
{
    // A null args is accepted for formats made of literals alone. The check covers the whole list
    // before the first conversion runs, so a rejected call prints nothing.
    if (!args) {
        for (const WriteToken& token : tokens)
            if (token.type != WriteTokenType::Literal)
                return E_INVALIDARG;
    }
    try {
        CFormatArgs arguments(args);
        std::string scratch;
        scratch.reserve(64);
        CPrintContext ctx{buffer, formatter, arguments, scratch};
        HRESULT hr = S_OK;
        for (const WriteToken& token : tokens) {
            hr = kConversions[static_cast<std::size_t>(token.type)](ctx, token);
            if (FAILED(hr))
                break;
        }
        return hr;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
}

// The format up to its first NUL.
std::string_view UpToNul(std::string_view format)
{
    // find gives npos when there is no NUL, and min turns that into the full length; "ab\0cd"
    // yields "ab".
    return format.substr(0, std::min(format.find('\0'), format.size()));
}

} // namespace

// A constructor has no return value, so the tokenizer's result is kept in m_status, and Printf
// returns a failure from there before it touches the tokens.
CPreparedFormat::CPreparedFormat(std::string_view format)
{
    try {
        m_status = TokenizeWriteFormat(UpToNul(format), m_tokens);
    } catch (const std::bad_alloc&) {
        m_status = E_OUTOFMEMORY;
    }
}

HRESULT CFormattedIo::Printf(IIoBuffer* buffer, IEnumFormatter* formatter, std::string_view format, va_list* args)
{
    if (!buffer)
        return E_INVALIDARG;
    format = UpToNul(format);
    // A format that begins with a NUL is empty too; both succeed without looking at args.
    if (format.empty())
        return S_OK;
    try {
        CWriteTokenList tokens;
        if (HRESULT hr = TokenizeWriteFormat(format, tokens); FAILED(hr))
            return hr;
        return PrintTokens(*buffer, formatter, tokens, args);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
}

HRESULT CFormattedIo::Printf(IIoBuffer* buffer, IEnumFormatter* formatter, const CPreparedFormat& format, va_list* args)
{
    if (!buffer)
        return E_INVALIDARG;
    if (FAILED(format.Status()))
        return format.Status();
    // PrintTokens turns its own exceptions into HRESULTs, so this overload needs no try block.
    return PrintTokens(*buffer, formatter, format.Tokens(), args);
}

HRESULT CFormattedIo::VFormatToString(std::string& target, IEnumFormatter* formatter, std::string_view format,
                                      va_list* args)
{
    CCStringWriter writer(target);
    return Printf(&writer, formatter, format, args);
}

// The format comes as a pointer because va_start on a parameter of reference type is undefined.
HRESULT CFormattedIo::FormatPreparedToString(std::string& target, IEnumFormatter* formatter,
                                             const CPreparedFormat* format, ...)
{
    if (!format)
        return E_INVALIDARG;
    CCStringWriter writer(target);
    va_list args;
    va_start(args, format);
    const HRESULT hr = Printf(&writer, formatter, *format, &args);
    va_end(args);
    return hr;
}

HRESULT CFormattedIo::FormatToString(std::string& target, IEnumFormatter* formatter, const char* format, ...)
{
    // Must come before the call below, which builds a string_view by measuring the string and
    // cannot take null.
    if (!format)
        return E_INVALIDARG;
    va_list args;
    va_start(args, format);
    HRESULT hr = VFormatToString(target, formatter, format, &args);
    va_end(args);
    return hr;
}
