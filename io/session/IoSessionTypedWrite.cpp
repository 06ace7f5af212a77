// Typed writes: numbers, lists and definite-length binary blocks.
#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

#include "contracts/ValidateSafeArray.h"
#include "contracts/IErrorReporter.h"
#include "io/session/IoSession.h"
#include "io/session/TypedElements.h"

namespace {

// The forms with a command write it first, without END, and go on only after a success.
template <class Session, class Next>
HRESULT AfterCommand(Session& session, const std::string& command, LONG timeout, Next&& next)
{
    // The command goes out with END withheld, so the data that follows belongs to the same
    // message. Nothing is inserted between the two: command "DATA" followed by the number 5 yields
    // "DATA5", so a caller that needs a space must put it at the end of the command.
    const HRESULT hr = session.WriteStringNoPoll(command, false, timeout);
    // If the command fails, the data step is never called and the command's error is the result.
    // Otherwise only the data step's result is returned.
    return FAILED(hr) ? hr : next();
}

// Passed to the inner writes of a Guarded body. Guarded has already been given the caller's
// timeout, so the pieces of one block run under it rather than each bringing its own.
constexpr LONG kKeep = kKeepSessionTimeout;
// Bytes of a byte-swapped block copied and written at a time; the caller's data stays untouched
// and no block-sized copy is made.
constexpr int kSwapChunk = 4096;

// "%d" of an integer, "%f" of a real (six decimals, no exponent), in the "C" locale.
template <class T>
std::string NumberText(T value)
{
    // The longest text comes from the most negative double in fixed notation: a sign, 309 digits,
    // a point and 6 decimals, 317 characters in all. The conversion therefore fits, and its error
    // code is not consulted.
    char text[400];
    std::to_chars_result result;
    if constexpr (std::is_floating_point_v<T>) {
        // A float is widened to double first. 2.5 becomes "2.500000", and a magnitude below half
        // of the sixth decimal, such as 1e-7, becomes "0.000000".
        result = std::to_chars(text, text + sizeof text, static_cast<double>(value), std::chars_format::fixed, 6);
    } else {
        // Going through LONG makes a BYTE print as a number: 65 gives the two characters "65", not
        // the letter A.
        result = std::to_chars(text, text + sizeof text, static_cast<LONG>(value));
    }
    // to_chars writes no terminating zero, so the string has to be bounded by the returned end
    // pointer.
    return std::string(text, result.ptr);
}

} // namespace

// ---- the typed bodies ----

template <class T>
HRESULT CIoSession::WriteNumberNoPollT(T value, bool sendEnd, LONG timeout)
{
    return WriteStringNoPoll(NumberText(value), sendEnd, timeout);
}

// Sends each value as text with the separators in between. The values {1, 2, 3} with "," go out as
// "1", ",", "2", ",", "3", all without END, and the closing flush then ends the message. A count
// of zero or less skips the loop, leaving just the flush when sendEnd is set.
template <class T>
HRESULT CIoSession::WriteListNoPollT(const T* values, LONG count, const std::string& separators, bool sendEnd,
                                     LONG timeout)
{
    // A null pointer matters only when there are elements to read, so null with a count of 0 is
    // accepted. A missing connection is reported ahead of the bad pointer, the same precedence the
    // block and SAFEARRAY writes use.
    if (count > 0 && values == nullptr) {
        return Buffer() == nullptr ? ReportNotConnected() : CheckOutputArray(values, count, "pValues");
    }
    HRESULT hr = S_OK;
    for (LONG i = 0; i < count && SUCCEEDED(hr); ++i) {
        hr = WriteNumberNoPoll(values[i], false, timeout);
        // The separator is written only if another element follows, so a list never ends with one
        // and a single value goes out bare.
        if (SUCCEEDED(hr) && i + 1 < count) {
            hr = WriteStringNoPoll(separators, false, timeout);
        }
    }
    // Without sendEnd the message stays open for the caller to continue. After a failure the flush
    // is skipped too, so a partly written list is not closed here as if it were complete.
    if (FAILED(hr) || !sendEnd) {
        return hr;
    }
    return FlushWriteBuffer(true, timeout);
}

// Writes "#", the number of digits in the byte length, the byte length and then the raw elements.
// Three doubles take 24 bytes, so the header is "#224". Connection, size and pointer are checked
// in that order before anything is written.
template <class T>
HRESULT CIoSession::WriteBinaryBlockNoPollT(const T* data, LONG count, bool sendEnd, LONG timeout)
{
    if (Buffer() == nullptr) {
        return ReportNotConnected();
    }
    // The product is formed in 64 bits because it can exceed a 32-bit LONG: 300,000,000 doubles
    // need 2,400,000,000 bytes. The limit of INT_MAX exists because the write calls below take
    // their length as an int.
    const std::int64_t length = static_cast<std::int64_t>(count) * static_cast<std::int64_t>(sizeof(T));
    if (count < 0 || length > INT_MAX) {
        return Reporter()->ReportInvalidLongValueInCurrentMethod("count", count, "%d", "");
    }
    if (HRESULT hr = CheckOutputArray(data, count, "pData"); FAILED(hr)) {
        return hr;
    }
    return Guarded(timeout, [&](CInstrBuffer& buffer) {
        // The length counts bytes, not elements, and its own text supplies the digit count: 24
        // gives "24", then "2". An empty block gives "0", then "1", so its header is "#10".
        const std::string lengthText = std::to_string(length);
        std::string header = "#";
        header += std::to_string(lengthText.size());
        header += lengthText;
        // An empty block ends the message with its header.
        const int headerLength = static_cast<int>(header.size());
        HRESULT hr = WriteNoPoll(header.data(), headerLength, nullptr, sendEnd && length == 0, kKeep);
        if (FAILED(hr) || length == 0) {
            return hr;
        }
        // Turns a write that reports success but moved too few bytes into an error. The figure it
        // reports counts data bytes only, without the header.
        auto shortWrite = [&](std::int64_t sent) {
            return Reporter()->ReportIoError("Binary block write only successfully sent " + std::to_string(sent) +
                                             " of " + std::to_string(length) + " data bytes to the device.");
        };
        const char* bytes = reinterpret_cast<const char*>(data);
        // Single-byte elements have no byte order to change, and without swapping the memory is
        // already in the wanted order. In both cases the caller's data goes out directly in one
        // call, with END on it if requested.
        if (sizeof(T) == 1 || !buffer.GetByteSwap()) {
            int written = 0;
            hr = WriteNoPoll(bytes, static_cast<int>(length), &written, sendEnd, kKeep);
            return SUCCEEDED(hr) && written < length ? shortWrite(written) : hr;
        }
        // The buffer is handled as an array of T, hence the alignment. Its size must remain a
        // multiple of every element size: 4096 divides evenly by 2, 4 and 8, so no element is
        // split between two chunks and swapped in halves.
        alignas(T) char swapped[kSwapChunk];
        // For 1000 doubles, 8000 bytes, the loop sends a chunk of 4096 and then one of 3904. A
        // failed write ends it through hr.
        for (std::int64_t done = 0; done < length && SUCCEEDED(hr);) {
            const int n = static_cast<int>(std::min<std::int64_t>(length - done, kSwapChunk));
            std::memcpy(swapped, bytes + done, static_cast<std::size_t>(n));
            SwapElementsInPlace(reinterpret_cast<T*>(swapped), static_cast<std::size_t>(n) / sizeof(T));
            int written = 0;
            // END may accompany only the chunk that reaches the total length. In the 8000-byte
            // case that is the second one, where 4096 + 3904 equals 8000; on an earlier chunk it
            // would cut the block short.
            hr = WriteNoPoll(swapped, n, &written, sendEnd && done + n == length, kKeep);
            if (SUCCEEDED(hr) && written < n) {
                // Adds the finished chunks to the partial one: 100 bytes written of the second
                // chunk are reported as 4196.
                return shortWrite(done + written);
            }
            done += n;
        }
        return hr;
    });
}

// Common path for lists and blocks held in a SAFEARRAY: validate, read the element type, lock the
// data, write through the overload for that type, unlock. The separators are used only when block
// is false.
HRESULT CIoSession::WriteFromSafeArray(SAFEARRAY* data, bool block, const std::string& separators, bool sendEnd,
                                       LONG timeout)
{
    if (Buffer() == nullptr) {
        return ReportNotConnected();
    }
    HRESULT hr = ValidateSafeArray(data, VT_NULL, Reporter());
    VARTYPE type = VT_EMPTY;
    if (SUCCEEDED(hr)) {
        hr = SafeArrayGetVartype(data, &type);
    }
    void* elements = nullptr;
    if (SUCCEEDED(hr)) {
        hr = SafeArrayAccessData(data, &elements);
    }
    // Every failure up to here means the data was not locked, so returning directly is right. Once
    // past this point, all paths must reach SafeArrayUnaccessData.
    if (FAILED(hr)) {
        return hr;
    }
    LONG upper = 0;
    hr = SafeArrayGetUBound(data, 1, &upper);
    if (SUCCEEDED(hr)) {
        // Only dimension 1 is consulted and its lower bound is taken as 0: an upper bound of 4
        // means 5 elements, and -1 means an empty array.
        const LONG count = upper + 1;
        // The tag carries the element type into the generic lambda at compile time. The typed
        // pointer then selects the matching overload, so each case below only has to name its
        // type.
        auto write = [&](auto tag) {
            using T = typename decltype(tag)::type;
            const T* values = static_cast<const T*>(elements);
            return block ? WriteBinaryBlockNoPoll(values, count, sendEnd, timeout)
                         : WriteListNoPoll(values, count, separators, sendEnd, timeout);
        };
        switch (type) {
        case VT_UI1:
            hr = write(ElementTag<BYTE>{});
            break;
        case VT_I2:
            hr = write(ElementTag<short>{});
            break;
        case VT_I4:
            hr = write(ElementTag<LONG>{});
            break;
        case VT_R4:
            hr = write(ElementTag<float>{});
            break;
        case VT_R8:
            hr = write(ElementTag<double>{});
            break;
        default:
            // An unsupported type sets hr instead of returning, so that the unlock below still
            // runs.
            hr = Reporter()->ReportInvalidValueInCurrentMethod("pszValues", "<Unknown Array Type>",
                                                               "Unknown type of array passed to WriteList function.");
            break;
        }
    }
    // Runs after success and failure alike, because the array stays locked until this call. A
    // write error takes precedence over an unlock error, which is returned only when the write
    // succeeded.
    const HRESULT released = SafeArrayUnaccessData(data);
    return FAILED(hr) ? hr : (FAILED(released) ? released : hr);
}

// ---- the interface members: one expansion per element type ----

#define DORVEX_X(T)                                                                                                 \
    HRESULT CIoSession::WriteNumberNoPoll(T value, bool sendEnd, LONG timeout)                                      \
    {                                                                                                               \
        return WriteNumberNoPollT(value, sendEnd, timeout);                                                         \
    }                                                                                                               \
    HRESULT CIoSession::WriteNumber(T value, bool sendEnd, LONG timeout)                                            \
    {                                                                                                               \
        return PollAfter(sendEnd, WriteNumberNoPoll(value, sendEnd, timeout));                                      \
    }                                                                                                               \
    HRESULT CIoSession::WriteNumberNoPoll(const std::string& command, T value, bool sendEnd, LONG timeout)          \
    {                                                                                                               \
        return AfterCommand(*this, command, timeout, [&] { return WriteNumberNoPoll(value, sendEnd, timeout); });   \
    }                                                                                                               \
    HRESULT CIoSession::WriteNumber(const std::string& command, T value, bool sendEnd, LONG timeout)                \
    {                                                                                                               \
        return AfterCommand(*this, command, timeout, [&] { return WriteNumber(value, sendEnd, timeout); });         \
    }                                                                                                               \
    HRESULT CIoSession::WriteListNoPoll(const T* values, LONG count, const std::string& separators, bool sendEnd,   \
                                        LONG timeout)                                                               \
    {                                                                                                               \
        return WriteListNoPollT(values, count, separators, sendEnd, timeout);                                       \
    }                                                                                                               \
    HRESULT CIoSession::WriteList(const T* values, LONG count, const std::string& separators, bool sendEnd,         \
                                  LONG timeout)                                                                     \
    {                                                                                                               \
        return PollAfter(sendEnd, WriteListNoPoll(values, count, separators, sendEnd, timeout));                    \
    }                                                                                                               \
    HRESULT CIoSession::WriteListNoPoll(const std::string& command, const T* values, LONG count,                    \
                                        const std::string& separators, bool sendEnd, LONG timeout)                  \
    {                                                                                                               \
        return AfterCommand(*this, command, timeout,                                                                \
                            [&] { return WriteListNoPoll(values, count, separators, sendEnd, timeout); });          \
    }                                                                                                               \
    HRESULT CIoSession::WriteList(const std::string& command, const T* values, LONG count,                          \
                                  const std::string& separators, bool sendEnd, LONG timeout)                        \
    {                                                                                                               \
        return AfterCommand(*this, command, timeout,                                                                \
                            [&] { return WriteList(values, count, separators, sendEnd, timeout); });                \
    }                                                                                                               \
    HRESULT CIoSession::WriteBinaryBlockNoPoll(const T* data, LONG count, bool sendEnd, LONG timeout)               \
    {                                                                                                               \
        return WriteBinaryBlockNoPollT(data, count, sendEnd, timeout);                                              \
    }                                                                                                               \
    HRESULT CIoSession::WriteBinaryBlock(const T* data, LONG count, bool sendEnd, LONG timeout)                     \
    {                                                                                                               \
        return PollAfter(sendEnd, WriteBinaryBlockNoPoll(data, count, sendEnd, timeout));                           \
    }                                                                                                               \
    HRESULT CIoSession::WriteBinaryBlockNoPoll(const std::string& command, const T* data, LONG count, bool sendEnd, \
                                               LONG timeout)                                                        \
    {                                                                                                               \
        return AfterCommand(*this, command, timeout,                                                                \
                            [&] { return WriteBinaryBlockNoPoll(data, count, sendEnd, timeout); });                 \
    }                                                                                                               \
    HRESULT CIoSession::WriteBinaryBlock(const std::string& command, const T* data, LONG count, bool sendEnd,       \
                                         LONG timeout)                                                              \
    {                                                                                                               \
        return PollAfter(sendEnd, WriteBinaryBlockNoPoll(command, data, count, sendEnd, timeout));                  \
    }
// The list must include at least BYTE, short, LONG, float and double, since WriteFromSafeArray
// calls the pointer overloads for those. In the polled forms the write is an argument of PollAfter
// and so has finished before polling is considered.
DORVEX_IO_ELEMENT_TYPES(DORVEX_X)
#undef DORVEX_X

// ---- the SAFEARRAY forms ----

HRESULT CIoSession::WriteListNoPoll(SAFEARRAY* data, const std::string& separators, bool sendEnd, LONG timeout)
{
    return WriteFromSafeArray(data, false, separators, sendEnd, timeout);
}

HRESULT CIoSession::WriteList(SAFEARRAY* data, const std::string& separators, bool sendEnd, LONG timeout)
{
    return PollAfter(sendEnd, WriteListNoPoll(data, separators, sendEnd, timeout));
}

// The array is examined only after the command has been written, so a null array or an unsupported
// type fails with the command already handed to the session.
HRESULT CIoSession::WriteListNoPoll(const std::string& command, SAFEARRAY* data, const std::string& separators,
                                    bool sendEnd, LONG timeout)
{
    return AfterCommand(*this, command, timeout, [&] { return WriteListNoPoll(data, separators, sendEnd, timeout); });
}

HRESULT CIoSession::WriteList(const std::string& command, SAFEARRAY* data, const std::string& separators, bool sendEnd,
                              LONG timeout)
{
    // The command is written without polling and the inner WriteList does the PollAfter step, so
    // it happens once for the whole message. If the command fails, PollAfter is not reached.
    return AfterCommand(*this, command, timeout, [&] { return WriteList(data, separators, sendEnd, timeout); });
}

HRESULT CIoSession::WriteBinaryBlockNoPoll(SAFEARRAY* data, bool sendEnd, LONG timeout)
{
    // A block has no separators, so the empty string merely fills the parameter.
    return WriteFromSafeArray(data, true, std::string(), sendEnd, timeout);
}

HRESULT CIoSession::WriteBinaryBlock(SAFEARRAY* data, bool sendEnd, LONG timeout)
{
    return PollAfter(sendEnd, WriteBinaryBlockNoPoll(data, sendEnd, timeout));
}

HRESULT CIoSession::WriteBinaryBlockNoPoll(const std::string& command, SAFEARRAY* data, bool sendEnd, LONG timeout)
{
    return AfterCommand(*this, command, timeout, [&] { return WriteBinaryBlockNoPoll(data, sendEnd, timeout); });
}

HRESULT CIoSession::WriteBinaryBlock(const std::string& command, SAFEARRAY* data, bool sendEnd, LONG timeout)
{
    // Here PollAfter wraps the command and the block together, so unlike the list form it also
    // receives the result of a failed command.
    return PollAfter(sendEnd, WriteBinaryBlockNoPoll(command, data, sendEnd, timeout));
}
