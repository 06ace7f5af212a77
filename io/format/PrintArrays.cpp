// Conversions of text arrays: numbers, strings and enumeration values with a separator
// between elements, from a plain pointer with a count or from a SAFEARRAY ($S).
#include "io/format/ArrayAccess.h"
#include "io/format/PrintContext.h"

namespace {

// Borrowed data of one array conversion. FetchArrayArg sets exactly one of the two pointers, and
// the printing loops choose their source by testing array.
template <typename T>
struct ArrayArg {
    const T* data = nullptr;    // plain pointer, or null with a SAFEARRAY
    SAFEARRAY* array = nullptr; // the SAFEARRAY, or null
    int count = 0;              // elements to print
};

// Takes a text array's data argument. requiredType is the SAFEARRAY element type the
// member accepts; VT_EMPTY when the member takes no SAFEARRAY at all.
template <typename T>
HRESULT FetchArrayArg(CPrintContext& ctx, const WriteConversion& conv, VARTYPE requiredType, ArrayArg<T>& arg)
{
    if (conv.safeArray) {
        SAFEARRAY* array = ctx.args.Pointer<SAFEARRAY>();
        if (!array)
            return E_INVALIDARG;
        if (requiredType == VT_EMPTY)
            return E_UNEXPECTED;
        LONG lower = 0;
        VARTYPE type = VT_EMPTY;
        // Element i must be index i both in the raw data and for SafeArrayGetElement, hence one
        // dimension starting at 0. The type must match exactly because the data is later read as T
        // without conversion: a VT_I4 array is refused where VT_I2 is asked for.
        if (SafeArrayGetDim(array) != 1 || FAILED(SafeArrayGetLBound(array, 1, &lower)) || lower != 0 ||
            FAILED(SafeArrayGetVartype(array, &type)) || type != requiredType)
            return E_INVALIDARG;
        LONG upper = 0;
        if (HRESULT hr = SafeArrayGetUBound(array, 1, &upper); FAILED(hr))
            return hr;
        // With a lower bound of 0 the count is upper + 1; an empty array has upper -1 and gives 0.
        const int available = upper + 1;
        arg.array = array;
        // The format's count can only shorten the output. For five elements, a count of 3 prints
        // three, while 0, a negative count or 9 prints all five.
        arg.count = conv.count > 0 && conv.count < available ? conv.count : available;
        return S_OK;
    }
    if (conv.count < 0)
        return E_UNEXPECTED; // a plain pointer needs the count in the format
    // A count of 0 is accepted and prints nothing, but the pointer must still not be null.
    arg.data = ctx.args.Pointer<const T>();
    if (!arg.data)
        return E_INVALIDARG;
    arg.count = conv.count;
    return S_OK;
}

// Runs print(element) for each element, with the separator between them; the data of
// a SAFEARRAY is accessed for the whole run.
template <typename T, typename Print>
HRESULT ForEachElement(CPrintContext& ctx, const WriteConversion& conv, const ArrayArg<T>& arg, Print print)
{
    CArrayDataAccess access;
    const T* data = arg.data;
    if (arg.array) {
        void* raw = nullptr;
        if (HRESULT hr = access.Access(arg.array, &raw); FAILED(hr))
            return hr;
        data = static_cast<const T*>(raw);
    }
    HRESULT hr = S_OK;
    for (int i = 0; i < arg.count; ++i) {
        // Each element is written before the next one is looked at, so a failure part way leaves
        // the earlier elements already in the buffer.
        hr = print(data[i]);
        if (FAILED(hr))
            break;
        // Separators go between elements only: three elements get two, and none follows the last.
        if (i + 1 < arg.count) {
            hr = WriteSeparator(ctx.buffer, conv.separator);
            if (FAILED(hr))
                break;
        }
    }
    // Every break above ends here, so the array access is released after a failed element as well
    // as after a full run.
    return access.ReleaseAfter(hr);
}

template <typename T>
HRESULT PrintNumberArray(CPrintContext& ctx, const WriteConversion& conv, VARTYPE type)
{
    ArrayArg<T> arg;
    if (HRESULT hr = FetchArrayArg(ctx, conv, type, arg); FAILED(hr))
        return hr;
    // Flags, width and precision apply to each element, not to the list: width 4 with 1 and 2 and
    // a comma gives "   1,   2".
    return ForEachElement(ctx, conv, arg, [&](T value) { return PrintNumber<T>(ctx, conv, value); });
}

} // namespace

HRESULT PrintIntegerArrayToken(CPrintContext& ctx, const WriteToken& token)
{
    WriteConversion conv;
    if (HRESULT hr = ExpandWriteSpec(token, ctx.args, conv); FAILED(hr))
        return hr;
    // The size letter picks the C++ type and the VARTYPE together. They must agree in size,
    // because ForEachElement steps through the raw data in units of the C++ type.
    switch (conv.size) {
    case 'b':
        return PrintNumberArray<BYTE>(ctx, conv, VT_UI1);
    case 'I':
        return PrintNumberArray<int64_t>(ctx, conv, VT_I8);
    case 'h':
        return PrintNumberArray<short>(ctx, conv, VT_I2);
    default:
        return PrintNumberArray<LONG>(ctx, conv, VT_I4);
    }
}

HRESULT PrintFloatArrayToken(CPrintContext& ctx, const WriteToken& token)
{
    WriteConversion conv;
    if (HRESULT hr = ExpandWriteSpec(token, ctx.args, conv); FAILED(hr))
        return hr;
    // 'L' (long double) elements are 64-bit doubles on this platform's interfaces.
    if (conv.size == 'l' || conv.size == 'L')
        return PrintNumberArray<double>(ctx, conv, VT_R8);
    // Array elements are not promoted as single variadic arguments are, so without a size letter
    // they really are 4-byte floats; PrintFloatToken always reads a double.
    return PrintNumberArray<float>(ctx, conv, VT_R4);
}

HRESULT PrintStringArrayToken(CPrintContext& ctx, const WriteToken& token)
{
    WriteConversion conv;
    if (HRESULT hr = ExpandWriteSpec(token, ctx.args, conv); FAILED(hr))
        return hr;
    if (conv.safeArray && conv.stringKind != 'B')
        return E_UNEXPECTED; // only BSTR arrays come as SAFEARRAY

    // 'B' is the one kind accepted both as a plain pointer and as a SAFEARRAY. The others pass
    // VT_EMPTY, having no SAFEARRAY type to match.
    if (conv.stringKind == 'B') {
        ArrayArg<BSTR> arg;
        if (HRESULT hr = FetchArrayArg(ctx, conv, VT_BSTR, arg); FAILED(hr))
            return hr;
        return ForEachElement(ctx, conv, arg, [&](BSTR text) { return PrintBstr(ctx, conv, text); });
    }
    // The argument points to the first of conv.count consecutive std::string objects.
    if (conv.stringKind == 'C') {
        ArrayArg<std::string> arg;
        if (HRESULT hr = FetchArrayArg(ctx, conv, VT_EMPTY, arg); FAILED(hr))
            return hr;
        return ForEachElement(ctx, conv, arg,
                              [&](const std::string& text) { return PrintQuotedString(ctx, conv, text); });
    }
    ArrayArg<const char*> arg;
    if (HRESULT hr = FetchArrayArg(ctx, conv, VT_EMPTY, arg); FAILED(hr))
        return hr;
    // A null element stops the run with E_INVALIDARG instead of printing as empty text.
    return ForEachElement(ctx, conv, arg,
                          [&](const char* text) { return text ? PrintQuotedString(ctx, conv, text) : E_INVALIDARG; });
}

HRESULT PrintEnumArrayToken(CPrintContext& ctx, const WriteToken& token)
{
    // PrintEnumValue calls through the formatter without testing it, so the test has to be made
    // here.
    if (!ctx.formatter)
        return E_INVALIDARG;
    WriteConversion conv;
    if (HRESULT hr = ExpandWriteSpec(token, ctx.args, conv); FAILED(hr))
        return hr;
    if (conv.enumName.empty())
        return E_INVALIDARG;

    // The tag only carries the element type into the lambda; its value is not used.
    auto print = [&](auto tag, VARTYPE type) -> HRESULT {
        using T = decltype(tag);
        ArrayArg<T> arg;
        if (HRESULT hr = FetchArrayArg(ctx, conv, type, arg); FAILED(hr))
            return hr;
        HRESULT hr = S_OK;
        for (int i = 0; i < arg.count; ++i) {
            T value{};
            if (arg.array) {
                const LONG index = i;
                // SafeArrayGetElement locks the array just for the copy, so this loop does not use
                // ForEachElement and holds no lock while the formatter runs.
                hr = SafeArrayGetElement(arg.array, &index, &value);
                if (FAILED(hr))
                    break;
            } else {
                value = arg.data[i];
            }
            // Widening keeps the sign: a 16-bit 0xFFFF reaches the formatter as -1.
            hr = PrintEnumValue(ctx, conv, static_cast<LONG>(value));
            if (FAILED(hr))
                break;
            if (i + 1 < arg.count) {
                hr = WriteSeparator(ctx.buffer, conv.separator);
                if (FAILED(hr))
                    break;
            }
        }
        return hr;
    };
    // Variant booleans take 16 bits each; reading them as LONG would merge two neighbours into one
    // value.
    return IsVariantBoolName(conv.enumName) ? print(int16_t{}, VT_I2) : print(LONG{}, VT_I4);
}
