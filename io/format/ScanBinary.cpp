// IEEE 488.2 blocks (%b: "#<n><length><data>" or "#0<data to the end>") and raw binary data
// (%y) of the scanf side, into a caller's buffer or a new SAFEARRAY ($S), or dropped (*).
#include "io/format/ScanContext.h"

#include "io/format/ByteSwap.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

struct ElementType {
    int size;
    VARTYPE type;
};

ElementType BlockElement(char size)
{
    switch (size) {
    case 'h':
        return {2, VT_I2};
    case 'l':
        return {4, VT_I4};
    case 'z':
        return {4, VT_R4};
    case 'Z':
        return {8, VT_R8};
    case 'I':
        return {8, VT_I8};
    default:
        return {1, VT_UI1};
    }
}

// What the block or raw data conversion knows before the data.
struct DataPlan {
    ElementType element{1, VT_UI1};
    int64_t capacity = -1; // elements; -1 none
    bool lengthGiven = false;
    int64_t length = 0; // bytes, when given
    bool swap = false;
    bool indefinite = false; // "#0": the data run to the end of the message
};

// One piece of the data. An indefinite block ends where the message does, and the read
// terminator that ends the message is not data. Other data are read as bytes.
HRESULT ReadPiece(IIoBuffer& buffer, const DataPlan& plan, char* into, int want, int* got)
{
    return plan.indefinite ? buffer.ReadChars(into, want, got, false) : buffer.ReadBinary(into, want, got, false);
}

// The reply ended inside a definite block. Where that end was a line feed (the termination
// character), it was a data byte, and the block goes on.
bool GoesOn(const DataPlan& plan, HRESULT status, char last)
{
    return status == IO_S_MORE_DATA || (plan.lengthGiven && status == S_OK && last == '\n');
}

// Reads up to `bytes` bytes, the first `keep` of them into `keepInto` and the rest through a
// small scratch area, which drops them. Stops early when the reply ends. Returns the status
// of the last read.
HRESULT ReadBytes(IIoBuffer& buffer, const DataPlan& plan, int64_t bytes, HRESULT status, char* keepInto, int64_t keep,
                  int64_t& kept, int64_t& total)
{
    char scratch[4096];
    kept = 0;
    total = 0;
    char last = '\0';
    while (total < bytes && GoesOn(plan, status, last)) {
        const bool keeping = kept < keep;
        const int64_t want =
            keeping ? std::min(bytes - total, keep - kept) : std::min<int64_t>(bytes - total, sizeof scratch);
        char* const into = keeping ? keepInto + kept : scratch;
        int got = 0;
        status = ReadPiece(buffer, plan, into, static_cast<int>(want), &got);
        if (FAILED(status))
            return status;
        got = std::clamp(got, 0, static_cast<int>(want));
        total += got;
        if (keeping)
            kept += got;
        if (got == 0)
            break;
        last = into[got - 1];
        if (got < want && !GoesOn(plan, status, last))
            break;
    }
    return status;
}

struct ArrayDestroyer {
    void operator()(SAFEARRAY* array) const { SafeArrayDestroy(array); }
};
using OwnedArray = std::unique_ptr<SAFEARRAY, ArrayDestroyer>;

// Reads up to `bytes` bytes (-1: to the end of the reply) into a new array of the plan's
// element type, keeping at most `keep` bytes (-1: all), the elements swapped when the plan
// says so. The array grows geometrically as the data arrive, never ahead of them to a length
// that the header announces, and never past the bytes it may hold; bytes beyond `keep` are
// read and dropped. The data go straight into the array, a piece at a time, each piece
// swapped while it is still in the cache. The array ends with the whole elements read.
HRESULT ReadIntoNewArray(IIoBuffer& buffer, const DataPlan& plan, int64_t bytes, int64_t keep, HRESULT status,
                         OwnedArray& array, int64_t& count)
{
    const int size = plan.element.size;
    // The first step trusts an announced length only up to a bound; the rest must arrive.
    constexpr int64_t kFirstBytes = 1 << 20;
    constexpr int64_t kFirstUnknownBytes = 1 << 16;
    // Bytes read at a time: small enough to swap them in the cache.
    constexpr int64_t kPieceBytes = 1 << 18;
    const int64_t limit = keep < 0 ? bytes : bytes < 0 ? keep : std::min(bytes, keep);
    const int64_t maxCapacity = limit < 0 ? INT32_MAX : std::max<int64_t>(1, (limit + size - 1) / size);
    const int64_t first = bytes < 0 ? kFirstUnknownBytes : std::min(bytes, kFirstBytes);
    int64_t capacity = std::min(maxCapacity, std::max<int64_t>(1, first / size)); // elements
    array.reset(SafeArrayCreateVector(plan.element.type, 0, static_cast<ULONG>(capacity)));
    if (!array)
        return E_OUTOFMEMORY;
    char scratch[4096];
    int64_t kept = 0;
    int64_t total = 0;
    char last = '\0';
    while ((bytes < 0 || total < bytes) && GoesOn(plan, status, last)) {
        const int64_t left = bytes < 0 ? INT32_MAX : bytes - total;
        int got = 0;
        if (keep < 0 || kept < keep) {
            if (kept == capacity * size) {
                if (capacity >= maxCapacity)
                    return E_OUTOFMEMORY; // an array of more than 2^31 elements
                capacity = std::min(capacity * 2, maxCapacity);
                const SAFEARRAYBOUND bound{static_cast<ULONG>(capacity), 0};
                if (HRESULT hr = SafeArrayRedim(array.get(), &bound); FAILED(hr))
                    return hr;
            }
            int64_t want = std::min({left, capacity * size - kept, kPieceBytes});
            if (keep >= 0)
                want = std::min(want, keep - kept);
            void* data = nullptr;
            if (HRESULT hr = SafeArrayAccessData(array.get(), &data); FAILED(hr))
                return hr;
            char* const bytesOfArray = static_cast<char*>(data);
            status = ReadPiece(buffer, plan, bytesOfArray + kept, static_cast<int>(want), &got);
            if (SUCCEEDED(status)) {
                got = std::clamp(got, 0, static_cast<int>(want));
                if (got > 0)
                    last = bytesOfArray[kept + got - 1];
                if (plan.swap) {
                    // Whole elements only: a piece may end inside one.
                    const int64_t from = kept / size;
                    SwapBytesInPlace(bytesOfArray + from * size, static_cast<std::size_t>((kept + got) / size - from),
                                     static_cast<std::size_t>(size));
                }
            }
            SafeArrayUnaccessData(array.get());
            if (FAILED(status))
                return status;
            kept += got;
            total += got;
            if (got == 0 || (got < want && !GoesOn(plan, status, last)))
                break;
        } else {
            const int want = static_cast<int>(std::min<int64_t>(left, sizeof scratch));
            status = ReadPiece(buffer, plan, scratch, want, &got);
            if (FAILED(status))
                return status;
            got = std::clamp(got, 0, want);
            total += got;
            if (got > 0)
                last = scratch[got - 1];
            if (got == 0 || (got < want && !GoesOn(plan, status, last)))
                break;
        }
    }
    count = kept / size;
    if (count == capacity)
        return status;
    const SAFEARRAYBOUND bound{static_cast<ULONG>(count), 0};
    return FAILED(SafeArrayRedim(array.get(), &bound)) ? E_OUTOFMEMORY : status;
}

HRESULT ReadData(CScanContext& ctx, const ReadConversion& conv, const DataPlan& plan, HRESULT status)
{
    const int size = plan.element.size;
    // The bytes the reply offers: the block length, the capacity, or everything (-1).
    const int64_t offered = plan.lengthGiven ? plan.length : plan.capacity >= 0 ? plan.capacity * size : -1;

    if (conv.suppress) {
        if (offered < 0)
            return ctx.buffer.FlushReadBuffer();
        int64_t none = 0;
        int64_t dropped = 0;
        status = ReadBytes(ctx.buffer, plan, offered, status, nullptr, 0, none, dropped);
        if (SUCCEEDED(status) && conv.countPointer)
            *conv.countPointer = static_cast<int>(dropped / size); // the elements dropped, as a stored read counts
        return status;
    }

    if (conv.safeArray) {
        SAFEARRAY** destination = ctx.args.Pointer<SAFEARRAY*>();
        if (!destination)
            return E_INVALIDARG;
        const int64_t keep = plan.capacity > 0 ? plan.capacity * size : -1;
        OwnedArray array;
        int64_t count = 0;
        status = ReadIntoNewArray(ctx.buffer, plan, offered, keep, status, array, count);
        if (FAILED(status))
            return status;
        if (*destination) {
            if (HRESULT hr = SafeArrayDestroy(*destination); FAILED(hr))
                return hr;
        }
        *destination = array.release();
        if (conv.countPointer)
            *conv.countPointer = static_cast<int>(count);
        return status;
    }

    if (plan.capacity < 0)
        return E_UNEXPECTED; // a caller's buffer needs its capacity
    char* destination = ctx.args.Pointer<char>();
    if (!destination)
        return E_INVALIDARG;
    int64_t kept = 0;
    int64_t read = 0;
    status = ReadBytes(ctx.buffer, plan, offered, status, destination, plan.capacity * size, kept, read);
    if (FAILED(status))
        return status;
    const int64_t count = kept / size;
    if (plan.swap)
        SwapBytesInPlace(destination, static_cast<std::size_t>(count), static_cast<std::size_t>(size));
    if (conv.countPointer)
        *conv.countPointer = static_cast<int>(count);
    return status;
}

} // namespace

HRESULT ScanBinaryBlockToken(CScanContext& ctx, const ReadToken& token)
{
    ReadConversion conv;
    if (HRESULT hr = ExpandReadSpec(token, ctx.args, conv); FAILED(hr))
        return hr;
    DataPlan plan;
    plan.element = BlockElement(conv.size);
    plan.capacity = conv.digits;

    char c = 0;
    HRESULT status = ctx.buffer.ReadChar(&c);
    if (FAILED(status))
        return status;
    if (c != '#' || status != IO_S_MORE_DATA)
        return E_UNEXPECTED;
    status = ctx.buffer.ReadChar(&c);
    if (FAILED(status))
        return status;
    if (c < '0' || c > '9')
        return E_UNEXPECTED;
    const int digits = c - '0';
    if (digits > 0) {
        if (status != IO_S_MORE_DATA)
            return E_UNEXPECTED;
        char text[9];
        int got = 0;
        // As bytes, not text: a data byte right after the header may equal the read terminator.
        status = ctx.buffer.ReadBinary(text, digits, &got, false);
        if (FAILED(status))
            return status;
        if (got < digits)
            return E_UNEXPECTED;
        int64_t length = 0;
        for (int i = 0; i < digits; ++i) {
            if (text[i] < '0' || text[i] > '9')
                return E_UNEXPECTED; // a malformed length is a reply that does not match
            length = length * 10 + (text[i] - '0');
        }
        // Data announced but the reply already over: no data will come.
        if (length > 0 && status != IO_S_MORE_DATA)
            return E_UNEXPECTED;
        plan.lengthGiven = true;
        plan.length = length;
    } else {
        plan.indefinite = true;
    }
    plan.swap = ctx.buffer.GetByteSwap();
    return ReadData(ctx, conv, plan, status);
}

HRESULT ScanRawBinaryToken(CScanContext& ctx, const ReadToken& token)
{
    ReadConversion conv;
    if (HRESULT hr = ExpandReadSpec(token, ctx.args, conv); FAILED(hr))
        return hr;
    DataPlan plan;
    plan.element = BlockElement(conv.size); // h l I, or BYTE (the l of "!ol" is no size)
    plan.capacity = conv.digits;
    plan.swap = conv.byteOrder != 'l';
    return ReadData(ctx, conv, plan, IO_S_MORE_DATA);
}
