// IEEE 488.2 blocks (%b: "#<n><length><data>" or "#0<data to the end>") and raw binary data
// (%y) of the scanf side, into a caller's buffer or a new SAFEARRAY ($S), or dropped (*).
#include "io/format/ScanContext.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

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

void SwapElements(char* data, int64_t count, int size)
{
    if (size < 2)
        return;
    for (int64_t i = 0; i < count; ++i)
        std::reverse(data + i * size, data + (i + 1) * size);
}

// What the block or raw data conversion knows before the data.
struct DataPlan {
    ElementType element{1, VT_UI1};
    int64_t capacity = -1;   // elements; -1 none
    bool lengthGiven = false;
    int64_t length = 0;      // bytes, when given
    bool swap = false;
};

// Reads up to `bytes` bytes, keeping the first `keep` of them in `keepInto` (grown as the
// data arrive when it is a vector) and dropping the rest through a small scratch area.
// Stops early when the reply ends. Returns the status of the last read.
HRESULT ReadBytes(IIoBuffer& buffer, int64_t bytes, HRESULT status, char* keepInto, std::vector<char>* grow,
                  int64_t keep, int64_t& kept, int64_t& total)
{
    char scratch[4096];
    kept = 0;
    total = 0;
    while ((bytes < 0 || total < bytes) && status == IO_S_MORE_DATA) {
        const int64_t left = bytes < 0 ? INT32_MAX : bytes - total;
        int64_t want = std::min<int64_t>(left, 1 << 16);
        char* target = scratch;
        const bool keeping = keep < 0 || kept < keep;
        if (keeping) {
            if (keep >= 0)
                want = std::min(want, keep - kept);
            if (grow) {
                grow->resize(static_cast<std::size_t>(kept + want));
                target = grow->data() + kept;
            } else {
                target = keepInto + kept;
            }
        } else {
            want = std::min<int64_t>(want, sizeof scratch);
        }
        int got = 0;
        status = buffer.ReadBinary(target, static_cast<int>(want), &got, false);
        if (FAILED(status))
            return status;
        got = std::clamp(got, 0, static_cast<int>(want));
        total += got;
        if (keeping)
            kept += got;
        if (grow)
            grow->resize(static_cast<std::size_t>(kept));
        if (got < want)
            break;
    }
    return status;
}

HRESULT ReadData(CScanContext& ctx, const ReadConversion& conv, const DataPlan& plan, HRESULT status)
{
    const int size = plan.element.size;
    // The bytes the reply offers: the block length, the capacity, or everything (-1).
    const int64_t offered = plan.lengthGiven ? plan.length : plan.capacity >= 0 ? plan.capacity * size : -1;

    if (conv.suppress) {
        if (offered < 0)
            return ctx.buffer.FlushReadBuffer();
        int64_t kept = 0;
        int64_t total = 0;
        status = ReadBytes(ctx.buffer, offered, status, nullptr, nullptr, 0, kept, total);
        return status;
    }

    if (conv.safeArray) {
        SAFEARRAY** destination = ctx.args.Pointer<SAFEARRAY*>();
        if (!destination)
            return E_INVALIDARG;
        const int64_t keep = plan.capacity > 0 ? plan.capacity * size : -1;
        std::vector<char> data;
        int64_t kept = 0;
        int64_t total = 0;
        status = ReadBytes(ctx.buffer, offered, status, nullptr, &data, keep, kept, total);
        if (FAILED(status))
            return status;
        const int64_t count = kept / size;
        if (plan.swap)
            SwapElements(data.data(), count, size);
        SAFEARRAY* array = SafeArrayCreateVector(plan.element.type, 0, static_cast<ULONG>(count));
        if (!array)
            return E_OUTOFMEMORY;
        if (count > 0) {
            void* target = nullptr;
            HRESULT hr = SafeArrayAccessData(array, &target);
            if (SUCCEEDED(hr)) {
                std::memcpy(target, data.data(), static_cast<std::size_t>(count * size));
                hr = SafeArrayUnaccessData(array);
            }
            if (FAILED(hr)) {
                SafeArrayDestroy(array);
                return hr;
            }
        }
        if (*destination) {
            if (HRESULT hr = SafeArrayDestroy(*destination); FAILED(hr)) {
                SafeArrayDestroy(array);
                return hr;
            }
        }
        *destination = array;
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
    int64_t total = 0;
    status = ReadBytes(ctx.buffer, offered, status, destination, nullptr, plan.capacity * size, kept, total);
    if (FAILED(status))
        return status;
    const int64_t count = kept / size;
    if (plan.swap)
        SwapElements(destination, count, size);
    if (conv.countPointer)
        *conv.countPointer = static_cast<int>(count);
    return status;
}

} // namespace

HRESULT ScanBinaryBlockToken(CScanContext& ctx, const ReadToken& token)
{
    ReadConversion conv;
    if (HRESULT hr = ParseReadConversion(token, ctx.args, conv); FAILED(hr))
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
        status = ctx.buffer.ReadChars(text, digits, &got, false);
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
    }
    plan.swap = ctx.buffer.GetByteSwap();
    return ReadData(ctx, conv, plan, status);
}

HRESULT ScanRawBinaryToken(CScanContext& ctx, const ReadToken& token)
{
    ReadConversion conv;
    if (HRESULT hr = ParseReadConversion(token, ctx.args, conv); FAILED(hr))
        return hr;
    DataPlan plan;
    plan.element = BlockElement(conv.size); // h l I, or BYTE (the l of "!ol" is no size)
    plan.capacity = conv.digits;
    plan.swap = conv.byteOrder != 'l';
    return ReadData(ctx, conv, plan, IO_S_MORE_DATA);
}
