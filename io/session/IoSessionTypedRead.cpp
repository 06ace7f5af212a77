// Typed reads: numbers, lists and definite-length binary blocks.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>

#include "contracts/IErrorReporter.h"
#include "io/session/IoSession.h"
#include "io/session/ListReader.h"
#include "io/session/TypedElements.h"

namespace {

// Elements of the first chunk of a list read into a new array: 4096 bytes' worth of numbers,
// or 512 strings. The array doubles from there.
template <class T>
constexpr LONG kFirstChunk = std::is_same_v<T, BSTR> ? 512 : static_cast<LONG>(4096 / sizeof(T));
// Largest chunk of a block's rest read and dropped at a time.
constexpr int kDiscardChunk = 1000;
// Piece of a block read and swapped at a time: a whole number of elements of every type, small enough to stay
// in the cache between its arrival and its swap.
constexpr int kBlockPiece = 256 * 1024;

// A number read as a double, stored as T: integers truncated toward zero, float rounded.
template <class T>
T Convert(double value)
{
    if constexpr (std::is_floating_point_v<T>) {
        return static_cast<T>(value);
    } else {
        return std::isnan(value) ? T{} : static_cast<T>(value); // a NaN passes the range check
    }
}

// A one-dimensional, zero-based SAFEARRAY of T that the list read fills and grows, with its
// data held accessed while it is filled. Destroyed unless handed out.
template <class T>
class CGrowingArray {
public:
    CGrowingArray() = default;
    CGrowingArray(const CGrowingArray&) = delete;
    CGrowingArray& operator=(const CGrowingArray&) = delete;
    ~CGrowingArray()
    {
        if (m_array != nullptr) {
            if (m_data != nullptr) {
                SafeArrayUnaccessData(m_array);
            }
            SafeArrayDestroy(m_array);
        }
    }

    // An array that cannot be made fails at its access, as E_INVALIDARG.
    HRESULT Create(LONG capacity)
    {
        m_array = SafeArrayCreateVector(VarTypeOf<T>(), 0, static_cast<ULONG>(capacity));
        m_capacity = capacity;
        return Access();
    }

    HRESULT Append(T value)
    {
        if (m_count == m_capacity) {
            if (HRESULT hr = Resize(m_capacity * 2); FAILED(hr)) {
                return hr;
            }
        }
        m_data[m_count++] = value;
        return S_OK;
    }

    LONG Count() const { return m_count; }

    // Releases the data and trims the array to the elements stored.
    HRESULT Finish()
    {
        HRESULT hr = SafeArrayUnaccessData(m_array);
        m_data = nullptr;
        if (SUCCEEDED(hr) && m_count < m_capacity) {
            SAFEARRAYBOUND bound{static_cast<ULONG>(m_count), 0};
            hr = SafeArrayRedim(m_array, &bound);
        }
        return hr;
    }

    SAFEARRAY* Release() { return std::exchange(m_array, nullptr); }

private:
    HRESULT Access()
    {
        void* data = nullptr;
        const HRESULT hr = SafeArrayAccessData(m_array, &data);
        m_data = static_cast<T*>(data);
        return hr;
    }

    HRESULT Resize(LONG capacity)
    {
        HRESULT hr = SafeArrayUnaccessData(m_array);
        m_data = nullptr;
        if (FAILED(hr)) {
            return hr;
        }
        SAFEARRAYBOUND bound{static_cast<ULONG>(capacity), 0};
        hr = SafeArrayRedim(m_array, &bound);
        const HRESULT accessed = Access();
        if (FAILED(hr)) {
            return hr;
        }
        m_capacity = capacity;
        return accessed;
    }

    SAFEARRAY* m_array = nullptr;
    T* m_data = nullptr;
    LONG m_capacity = 0;
    LONG m_count = 0;
};

// Sinks of ReadNumberList: a caller's array of fixed capacity, or a growing SAFEARRAY. Each
// number is range-checked for T before it is stored.
template <class T, class Session>
class CNumbersToArray {
public:
    CNumbersToArray(Session& session, T* values, LONG capacity)
        : m_session(session), m_values(values), m_capacity(capacity)
    {}
    bool Full() const { return count >= m_capacity; }
    HRESULT Store(double value)
    {
        const HRESULT hr = m_session.template CheckRange<T>(value);
        if (SUCCEEDED(hr)) {
            m_values[count++] = Convert<T>(value);
        }
        return hr;
    }
    LONG count = 0;

private:
    Session& m_session;
    T* m_values;
    LONG m_capacity;
};

template <class T, class Session>
class CNumbersToSafeArray {
public:
    CNumbersToSafeArray(Session& session, CGrowingArray<T>& array) : m_session(session), m_array(array) {}
    bool Full() const { return false; }
    HRESULT Store(double value)
    {
        if constexpr (!std::is_same_v<T, double>) { // every double fits
            if (HRESULT hr = m_session.template CheckRange<T>(value); FAILED(hr)) {
                return hr;
            }
        }
        return m_array.Append(Convert<T>(value));
    }

private:
    Session& m_session;
    CGrowingArray<T>& m_array;
};

// Sinks of ReadStringList. The last string of the reply (or of the caller's capacity) loses a
// read terminator at its end; a string that was nothing else is not stored.
class CStringCutter {
public:
    explicit CStringCutter(std::string terminator) : m_terminator(std::move(terminator)) {}
    // False when nothing is left to store.
    bool Cut(std::string& text, bool last) const
    {
        if (last && !m_terminator.empty() && text.size() >= m_terminator.size() &&
            text.compare(text.size() - m_terminator.size(), m_terminator.size(), m_terminator) == 0) {
            text.resize(text.size() - m_terminator.size());
        }
        return !text.empty();
    }

private:
    std::string m_terminator;
};

class CStringsToArray {
public:
    CStringsToArray(IErrorReporter& reporter, BSTR* values, LONG capacity, std::string terminator)
        : m_reporter(reporter), m_values(values), m_capacity(capacity), m_cutter(std::move(terminator))
    {}
    bool Full() const { return count >= m_capacity; }
    HRESULT Store(std::string& text, bool inputEnded)
    {
        if (!m_cutter.Cut(text, inputEnded || count + 1 == m_capacity)) {
            return S_OK;
        }
        BSTR value = SysAllocStringFromNarrow(text);
        if (value == nullptr) {
            return m_reporter.ReportOutOfMemory("Could not allocate BSTR memory for ReadList.");
        }
        SysFreeString(m_values[count]);
        m_values[count++] = value;
        return S_OK;
    }
    LONG count = 0;

private:
    IErrorReporter& m_reporter;
    BSTR* m_values;
    LONG m_capacity;
    CStringCutter m_cutter;
};

class CStringsToSafeArray {
public:
    CStringsToSafeArray(IErrorReporter& reporter, CGrowingArray<BSTR>& array, std::string terminator)
        : m_reporter(reporter), m_array(array), m_cutter(std::move(terminator))
    {}
    bool Full() const { return false; }
    HRESULT Store(std::string& text, bool inputEnded)
    {
        if (!m_cutter.Cut(text, inputEnded)) {
            return S_OK;
        }
        BSTR value = SysAllocStringFromNarrow(text);
        if (value == nullptr) {
            return m_reporter.ReportOutOfMemory("Could not allocate BSTR memory for ReadList.");
        }
        const HRESULT hr = m_array.Append(value);
        if (FAILED(hr)) {
            SysFreeString(value);
        }
        return hr;
    }

private:
    IErrorReporter& m_reporter;
    CGrowingArray<BSTR>& m_array;
    CStringCutter m_cutter;
};

} // namespace

// ---- output checks ----

HRESULT CIoSession::PrepareNewArray(SAFEARRAY** data, LONG elementType, bool stringsAccepted)
{
    if (data == nullptr) {
        return Reporter()->ReportNullPointerInCurrentMethod("ppsaData", "");
    }
    if (*data != nullptr) {
        const HRESULT hr = SafeArrayDestroy(*data);
        if (FAILED(hr)) {
            return hr;
        }
        *data = nullptr;
    }
    HRESULT ignored = S_OK;
    if (!ForElementCode(
            elementType, stringsAccepted, [](auto) { return S_OK; }, ignored)) {
        return Reporter()->ReportInvalidStringValueInCurrentMethod("eType", std::to_string(elementType), "");
    }
    return S_OK;
}

HRESULT CIoSession::CheckOutputArray(const void* values, LONG count, const char* parameter)
{
    if (values == nullptr && count > 0) {
        return Reporter()->ReportNullPointerInCurrentMethod(parameter, "");
    }
    return S_OK;
}

HRESULT CIoSession::DropFailedReply(CInstrBuffer& buffer, HRESULT status)
{
    // A reply that failed, on the device or in its parse, may not be this read's own: the session proves step before
    // the next command, and drops the rest of the reply with everything else then.
    if (SUCCEEDED(status)) {
        return status;
    }
    buffer.Exchange().Distrust();
    buffer.FlushReadBuffer();
    return status;
}

// ---- numbers ----

template <class T>
HRESULT CIoSession::ReadNumberNoPollT(T* value, bool flushAfter, LONG timeout)
{
    if (Buffer() == nullptr) {
        return ReportNotConnected();
    }
    if (value == nullptr) {
        return Reporter()->ReportNullPointerInCurrentMethod("pValue", "");
    }
    return Guarded(timeout, [&](CInstrBuffer& buffer) {
        double number = 0;
        HRESULT hr = ScanReal(buffer, number);
        if (SUCCEEDED(hr) && flushAfter) {
            hr = buffer.FlushReadBuffer();
        }
        if (SUCCEEDED(hr)) {
            hr = CheckRange<T>(number);
        }
        if (FAILED(hr)) {
            return DropFailedReply(buffer, hr);
        }
        *value = Convert<T>(number);
        return S_OK;
    });
}

// ---- lists ----

// Numbers (or strings, for BSTR) into the caller's array, up to count elements; the rest of
// the reply is discarded after a success and after a reply that did not parse.
template <class T>
HRESULT CIoSession::ReadListNoPollT(T* values, LONG count, LONG* actualCount, const std::string& separators,
                                    LONG timeout)
{
    if (Buffer() == nullptr) {
        return ReportNotConnected();
    }
    if (HRESULT hr = CheckOutputArray(values, count, "pValues"); FAILED(hr)) {
        return hr;
    }
    return Guarded(timeout, [&](CInstrBuffer& buffer) {
        LONG stored = 0;
        if (count > 0) {
            HRESULT hr = S_OK;
            if constexpr (std::is_same_v<T, BSTR>) {
                CStringsToArray sink(*Reporter(), values, count, GetReadTerminator());
                hr = ReadStringList(buffer, separators, sink);
                stored = sink.count;
            } else {
                CNumbersToArray<T, CIoSession> sink(*this, values, count);
                hr = ReadNumberList(buffer, separators, sink);
                stored = sink.count;
            }
            if (FAILED(hr)) {
                return DropFailedReply(buffer, hr);
            }
        }
        if (actualCount != nullptr) {
            *actualCount = stored;
        }
        return FlushReadBuffer(kKeepSessionTimeout);
    });
}

// The whole list in one pass into a new array that doubles as it fills; the rest of the reply is
// discarded once, at the end.
template <class T>
HRESULT CIoSession::ReadListToSafeArray(SAFEARRAY** data, const std::string& separators, LONG timeout)
{
    return Guarded(timeout, [&](CInstrBuffer& buffer) {
        CGrowingArray<T> array;
        HRESULT hr = array.Create(kFirstChunk<T>);
        if (SUCCEEDED(hr)) {
            if constexpr (std::is_same_v<T, BSTR>) {
                CStringsToSafeArray sink(*Reporter(), array, GetReadTerminator());
                hr = ReadStringList(buffer, separators, sink);
            } else {
                CNumbersToSafeArray<T, CIoSession> sink(*this, array);
                hr = ReadNumberList(buffer, separators, sink);
            }
        }
        hr = DropFailedReply(buffer, hr);
        if (SUCCEEDED(hr)) {
            hr = array.Finish();
        }
        if (SUCCEEDED(hr)) {
            hr = FlushReadBuffer(kKeepSessionTimeout);
        }
        if (SUCCEEDED(hr)) {
            *data = array.Release();
        }
        return hr;
    });
}

// ---- binary blocks ----

HRESULT CIoSession::ReadBinaryBlockHeader(bool skipToHeader, LONG* length)
{
    auto missing = [this] { return Reporter()->ReportUnexpectedResponse("Binary block header not found."); };
    BYTE c = 0;
    HRESULT hr = S_OK;
    do {
        hr = ReadNoPoll(&c, kKeepSessionTimeout);
        if (FAILED(hr)) {
            return hr;
        }
    } while (skipToHeader && c != '#' && hr == IO_S_MORE_DATA);
    // Each field of the header must be followed by more of the reply: a read past its end would
    // wait for a reply that is not coming.
    if (c != '#' || hr != IO_S_MORE_DATA) {
        return missing();
    }
    hr = ReadNoPoll(&c, kKeepSessionTimeout);
    if (FAILED(hr)) {
        return hr;
    }
    if (c < '1' || c > '9' || hr != IO_S_MORE_DATA) {
        return missing(); // "#0", the indefinite form, is not accepted either
    }
    const int digits = c - '0';
    char text[9];
    int got = 0;
    // As bytes, not text: a data byte right after the header may equal the read terminator.
    hr = Buffer()->ReadBinary(text, digits, &got, false);
    if (FAILED(hr)) {
        return hr;
    }
    if (got < digits) {
        return missing();
    }

    // As strtol in base 10: blanks, a sign, then digits up to the first other character.
    int i = 0;
    while (i < digits && IsScanSpace(text[i])) {
        ++i;
    }
    const bool negative = i < digits && text[i] == '-';
    if (i < digits && (text[i] == '-' || text[i] == '+')) {
        ++i;
    }
    const int first = i;
    std::int64_t value = 0;
    for (; i < digits && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
    }
    // A negative length announces no block that could be read.
    if (i == first || (negative && value != 0)) {
        return missing();
    }
    if (value > 0 && hr != IO_S_MORE_DATA) {
        return Reporter()->ReportUnexpectedResponse("Binary block ended before its announced length.");
    }
    *length = static_cast<LONG>(value);
    return hr;
}

bool CIoSession::MayBeDataEnd(char lastByte)
{
    IIoSession& session = *this;
    bool enabled = false;
    BYTE termChar = 0;
    return SUCCEEDED(session.GetTerminationCharacterEnabled(&enabled)) && enabled &&
           SUCCEEDED(session.GetTerminationCharacter(&termChar)) && static_cast<BYTE>(lastByte) == termChar;
}

HRESULT CIoSession::ReadBlockBytes(char* data, int n, int* got)
{
    CInstrBuffer& buffer = *Buffer();
    *got = 0;
    HRESULT hr = S_OK;
    while (*got < n) {
        int step = 0;
        hr = buffer.ReadBinary(data + *got, n - *got, &step, false);
        if (FAILED(hr)) {
            return hr;
        }
        *got += step;
        if (step == 0 || hr == IO_S_MORE_DATA || !MayBeDataEnd(data[*got - 1])) {
            break;
        }
    }
    return hr;
}

HRESULT CIoSession::DiscardAfterBlockAtReplyEnd(char lastByte)
{
    // The read area saw the reply end with the block's last byte. When that byte is the
    // termination character, the end was the data's, not the reply's: the terminator follows.
    return MayBeDataEnd(lastByte) ? Buffer()->DiscardMessage() : S_OK;
}

template <class T>
HRESULT CIoSession::ReadBinaryBlockData(T* data, LONG capacity, LONG length, LONG* actualCount, bool discardRest,
                                        HRESULT headerStatus)
{
    auto cutShort = [this] {
        return Reporter()->ReportUnexpectedResponse("Binary block ended before its announced length.");
    };
    CInstrBuffer& buffer = *Buffer();
    const std::int64_t room = std::int64_t{std::max<LONG>(capacity, 0)} * static_cast<std::int64_t>(sizeof(T));
    const int wanted = static_cast<int>(std::min<std::int64_t>(room, length));

    // Straight into the caller's memory: what the read area holds, then the rest from the device, a piece at a
    // time, each swapped while it is still in the cache.
    const bool swap = buffer.GetByteSwap();
    char* bytes = reinterpret_cast<char*>(data);
    int delivered = 0;
    HRESULT read = headerStatus;
    while (delivered < wanted) {
        const int asked = std::min(wanted - delivered, kBlockPiece);
        int got = 0;
        read = ReadBlockBytes(bytes + delivered, asked, &got);
        if (FAILED(read)) {
            return read;
        }
        if (swap) {
            // Whole elements only: a piece holds whole ones unless it ends the block's data.
            const int from = delivered / static_cast<int>(sizeof(T));
            const int to = (delivered + got) / static_cast<int>(sizeof(T));
            SwapElementsInPlace(data + from, static_cast<std::size_t>(to - from));
        }
        delivered += got;
        if (got < asked) {
            return cutShort();
        }
    }
    char last = delivered > 0 ? bytes[delivered - 1] : '\0';
    const LONG elements = delivered / static_cast<int>(sizeof(T));
    // The status stays the read's: with data left unread, the reply has not been read to its end.
    HRESULT status = read;

    if (discardRest) {
        char scratch[kDiscardChunk];
        for (std::int64_t rest = length - delivered; rest > 0;) {
            int got = 0;
            const int asked = static_cast<int>(std::min<std::int64_t>(rest, kDiscardChunk));
            read = ReadBlockBytes(scratch, asked, &got);
            if (FAILED(read)) {
                return read;
            }
            if (got < asked) {
                return cutShort();
            }
            rest -= got;
            last = scratch[got - 1];
        }
        // Then the rest of the reply: its terminator.
        if (read == IO_S_MORE_DATA) {
            status = buffer.FlushReadBuffer();
        } else {
            status = DiscardAfterBlockAtReplyEnd(last);
        }
        if (FAILED(status)) {
            return status;
        }
    }
    if (actualCount != nullptr) {
        *actualCount = elements;
    }
    return status;
}

template <class T>
HRESULT CIoSession::ReadBinaryBlockNoPollT(T* data, LONG count, LONG* actualCount, bool skipToHeader, bool discardRest,
                                           LONG timeout)
{
    if (Buffer() == nullptr) {
        return ReportNotConnected();
    }
    if (HRESULT hr = CheckOutputArray(data, count, "pData"); FAILED(hr)) {
        return hr;
    }
    return Guarded(timeout, [&](CInstrBuffer&) {
        LONG length = 0;
        const HRESULT hr = ReadBinaryBlockHeader(skipToHeader, &length);
        return FAILED(hr) ? hr : ReadBinaryBlockData(data, count, length, actualCount, discardRest, hr);
    });
}

template <class T>
HRESULT CIoSession::ReadBinaryBlockToSafeArray(SAFEARRAY** data, bool skipToHeader, bool discardRest, LONG timeout)
{
    return Guarded(timeout, [&](CInstrBuffer&) {
        LONG length = 0;
        HRESULT hr = ReadBinaryBlockHeader(skipToHeader, &length);
        if (FAILED(hr)) {
            return hr;
        }
        const LONG elements = length / static_cast<LONG>(sizeof(T));
        SAFEARRAY* array = SafeArrayCreateVector(VarTypeOf<T>(), 0, static_cast<ULONG>(elements));
        void* storage = nullptr;
        hr = SafeArrayAccessData(array, &storage);
        if (FAILED(hr)) {
            SafeArrayDestroy(array);
            return hr;
        }
        LONG stored = 0;
        hr = ReadBinaryBlockData(static_cast<T*>(storage), elements, length, &stored, discardRest, hr);
        const HRESULT released = SafeArrayUnaccessData(array);
        if (SUCCEEDED(hr)) {
            hr = released;
        }
        if (SUCCEEDED(hr) && stored < elements) {
            SAFEARRAYBOUND bound{static_cast<ULONG>(stored), 0};
            hr = SafeArrayRedim(array, &bound);
        }
        if (FAILED(hr)) {
            SafeArrayDestroy(array);
            return hr;
        }
        *data = array;
        return hr;
    });
}

// ---- the interface members: one expansion per element type ----
// Block reads of float and double poll after every success; the others when the rest of the
// reply was discarded.

#define DORVEX_X(T)                                                                                                  \
    HRESULT CIoSession::ReadNumberNoPoll(T* value, bool flushAfter, LONG timeout)                                    \
    {                                                                                                                \
        return ReadNumberNoPollT(value, flushAfter, timeout);                                                        \
    }                                                                                                                \
    HRESULT CIoSession::ReadNumber(T* value, bool flushAfter, LONG timeout)                                          \
    {                                                                                                                \
        return PollAfterRead(flushAfter, ReadNumberNoPoll(value, flushAfter, timeout));                              \
    }                                                                                                                \
    HRESULT CIoSession::ReadListNoPoll(T* values, LONG count, LONG* actualCount, const std::string& separators,      \
                                       LONG timeout)                                                                 \
    {                                                                                                                \
        return ReadListNoPollT(values, count, actualCount, separators, timeout);                                     \
    }                                                                                                                \
    HRESULT CIoSession::ReadList(T* values, LONG count, LONG* actualCount, const std::string& separators,            \
                                 LONG timeout)                                                                       \
    {                                                                                                                \
        return PollAfterRead(true, ReadListNoPoll(values, count, actualCount, separators, timeout));                 \
    }                                                                                                                \
    HRESULT CIoSession::ReadBinaryBlockNoPoll(T* data, LONG count, LONG* actualCount, bool skipToHeader,             \
                                              bool discardRest, LONG timeout)                                        \
    {                                                                                                                \
        return ReadBinaryBlockNoPollT(data, count, actualCount, skipToHeader, discardRest, timeout);                 \
    }                                                                                                                \
    HRESULT CIoSession::ReadBinaryBlock(T* data, LONG count, LONG* actualCount, bool skipToHeader, bool discardRest, \
                                        LONG timeout)                                                                \
    {                                                                                                                \
        return PollAfterRead(discardRest || std::is_floating_point_v<T>,                                             \
                             ReadBinaryBlockNoPoll(data, count, actualCount, skipToHeader, discardRest, timeout));   \
    }
DORVEX_IO_ELEMENT_TYPES(DORVEX_X)
#undef DORVEX_X

// ---- the SAFEARRAY and BSTR forms ----

HRESULT CIoSession::ReadListNoPoll(SAFEARRAY** data, LONG elementType, const std::string& separators, LONG timeout)
{
    if (Buffer() == nullptr) {
        return ReportNotConnected();
    }
    HRESULT hr = PrepareNewArray(data, elementType, true);
    if (SUCCEEDED(hr)) {
        ForElementCode(
            elementType, true,
            [&](auto tag) { return ReadListToSafeArray<typename decltype(tag)::type>(data, separators, timeout); }, hr);
    }
    return hr;
}

HRESULT CIoSession::ReadListNoPoll(BSTR* values, LONG count, LONG* actualCount, const std::string& separators,
                                   LONG timeout)
{
    return ReadListNoPollT(values, count, actualCount, separators, timeout);
}

HRESULT CIoSession::ReadList(SAFEARRAY** data, LONG elementType, const std::string& separators, LONG timeout)
{
    return PollAfterRead(true, ReadListNoPoll(data, elementType, separators, timeout));
}

HRESULT CIoSession::ReadList(BSTR* values, LONG count, LONG* actualCount, const std::string& separators, LONG timeout)
{
    return PollAfterRead(true, ReadListNoPoll(values, count, actualCount, separators, timeout));
}

HRESULT CIoSession::ReadBinaryBlockNoPoll(SAFEARRAY** data, LONG elementType, bool skipToHeader, bool discardRest,
                                          LONG timeout)
{
    if (Buffer() == nullptr) {
        return ReportNotConnected();
    }
    HRESULT hr = PrepareNewArray(data, elementType, false);
    if (SUCCEEDED(hr)) {
        ForElementCode(
            elementType, false,
            [&](auto tag) {
                using T = typename decltype(tag)::type;
                if constexpr (std::is_same_v<T, BSTR>) {
                    return E_UNEXPECTED; // not offered for blocks
                } else {
                    return ReadBinaryBlockToSafeArray<T>(data, skipToHeader, discardRest, timeout);
                }
            },
            hr);
    }
    return hr;
}

HRESULT CIoSession::ReadBinaryBlock(SAFEARRAY** data, LONG elementType, bool skipToHeader, bool discardRest,
                                    LONG timeout)
{
    return PollAfterRead(discardRest, ReadBinaryBlockNoPoll(data, elementType, skipToHeader, discardRest, timeout));
}
