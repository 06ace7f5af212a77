// IEEE 488.2 definite (#<n><length><data>) and indefinite (#0<data>\n) blocks, and
// raw binary data with a chosen byte order.
#include "io/format/ArrayAccess.h"
#include "io/format/PrintContext.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>

namespace {

// Bytes per element for a size letter. Any letter not listed counts as single bytes, which
// WriteElements never reorders.
int ElementSize(char size)
{
    switch (size) {
    case 'I':
    case 'Z':
        return 8;
    case 'l':
    case 'z':
        return 4;
    case 'h':
        return 2;
    default:
        return 1;
    }
}

// Writes `count` elements of `size` bytes, each in the byte order asked for. Runs that
// need no reordering go out as they are; the others through a small stack buffer.
HRESULT WriteElements(IIoBuffer& buffer, const char* data, int64_t count, int size, bool bigEndian)
{
    // The buffer may report success and still take fewer bytes than offered. That counts as a
    // failure, since the output would otherwise lose data unnoticed.
    auto write = [&buffer](const char* bytes, int n) -> HRESULT {
        int written = 0;
        HRESULT hr = buffer.WriteBytes(bytes, n, &written, false);
        if (FAILED(hr))
            return hr;
        return written == n ? S_OK : E_UNEXPECTED;
    };
    // Single bytes have no order; larger elements are reversed only if the wanted order differs
    // from the machine's own.
    const bool reorder = size > 1 && bigEndian != (std::endian::native == std::endian::big);
    int64_t remaining = count * size;
    if (!reorder) {
        // WriteBytes takes an int length, so long data is split at 1 GiB: 2.5 GiB goes out in
        // three writes.
        constexpr int64_t kLargestWrite = 1 << 30;
        while (remaining > 0) {
            const int n = static_cast<int>(std::min(remaining, kLargestWrite));
            if (HRESULT hr = write(data, n); FAILED(hr))
                return hr;
            data += n;
            remaining -= n;
        }
        return S_OK;
    }
    char chunk[4096];
    // 4096 divides evenly by 2, 4 and 8, so a chunk holds whole elements. 1000 elements of 8 bytes
    // go out as 512 and then 488.
    const int64_t perChunk = static_cast<int64_t>(sizeof chunk) / size;
    while (remaining > 0) {
        const int64_t elements = std::min(remaining / size, perChunk);
        // Reversed copies go to the chunk because the caller's data must stay as it is; bytes 01
        // 02 03 04 of a 4-byte element leave as 04 03 02 01.
        for (int64_t e = 0; e < elements; ++e)
            std::reverse_copy(data + e * size, data + (e + 1) * size, chunk + e * size);
        const int n = static_cast<int>(elements * size);
        if (HRESULT hr = write(chunk, n); FAILED(hr))
            return hr;
        data += n;
        remaining -= n;
    }
    return S_OK;
}

// Access to a SAFEARRAY's data and the number of `size`-byte elements it holds, counted
// from the array's own element size and bounds (never beyond its data).
HRESULT AccessBinaryArray(SAFEARRAY* array, int size, CArrayDataAccess& access, const char*& data, int64_t& available)
{
    void* raw = nullptr;
    if (HRESULT hr = access.Access(array, &raw); FAILED(hr))
        return hr;
    int64_t elements = 1;
    const UINT dims = SafeArrayGetDim(array);
    for (UINT d = 1; d <= dims; ++d) {
        LONG lower = 0;
        LONG upper = 0;
        if (HRESULT hr = SafeArrayGetLBound(array, d, &lower); FAILED(hr))
            return hr;
        if (HRESULT hr = SafeArrayGetUBound(array, d, &upper); FAILED(hr))
            return hr;
        // Dimensions multiply, so 3 by 4 gives 12 and one empty dimension makes the total 0. The
        // subtraction is done in 64 bits because the span of two LONG bounds can exceed a LONG.
        elements *= std::max<int64_t>(0, static_cast<int64_t>(upper) - lower + 1);
    }
    // Without dimensions the loop never runs and the product would stay at its starting 1.
    if (dims == 0)
        elements = 0;
    data = static_cast<const char*>(raw);
    // The array's bytes are counted again in units of size: ten 2-byte elements read as 4-byte
    // ones give 20 / 4 = 5. A remainder smaller than one unit is dropped.
    available = elements * SafeArrayGetElemsize(array) / size;
    return S_OK;
}

// Locks the caller's SAFEARRAY argument; a count below `whole` or past the array's end means all of it.
HRESULT TakeBinaryArray(CPrintContext& ctx, int size, int64_t whole, CArrayDataAccess& access, const char*& data,
                        int64_t& count)
{
    SAFEARRAY* array = ctx.args.Pointer<SAFEARRAY>();
    if (!array)
        return E_INVALIDARG;
    int64_t available = 0;
    // The access object belongs to the caller, so data stays usable after this function returns,
    // until the caller releases it.
    if (HRESULT hr = AccessBinaryArray(array, size, access, data, available); FAILED(hr))
        return hr;
    // Blocks pass whole = 1, so a count of 0 means the entire array; raw output passes 0, so a
    // count of 0 writes nothing and only a negative one means all.
    if (count < whole || count > available)
        count = available;
    return S_OK;
}

} // namespace

HRESULT PrintBinaryBlockToken(CPrintContext& ctx, const WriteToken& token)
{
    const bool definite = token.type == WriteTokenType::DefiniteBlock;
    WriteConversion conv;
    if (HRESULT hr = ExpandWriteSpec(token, ctx.args, conv); FAILED(hr))
        return hr;
    const int size = ElementSize(conv.size);

    CArrayDataAccess access;
    const char* data = nullptr;
    int64_t count = conv.count;
    if (conv.safeArray) {
        if (HRESULT hr = TakeBinaryArray(ctx, size, 1, access, data, count); FAILED(hr))
            return hr;
    } else {
        // A plain pointer carries no length, so the format has to supply the count.
        if (count < 0)
            return E_UNEXPECTED;
        data = ctx.args.Pointer<const char>();
        if (!data)
            return E_INVALIDARG;
    }

    char header[16] = "#0";
    if (definite) {
        char length[24];
        // The header states bytes, not elements: 100 elements of 4 bytes give "400", three digits,
        // and so the header "#3400". No data gives "#10".
        auto res = std::to_chars(length, length + sizeof length, count * size);
        const int digits = static_cast<int>(res.ptr - length);
        if (digits > 9)
            return E_INVALIDARG; // the length must fit one header digit
        header[1] = static_cast<char>('0' + digits);
        // At most nine digits get this far, so prefix, digits and terminator take 12 of the 16
        // characters.
        std::memcpy(header + 2, length, static_cast<std::size_t>(digits));
        header[2 + digits] = '\0';
    }
    HRESULT hr = ctx.buffer.WriteString(header, nullptr, false);
    // Blocks take their byte order from the buffer's setting, while raw output takes it from the
    // conversion.
    if (SUCCEEDED(hr))
        hr = WriteElements(ctx.buffer, data, count, size, ctx.buffer.GetByteSwap());
    // An indefinite block states no length, so the newline marks its end. It is written only after
    // all data went out.
    if (SUCCEEDED(hr) && !definite) {
        int written = 0;
        hr = ctx.buffer.WriteString("\n", &written, false);
        if (SUCCEEDED(hr) && written != 1)
            hr = E_UNEXPECTED;
    }
    return access.ReleaseAfter(hr);
}

HRESULT PrintRawBinaryToken(CPrintContext& ctx, const WriteToken& token)
{
    WriteConversion conv;
    if (HRESULT hr = ExpandWriteSpec(token, ctx.args, conv); FAILED(hr))
        return hr;
    const int size = ElementSize(conv.size);

    CArrayDataAccess access;
    const char* data = nullptr;
    int64_t count = conv.count;
    if (conv.safeArray) {
        if (HRESULT hr = TakeBinaryArray(ctx, size, 0, access, data, count); FAILED(hr))
            return hr;
    } else {
        data = ctx.args.Pointer<const char>();
        if (!data)
            return E_INVALIDARG;
        if (count < 0)
            return E_UNEXPECTED;
    }
    // Every value other than 'l' selects big-endian output.
    const bool bigEndian = conv.byteOrder != 'l';
    return access.ReleaseAfter(WriteElements(ctx.buffer, data, count, size, bigEndian));
}
