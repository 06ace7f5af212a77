// The scanf engine: cut the format into tokens, then let each token read its part of the
// reply, until the reply ends or a conversion fails.
#include "io/format/FieldReader.h"
#include "io/format/FormattedIo.h"
#include "io/format/ScanContext.h"

#include <algorithm>
#include <array>
#include <new>

namespace {

using Conversion = HRESULT (*)(CScanContext&, const ReadToken&);

// Indexed by ReadTokenType.
constexpr std::array<Conversion, kReadTokenTypeCount> kConversions{
    ScanLiteralToken,     ScanIntegerToken,     ScanIntegerArrayToken, ScanFloatToken,
    ScanFloatArrayToken,  ScanBinaryBlockToken, ScanRawBinaryToken,    ScanCharToken,
    ScanStringToken,      ScanStringToken,      ScanStringToken,       ScanStringToken,
    ScanStringArrayToken, ScanEnumToken,        ScanEnumToken,         ScanEnumArrayToken,
};

} // namespace

HRESULT ScanLiteralToken(CScanContext& ctx, const ReadToken& token)
{
    const std::string_view text = token.text == "%%" ? std::string_view("%") : token.text;
    HRESULT status = IO_S_MORE_DATA;
    std::size_t i = 0;
    char c = 0;
    while (i < text.size() && status == IO_S_MORE_DATA) {
        status = ctx.buffer.ReadChar(&c);
        if (FAILED(status))
            return status;
        if (!IsScanSpace(text[i])) {
            if (c != text[i])
                return E_UNEXPECTED;
            ++i;
            continue;
        }
        // A run of white space in the format matches any run of white space in the input.
        std::size_t next = i;
        while (next < text.size() && IsScanSpace(text[next]))
            ++next;
        if (next == text.size()) {
            // At the end of the literal: at most one white-space character is consumed.
            if (!IsScanSpace(c)) {
                HRESULT hr = ctx.buffer.UnreadChar();
                return FAILED(hr) ? hr : IO_S_MORE_DATA;
            }
            return status;
        }
        while (IsScanSpace(c) && status == IO_S_MORE_DATA) {
            status = ctx.buffer.ReadChar(&c);
            if (FAILED(status))
                return status;
        }
        if (IsScanSpace(c))
            return status; // the reply ended inside the white space
        if (c != text[next])
            return E_UNEXPECTED;
        i = next + 1;
    }
    return status;
}

HRESULT CFormattedIo::Scanf(IIoBuffer* buffer, IEnumFormatter* formatter, std::string_view format, va_list* args)
{
    if (!buffer)
        return E_INVALIDARG;
    format = format.substr(0, std::min(format.find('\0'), format.size()));
    if (format.empty())
        return S_OK;
    try {
        CReadTokenList tokens;
        if (HRESULT hr = TokenizeReadFormat(format, tokens); FAILED(hr))
            return hr;
        if (!args) {
            for (const ReadToken& token : tokens)
                if (token.type != ReadTokenType::Literal)
                    return E_INVALIDARG;
        }
        CFormatArgs arguments(args);
        std::string text;
        text.reserve(128);
        CScanContext ctx{*buffer, formatter, arguments, text};
        HRESULT status = IO_S_MORE_DATA;
        for (const ReadToken& token : tokens) {
            if (status != IO_S_MORE_DATA)
                break;
            status = kConversions[static_cast<std::size_t>(token.type)](ctx, token);
        }
        return status;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
}
