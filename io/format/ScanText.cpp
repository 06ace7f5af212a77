// Text conversions of the scanf side: characters (%c), a line (%T), the rest of the reply
// (%t), a word (%s), a scanset field (%[...]) and enumeration values (%{Name}s, %{Name}[...]).
#include "io/format/FieldReader.h"
#include "io/format/ScanContext.h"
#include "io/format/WriteConversion.h"

#include <algorithm>

namespace {

// How a field of the conversion ends, and the reader flags it uses.
struct FieldRule {
    // When the end is a terminator or a scanset, it points into this same object, so a copied rule
    // would still refer to the original, and the rule has to outlive the ReadField call that uses
    // it.
    FieldEnd end;
    unsigned flags = 0;
    char terminator[2] = {};
    CScanset scanset;
};

// Expects a freshly constructed rule: each case sets only what differs from the defaults, and 't'
// leaves the end untouched so that no character closes the field.
HRESULT RuleOf(const ReadConversion& conv, FieldRule& rule)
{
    switch (conv.conversion) {
    case 'T':
        rule.end = {"\n", true, nullptr};
        rule.flags = kFieldDropRest | kFieldAppendNul | kFieldKeepEnd;
        return S_OK;
    case 't':
        rule.flags = kFieldDropRest | kFieldAppendNul;
        return S_OK;
    case 's':
        rule.end = {" ", true, nullptr};
        rule.flags = kFieldSkipSpace | kFieldDropRest | kFieldAppendNul;
        return S_OK;
    default: { // '['
        // ParseScanset decides which of the two bracket forms this is: a set of characters to test
        // against, or a single character that ends the field.
        bool isScanset = false;
        if (HRESULT hr = ParseScanset(conv.scanset, rule.terminator, rule.scanset, isScanset); FAILED(hr))
            return hr;
        if (isScanset)
            rule.end.scanset = &rule.scanset;
        else
            rule.end = {std::string_view(rule.terminator, 1), true, nullptr};
        rule.flags = kFieldAppendNul | kFieldWidthCounts;
        return S_OK;
    }
    }
}

// Stores the length for a '#' width only. Callers use it after a successful read, so a failed one
// leaves the caller's count as it was.
void WriteCount(const ReadConversion& conv, int stored)
{
    if (conv.widthFromHash && conv.countPointer && !conv.suppress)
        *conv.countPointer = stored;
}

} // namespace

// ExpandReadSpec is handed the argument list, so it has to run before the destination pointer is
// taken from that list.
HRESULT ScanCharToken(CScanContext& ctx, const ReadToken& token)
{
    ReadConversion conv;
    if (HRESULT hr = ExpandReadSpec(token, ctx.args, conv); FAILED(hr))
        return hr;
    // A width of zero or less reads one character.
    const int width = std::max(conv.width, 1);
    if (conv.suppress) {
        // Skipped characters pass through a fixed buffer in pieces, so the width needs no
        // allocation: 600 is read as 256, 256 and 88. The last status is returned, which tells
        // Scanf whether the reply goes on.
        char scratch[256];
        HRESULT status = IO_S_MORE_DATA;
        for (int left = width; left > 0 && status == IO_S_MORE_DATA;) {
            int read = 0;
            const int n = std::min(left, static_cast<int>(sizeof scratch));
            status = ctx.buffer.ReadChars(scratch, n, &read, false);
            if (FAILED(status))
                return status;
            left -= read;
            // A short read ends the skip whatever the status says; without this, a read of zero
            // characters could repeat forever.
            if (read < n)
                break;
        }
        return status;
    }
    // The caller's buffer must hold width characters; no NUL is appended here.
    char* destination = ctx.args.Pointer<char>();
    if (!destination)
        return E_INVALIDARG;
    int read = 0;
    HRESULT status = ctx.buffer.ReadChars(destination, width, &read, false);
    if (SUCCEEDED(status))
        WriteCount(conv, read);
    return status;
}

HRESULT ScanStringToken(CScanContext& ctx, const ReadToken& token)
{
    ReadConversion conv;
    if (HRESULT hr = ExpandReadSpec(token, ctx.args, conv); FAILED(hr))
        return hr;
    FieldRule rule;
    if (HRESULT hr = RuleOf(conv, rule); FAILED(hr))
        return hr;
    // The width counts the terminating NUL, except for a scanset written with digits (as in C).
    int maxLength = -1;
    // %10s gives 9, %10[...] gives 10, and %#[...] with an argument of 10 gives 9. Without a width
    // the value stays -1, which differs from the 0 that %1s gives.
    if (conv.width > 0)
        maxLength = conv.conversion == '[' && !conv.widthFromHash ? conv.width : conv.width - 1;

    FieldResult result;
    // A suppressed field takes no destination from the arguments, and needs no width either.
    if (conv.suppress)
        return ReadField(ctx.buffer, maxLength, rule.end, rule.flags, nullptr, nullptr, result);

    // The field is collected in the shared scratch string first. The caller's old BSTR is freed
    // only once the new one exists, so a failure leaves it intact; on entry it must be null or a
    // valid BSTR, because it is passed to SysFreeString.
    if (conv.stringKind == 'B') {
        BSTR* destination = ctx.args.Pointer<BSTR>();
        if (!destination)
            return E_INVALIDARG;
        ctx.text.clear();
        HRESULT status = ReadField(ctx.buffer, maxLength, rule.end, rule.flags, nullptr, &ctx.text, result);
        if (FAILED(status))
            return status;
        BSTR text = SysAllocStringFromNarrow(ctx.text);
        if (!text)
            return E_OUTOFMEMORY;
        SysFreeString(*destination);
        *destination = text;
        WriteCount(conv, result.stored);
        return status;
    }
    // The field is read straight into the caller's string, whose previous contents are lost even
    // when the read fails.
    if (conv.stringKind == 'C') {
        std::string* destination = ctx.args.Pointer<std::string>();
        if (!destination)
            return E_INVALIDARG;
        destination->clear();
        destination->reserve(maxLength < 1 ? 100 : static_cast<std::size_t>(maxLength) + 1);
        HRESULT status = ReadField(ctx.buffer, maxLength, rule.end, rule.flags, nullptr, destination, result);
        if (SUCCEEDED(status))
            WriteCount(conv, result.stored);
        return status;
    }
    // A plain character buffer is only as safe as its width: one must be given.
    if (conv.width <= 0)
        return E_INVALIDARG;
    // A buffer of 10 characters is enough for %10s, while %10[...] needs 11 because its NUL comes
    // on top of the width.
    char* destination = ctx.args.Pointer<char>();
    if (!destination)
        return E_INVALIDARG;
    HRESULT status = ReadField(ctx.buffer, maxLength, rule.end, rule.flags, destination, nullptr, result);
    if (SUCCEEDED(status))
        WriteCount(conv, result.stored);
    return status;
}

// Reads one name into the scratch string, then lets the formatter turn it into a number. The
// longest name of the enumeration limits the read, not a width in the format.
HRESULT ScanEnumToken(CScanContext& ctx, const ReadToken& token)
{
    if (!ctx.formatter)
        return E_INVALIDARG;
    ReadConversion conv;
    if (HRESULT hr = ExpandReadSpec(token, ctx.args, conv); FAILED(hr))
        return hr;
    const std::string name(conv.enumName);
    FieldRule rule;
    int maxLength = ctx.formatter->GetEnumMaxLength(name);
    if (token.type == ReadTokenType::EnumScanset) {
        if (HRESULT hr = RuleOf(conv, rule); FAILED(hr))
            return hr;
        // Only the field end from RuleOf is kept; its flags are replaced.
        rule.flags = kFieldAppendNul;
    } else {
        rule.end = {" ", true, nullptr};
        rule.flags = kFieldSkipSpace | kFieldAppendNul;
        if (conv.quote == 'q')
            rule.flags |= kFieldQuotes;
        else if (conv.quote == 'Q')
            rule.flags |= kFieldQuotes | kFieldDropQuotes;
        if (conv.quote)
            maxLength += 2; // room for the quotes
    }

    ctx.text.clear();
    FieldResult result;
    // The lower bound of 0 keeps a negative length from being taken for the -1 that
    // ScanStringToken passes when there is no width. A suppressed field is read but never parsed,
    // so its text need not be a known name.
    HRESULT status = ReadField(ctx.buffer, std::max(maxLength, 0), rule.end, rule.flags, nullptr,
                               conv.suppress ? nullptr : &ctx.text, result);
    if (FAILED(status) || conv.suppress)
        return status;
    // The count is stored before parsing, so it is set even if the name turns out to be unknown.
    if (conv.countPointer)
        *conv.countPointer = result.stored;

    // VARIANT_BOOL has 16 bits and ParseEnum fills a LONG, so the value goes through a local;
    // writing it directly would overrun the caller's variable.
    if (IsVariantBoolName(conv.enumName)) {
        VARIANT_BOOL* destination = ctx.args.Pointer<VARIANT_BOOL>();
        if (!destination)
            return E_INVALIDARG;
        LONG value = 0;
        if (HRESULT hr = ctx.formatter->ParseEnum(name, ctx.text, value); FAILED(hr))
            return hr;
        *destination = static_cast<VARIANT_BOOL>(value);
        return status;
    }
    LONG* destination = ctx.args.Pointer<LONG>();
    if (!destination)
        return E_INVALIDARG;
    if (HRESULT hr = ctx.formatter->ParseEnum(name, ctx.text, *destination); FAILED(hr))
        return hr;
    return status;
}
