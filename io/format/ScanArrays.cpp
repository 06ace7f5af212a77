// Lists of the scanf side: numbers, strings and enumeration values separated by the
// separator set, into a caller's array or a new SAFEARRAY ($S).
#include "io/format/FieldReader.h"
#include "io/format/ScanContext.h"
#include "io/format/ScanNumbers.h"
#include "io/format/WriteConversion.h"

#include <cstring>
#include <memory>
#include <span>
#include <type_traits>
#include <vector>

namespace {

struct ArrayDestroyer {
    void operator()(SAFEARRAY* array) const { SafeArrayDestroy(array); }
};
using OwnedArray = std::unique_ptr<SAFEARRAY, ArrayDestroyer>;

// A new one-dimensional, zero-based array holding count elements of size bytes.
HRESULT MakeVector(VARTYPE type, const void* data, std::size_t count, std::size_t size, OwnedArray& array)
{
    array.reset(SafeArrayCreateVector(type, 0, static_cast<ULONG>(count)));
    if (!array)
        return E_OUTOFMEMORY;
    if (count == 0)
        return S_OK;
    void* target = nullptr;
    if (HRESULT hr = SafeArrayAccessData(array.get(), &target); FAILED(hr))
        return hr;
    std::memcpy(target, data, count * size);
    return SafeArrayUnaccessData(array.get());
}

// Replaces the caller's array (destroying the old one) with the new one.
HRESULT HandOver(SAFEARRAY** destination, OwnedArray& array)
{
    if (*destination) {
        if (HRESULT hr = SafeArrayDestroy(*destination); FAILED(hr))
            return hr;
    }
    *destination = array.release();
    return S_OK;
}

// After an element: skips white space and takes one separator; sets more when another
// element follows. White space that is itself in the separator set separates elements on
// its own: the first character after it then begins the next element. `first` is the
// character that ended the element when the element reader kept it (readFirst false).
template <typename Buffer>
HRESULT NextSeparator(Buffer& buffer, const ReadConversion& conv, char first, bool readFirst, HRESULT& status,
                      bool& more)
{
    more = false;
    char c = first;
    bool whiteSeparator = !readFirst && IsScanSpace(c) && IsSeparator(conv, c);
    if (readFirst || (IsScanSpace(c) && status == IO_S_MORE_DATA)) {
        do {
            status = buffer.ReadChar(&c);
            if (FAILED(status))
                return status;
            whiteSeparator = whiteSeparator || (IsScanSpace(c) && IsSeparator(conv, c));
        } while (IsScanSpace(c) && status == IO_S_MORE_DATA);
    }
    if (IsScanSpace(c))
        return S_OK; // the reply ended in white space
    if (IsSeparator(conv, c)) {
        more = status == IO_S_MORE_DATA;
        return S_OK;
    }
    if (whiteSeparator) {
        status = PushBack(buffer);
        more = SUCCEEDED(status);
        return FAILED(status) ? status : S_OK;
    }
    return S_OK; // the list ends here; the character that ended it stays consumed
}

// In-place reading from the buffer's visible bytes: a real number, or white space and one
// separator, parsed straight from the bytes of the current chunk when they hold all of it
// and something follows. False (nothing taken) otherwise: a buffer without a view, chunk
// ends, the reply's last element, widths, IEEE forms, integers and anything unusual go
// character by character.
template <typename T>
bool NumberInPlace(IIoBuffer& buffer, const ReadConversion& conv, T& value)
{
    if constexpr (std::is_floating_point_v<T>) {
        if (conv.width >= 0 || conv.ieee)
            return false;
        const std::span<const char> visible = buffer.VisibleBytes();
        int used = 0;
        if (!visible.empty() && ScanDecimalInPlace(visible.data(), static_cast<int>(visible.size()), value, used)) {
            buffer.ConsumeVisible(used);
            return true;
        }
    }
    return false;
}

bool SeparatorInPlace(IIoBuffer& buffer, const ReadConversion& conv)
{
    const std::span<const char> visible = buffer.VisibleBytes();
    const char* data = visible.data();
    const int size = static_cast<int>(visible.size());
    int i = 0;
    while (i < size && IsScanSpace(data[i]))
        ++i;
    // The separator must not be the last visible byte: the next element then follows it.
    if (i + 1 >= size)
        return false;
    const char c = data[i];
    if (!(c != '\0' && c == conv.separators[0]) && !IsSeparator(conv, c))
        return false;
    buffer.ConsumeVisible(i + 1);
    return true;
}

// Reads numbers into store(value) until the count, the end of the reply or a character
// that is no separator. One pass.
template <typename T, typename Store>
HRESULT ReadNumbers(CScanContext& ctx, const ReadConversion& conv, Store store, int& read)
{
    IIoBuffer& buffer = ctx.buffer;
    read = 0;
    HRESULT status = IO_S_MORE_DATA;
    while (conv.count < 0 || read < conv.count) {
        T value{};
        if (NumberInPlace(buffer, conv, value)) {
            status = IO_S_MORE_DATA;
        } else {
            status = ScanNumber(buffer, conv, conv.width, value, ctx.text);
            if (FAILED(status))
                return status;
        }
        store(value, read);
        ++read;
        if ((conv.count >= 0 && read >= conv.count) || status != IO_S_MORE_DATA)
            break;
        if (SeparatorInPlace(buffer, conv))
            continue;
        bool more = false;
        if (HRESULT hr = NextSeparator(buffer, conv, '\0', true, status, more); FAILED(hr))
            return hr;
        if (!more)
            break;
    }
    return status;
}

template <typename T>
HRESULT ScanNumberArray(CScanContext& ctx, const ReadConversion& conv, VARTYPE type)
{
    int read = 0;
    if (conv.suppress)
        return ReadNumbers<T>(
            ctx, conv, [](T, int) {}, read);

    if (conv.safeArray) {
        SAFEARRAY** destination = ctx.args.Pointer<SAFEARRAY*>();
        if (!destination)
            return E_INVALIDARG;
        std::vector<T> values; // grows with the data, never ahead of it
        HRESULT status = ReadNumbers<T>(
            ctx, conv, [&](T value, int) { values.push_back(value); }, read);
        if (FAILED(status))
            return status;
        if (!values.empty()) {
            OwnedArray array;
            if (HRESULT hr = MakeVector(type, values.data(), values.size(), sizeof(T), array); FAILED(hr))
                return hr;
            if (HRESULT hr = HandOver(destination, array); FAILED(hr))
                return hr;
        }
        if (conv.countPointer)
            *conv.countPointer = read;
        return status;
    }

    if (conv.count < 0)
        return E_UNEXPECTED; // a caller's array needs its element count
    T* destination = ctx.args.Pointer<T>();
    if (!destination)
        return E_INVALIDARG;
    HRESULT status = ReadNumbers<T>(
        ctx, conv, [&](T value, int i) { destination[i] = value; }, read);
    if (SUCCEEDED(status) && conv.countPointer)
        *conv.countPointer = read;
    return status;
}

// Reads the texts of a string or enumeration list; element(text, index) stores each one.
template <typename Element>
HRESULT ReadTextList(CScanContext& ctx, const ReadConversion& conv, unsigned flags, Element element, int& read)
{
    if (conv.quote == 'Q')
        flags |= kFieldQuotes | kFieldDropQuotes;
    else if (conv.quote == 'q')
        flags |= kFieldQuotes;
    if (std::strchr(conv.separators, ' '))
        flags |= kFieldSkipSpace;
    flags |= kFieldNeverPushBack;
    const FieldEnd end{conv.separators, true, nullptr};

    read = 0;
    HRESULT status = IO_S_MORE_DATA;
    while (status == IO_S_MORE_DATA && (conv.count < 0 || read < conv.count)) {
        ctx.text.clear();
        FieldResult result;
        status = ReadField(ctx.buffer, conv.width, end, flags, nullptr, conv.suppress ? nullptr : &ctx.text, result);
        if (FAILED(status))
            return status;
        ++read;
        if (!conv.suppress) {
            std::string& text = ctx.text;
            auto trim = [&text] {
                std::size_t first = 0;
                while (first < text.size() && IsScanSpace(text[first]))
                    ++first;
                std::size_t last = text.size();
                while (last > first && IsScanSpace(text[last - 1]))
                    --last;
                text = text.substr(first, last - first);
            };
            if (flags & kFieldSkipSpace)
                trim();
            if ((flags & kFieldDropQuotes) && text.size() >= 2 && text.front() == text.back() &&
                (text.front() == '"' || text.front() == '\'')) {
                text = text.substr(1, text.size() - 2);
                trim();
            }
            if (HRESULT hr = element(text, read - 1); FAILED(hr))
                return hr;
        }
        if (conv.count >= 0 && read >= conv.count) {
            // Stop right after the last element: its separator stays in the input.
            if (result.endedByChar && status == IO_S_MORE_DATA)
                status = PushBack(ctx.buffer);
            break;
        }
        if (!result.endedByChar || !IsSeparator(conv, result.end) || status != IO_S_MORE_DATA)
            break;
        bool more = false;
        if (HRESULT hr = NextSeparator(ctx.buffer, conv, result.end, false, status, more); FAILED(hr))
            return hr;
        if (!more)
            break;
    }
    return status;
}

// The SAFEARRAY form of string and enumeration lists: always an array, empty when no
// element was read.
template <typename T>
HRESULT StoreList(const ReadConversion& conv, SAFEARRAY** destination, VARTYPE type, std::vector<T>& values, int read)
{
    OwnedArray array;
    if (HRESULT hr = MakeVector(type, values.data(), values.size(), sizeof(T), array); FAILED(hr))
        return hr;
    values.clear(); // a BSTR list now belongs to the array
    if (HRESULT hr = HandOver(destination, array); FAILED(hr))
        return hr;
    if (conv.countPointer)
        *conv.countPointer = read;
    return S_OK;
}

} // namespace

HRESULT ScanIntegerArrayToken(CScanContext& ctx, const ReadToken& token)
{
    ReadConversion conv;
    if (HRESULT hr = ExpandReadSpec(token, ctx.args, conv); FAILED(hr))
        return hr;
    switch (conv.size) {
    case 'b':
        return ScanNumberArray<BYTE>(ctx, conv, VT_UI1);
    case 'h':
        return ScanNumberArray<short>(ctx, conv, VT_I2);
    case 'I':
        return ScanNumberArray<int64_t>(ctx, conv, VT_I8);
    default:
        return ScanNumberArray<LONG>(ctx, conv, VT_I4);
    }
}

HRESULT ScanFloatArrayToken(CScanContext& ctx, const ReadToken& token)
{
    ReadConversion conv;
    if (HRESULT hr = ExpandReadSpec(token, ctx.args, conv); FAILED(hr))
        return hr;
    if (conv.size == 'l' || conv.size == 'L')
        return ScanNumberArray<double>(ctx, conv, VT_R8);
    return ScanNumberArray<float>(ctx, conv, VT_R4);
}

HRESULT ScanStringArrayToken(CScanContext& ctx, const ReadToken& token)
{
    ReadConversion conv;
    if (HRESULT hr = ExpandReadSpec(token, ctx.args, conv); FAILED(hr))
        return hr;
    int read = 0;
    if (conv.suppress)
        return ReadTextList(
            ctx, conv, 0, [](const std::string&, int) { return S_OK; }, read);

    if (conv.safeArray) {
        if (conv.stringKind != 'B')
            return E_UNEXPECTED; // only BSTR lists come as SAFEARRAY
        SAFEARRAY** destination = ctx.args.Pointer<SAFEARRAY*>();
        if (!destination)
            return E_INVALIDARG;
        std::vector<BSTR> texts;
        auto release = [&texts] {
            for (BSTR text : texts)
                SysFreeString(text);
            texts.clear();
        };
        HRESULT status = ReadTextList(
            ctx, conv, 0,
            [&](const std::string& text, int) {
                BSTR element = SysAllocStringFromNarrow(text);
                if (!element)
                    return E_OUTOFMEMORY;
                texts.push_back(element);
                return S_OK;
            },
            read);
        if (SUCCEEDED(status)) {
            if (HRESULT hr = StoreList(conv, destination, VT_BSTR, texts, read); FAILED(hr))
                status = hr;
        }
        release();
        return status;
    }

    if (conv.count < 0)
        return E_UNEXPECTED; // a caller's array needs its element count
    HRESULT status;
    if (conv.stringKind == 'B') {
        BSTR* destination = ctx.args.Pointer<BSTR>();
        if (!destination)
            return E_INVALIDARG;
        status = ReadTextList(
            ctx, conv, 0,
            [&](const std::string& text, int i) {
                BSTR element = SysAllocStringFromNarrow(text);
                if (!element)
                    return E_OUTOFMEMORY;
                destination[i] = element;
                return S_OK;
            },
            read);
    } else if (conv.stringKind == 'C') {
        std::string* destination = ctx.args.Pointer<std::string>();
        if (!destination)
            return E_INVALIDARG;
        status = ReadTextList(
            ctx, conv, 0,
            [&](const std::string& text, int i) {
                destination[i] = text;
                return S_OK;
            },
            read);
    } else {
        if (conv.width < 0)
            return E_UNEXPECTED; // character buffers need their size as the width
        char** destination = ctx.args.Pointer<char*>();
        if (!destination)
            return E_INVALIDARG;
        const std::size_t room = static_cast<std::size_t>(conv.width);
        status = ReadTextList(
            ctx, conv, 0,
            [&](const std::string& text, int i) {
                if (!destination[i])
                    return E_INVALIDARG;
                const std::size_t n = std::min(text.size(), room);
                std::memcpy(destination[i], text.data(), n);
                destination[i][n] = '\0';
                return S_OK;
            },
            read);
    }
    if (SUCCEEDED(status) && conv.countPointer)
        *conv.countPointer = read;
    return status;
}

HRESULT ScanEnumArrayToken(CScanContext& ctx, const ReadToken& token)
{
    if (!ctx.formatter)
        return E_INVALIDARG;
    ReadConversion conv;
    if (HRESULT hr = ExpandReadSpec(token, ctx.args, conv); FAILED(hr))
        return hr;
    const std::string name(conv.enumName);
    const unsigned flags = kFieldSkipSpace | kFieldAppendNul | kFieldDropQuotes;
    int read = 0;
    if (conv.suppress)
        return ReadTextList(
            ctx, conv, flags, [](const std::string&, int) { return S_OK; }, read);

    auto run = [&](auto tag, VARTYPE type) -> HRESULT {
        using T = decltype(tag);
        auto parse = [&](const std::string& text, T& value) {
            LONG parsed = 0;
            HRESULT hr = ctx.formatter->ParseEnum(name, text, parsed);
            if (SUCCEEDED(hr))
                value = static_cast<T>(parsed);
            return hr;
        };
        if (conv.safeArray) {
            SAFEARRAY** destination = ctx.args.Pointer<SAFEARRAY*>();
            if (!destination)
                return E_INVALIDARG;
            std::vector<T> values;
            HRESULT status = ReadTextList(
                ctx, conv, flags,
                [&](const std::string& text, int) {
                    T value{};
                    HRESULT hr = parse(text, value);
                    if (SUCCEEDED(hr))
                        values.push_back(value);
                    return hr;
                },
                read);
            if (FAILED(status))
                return status;
            HRESULT hr = StoreList(conv, destination, type, values, read);
            return FAILED(hr) ? hr : status;
        }
        if (conv.count < 0)
            return E_UNEXPECTED;
        T* destination = ctx.args.Pointer<T>();
        if (!destination)
            return E_INVALIDARG;
        HRESULT status = ReadTextList(
            ctx, conv, flags, [&](const std::string& text, int i) { return parse(text, destination[i]); }, read);
        if (SUCCEEDED(status) && conv.countPointer)
            *conv.countPointer = read;
        return status;
    };
    return IsVariantBoolName(conv.enumName) ? run(VARIANT_BOOL{}, VT_I2) : run(LONG{}, VT_I4);
}
