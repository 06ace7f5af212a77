// Conversions of single values: integers, reals, characters, strings, enumerations.
#include "io/format/IeeeFormat.h"
#include "io/format/PrintContext.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace {

// Tells AppendInteger how many low bits an unsigned conversion shows: a short of -1 prints as ffff
// in hexadecimal, a LONG as ffffffff.
template <typename T>
constexpr int ValueBits()
{
    return static_cast<int>(sizeof(T) * 8);
}

} // namespace

HRESULT WriteText(IIoBuffer& buffer, const std::string& text)
{
    int written = 0;
    HRESULT hr = buffer.WriteString(text.c_str(), &written, false);
    if (FAILED(hr))
        return hr;
    // WriteString gets a C string and cannot see past a NUL, so text must not contain one.
    // PrintQuotedString cuts there, and PrintCharToken uses WriteBytes instead.
    return static_cast<std::size_t>(written) == text.size() ? hr : E_UNEXPECTED;
}

HRESULT WriteSeparator(IIoBuffer& buffer, char separator)
{
    return buffer.WriteChar(separator, false);
}

template <typename T>
HRESULT PrintNumber(CPrintContext& ctx, const WriteConversion& conv, T value)
{
    // The formatting functions append, so the previous value's text has to go first.
    ctx.scratch.clear();
    // An IEEE representation takes precedence over the printf conversion, for integers and reals
    // alike.
    if (conv.ieee) {
        HRESULT hr = FormatIeee(conv, value, ctx.scratch);
        if (FAILED(hr))
            return hr;
    } else if constexpr (std::is_floating_point_v<T>) {
        // Widening a float is exact, so extra digits show its stored value: 0.1f with ten decimals
        // prints 0.1000000015.
        AppendReal(ctx.scratch, conv.style, static_cast<double>(value));
    } else {
        AppendInteger(ctx.scratch, conv.style, static_cast<int64_t>(value), ValueBits<T>());
    }
    return WriteText(ctx.buffer, ctx.scratch);
}

// The template's body is visible only in this file, so PrintArrays.cpp links against these
// instantiations. A new element type needs its own line here.
template HRESULT PrintNumber<BYTE>(CPrintContext&, const WriteConversion&, BYTE);
template HRESULT PrintNumber<short>(CPrintContext&, const WriteConversion&, short);
template HRESULT PrintNumber<LONG>(CPrintContext&, const WriteConversion&, LONG);
template HRESULT PrintNumber<int64_t>(CPrintContext&, const WriteConversion&, int64_t);
template HRESULT PrintNumber<float>(CPrintContext&, const WriteConversion&, float);
template HRESULT PrintNumber<double>(CPrintContext&, const WriteConversion&, double);

HRESULT PrintQuotedString(CPrintContext& ctx, const WriteConversion& conv, std::string_view text)
{
    // Without a NUL, find returns npos, and min then keeps the whole text.
    text = text.substr(0, std::min(text.find('\0'), text.size()));
    // text must not point into ctx.scratch, which is emptied here before text is read.
    ctx.scratch.clear();
    if (conv.quote) {
        const char mark = conv.quote == 'q' ? '\'' : '"';
        std::string quoted;
        quoted.reserve(text.size() + 2);
        quoted.push_back(mark);
        quoted.append(text);
        quoted.push_back(mark);
        // The marks are part of the text when it is padded and cut: abc in double quotes is five
        // characters, so width 7 adds two blanks outside the quotes.
        AppendText(ctx.scratch, conv.style, quoted);
    } else {
        AppendText(ctx.scratch, conv.style, text);
    }
    return WriteText(ctx.buffer, ctx.scratch);
}

HRESULT PrintBstr(CPrintContext& ctx, const WriteConversion& conv, BSTR text)
{
    // A temporary returned by the conversion lives until the end of this statement, so the view
    // passed on stays valid during the call.
    return PrintQuotedString(ctx, conv, NarrowFromBstr(text));
}

HRESULT PrintEnumValue(CPrintContext& ctx, const WriteConversion& conv, LONG value)
{
    // A local string and not ctx.scratch, because PrintQuotedString clears scratch before it reads
    // its text.
    std::string text;
    HRESULT hr = ctx.formatter->FormatEnum(std::string(conv.enumName), value, text);
    if (FAILED(hr))
        return hr;
    return PrintQuotedString(ctx, conv, text);
}

HRESULT PrintLiteralToken(CPrintContext& ctx, const WriteToken& token)
{
    std::string_view text = token.text == "%%" ? std::string_view("%") : token.text;
    for (char c : text) {
        // The end flag is set on each newline only: "A\nB" passes false, true, false.
        HRESULT hr = ctx.buffer.WriteChar(c, c == '\n');
        if (FAILED(hr))
            return hr;
    }
    return S_OK;
}

HRESULT PrintIntegerToken(CPrintContext& ctx, const WriteToken& token)
{
    WriteConversion conv;
    // This call takes ctx.args as well, so it must come before the value is fetched to keep the
    // arguments in order.
    if (HRESULT hr = ExpandWriteSpec(token, ctx.args, conv); FAILED(hr))
        return hr;
    switch (conv.size) {
    case 'b':
        // Variadic calls promote small integers to int, so the value is read as int and then cut:
        // 300 becomes 44 as a BYTE.
        return PrintNumber<BYTE>(ctx, conv, static_cast<BYTE>(ctx.args.Int()));
    case 'I':
        return PrintNumber<int64_t>(ctx, conv, ctx.args.Int64());
    case 'h':
        return PrintNumber<short>(ctx, conv, static_cast<short>(ctx.args.Int()));
    default:
        return PrintNumber<LONG>(ctx, conv, static_cast<LONG>(ctx.args.Int()));
    }
}

HRESULT PrintFloatToken(CPrintContext& ctx, const WriteToken& token)
{
    WriteConversion conv;
    if (HRESULT hr = ExpandWriteSpec(token, ctx.args, conv); FAILED(hr))
        return hr;
    // A float argument arrives promoted to double, so the size letter plays no part here.
    return PrintNumber<double>(ctx, conv, ctx.args.Double());
}

HRESULT PrintCharToken(CPrintContext& ctx, const WriteToken& token)
{
    WriteConversion conv;
    if (HRESULT hr = ExpandWriteSpec(token, ctx.args, conv); FAILED(hr))
        return hr;
    const char c = static_cast<char>(ctx.args.Int() & 0xFF);
    NumberStyle style = conv.style;
    style.precision = -1; // C gives %c no precision
    ctx.scratch.clear();
    // The explicit length of 1 makes even a NUL count as text and receive its padding.
    AppendText(ctx.scratch, style, std::string_view(&c, 1));
    if (c != '\0')
        return WriteText(ctx.buffer, ctx.scratch);
    // A NUL character is still one byte of output, which WriteString cannot carry.
    int written = 0;
    // The length is passed along, so a NUL in width 3 goes out as three bytes, two of them blanks.
    HRESULT hr = ctx.buffer.WriteBytes(ctx.scratch.data(), static_cast<int>(ctx.scratch.size()), &written, false);
    if (FAILED(hr))
        return hr;
    return static_cast<std::size_t>(written) == ctx.scratch.size() ? hr : E_UNEXPECTED;
}

HRESULT PrintStringToken(CPrintContext& ctx, const WriteToken& token)
{
    WriteConversion conv;
    if (HRESULT hr = ExpandWriteSpec(token, ctx.args, conv); FAILED(hr))
        return hr;
    if (conv.stringKind == 'B') {
        BSTR text = ctx.args.Pointer<OLECHAR>();
        return text ? PrintBstr(ctx, conv, text) : E_INVALIDARG;
    }
    if (conv.stringKind == 'C') {
        const std::string* text = ctx.args.Pointer<const std::string>();
        return text ? PrintQuotedString(ctx, conv, *text) : E_INVALIDARG;
    }
    const char* text = ctx.args.Pointer<const char>();
    // The null test must come first, because building a string_view from a null pointer is
    // undefined.
    return text ? PrintQuotedString(ctx, conv, text) : E_INVALIDARG;
}

HRESULT PrintEnumToken(CPrintContext& ctx, const WriteToken& token)
{
    if (!ctx.formatter)
        return E_INVALIDARG;
    WriteConversion conv;
    if (HRESULT hr = ExpandWriteSpec(token, ctx.args, conv); FAILED(hr))
        return hr;
    const int raw = ctx.args.Int();
    // A variant boolean keeps only its low 16 bits, with sign, so 65535 and -1 both reach the
    // formatter as -1.
    const LONG value = IsVariantBoolName(conv.enumName) ? static_cast<LONG>(static_cast<int16_t>(raw)) : raw;
    return PrintEnumValue(ctx, conv, value);
}
