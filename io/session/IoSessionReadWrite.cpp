// Reads, writes and formatted transfers through the session buffer.
#include <array>
#include <cstdarg>
#include <cstring>
#include <memory>
#include <new>

#include "contracts/IErrorReporter.h"
#include "io/format/FormattedIo.h"
#include "io/session/IoSession.h"
#include "io/session/StagedWriter.h"

namespace {
// The longest text reply a string read keeps (16 MiB): past it the reply is dropped as it arrives,
// so a peer that never ends its reply cannot make the read hold its stream.
constexpr std::size_t kTextReplyLimit = std::size_t{16} << 20;
} // namespace

// ---- writes ----

HRESULT CIoSession::WriteNoPoll(SAFEARRAY* data, int count, int* written, bool sendEnd, LONG timeout)
{
    return Guarded(timeout, [&](CInstrBuffer& b) { return b.WriteSafeArray(data, count, written, sendEnd); });
}

HRESULT CIoSession::WriteNoPoll(const char* data, int count, int* written, bool sendEnd, LONG timeout)
{
    return Guarded(timeout, [&](CInstrBuffer& b) { return b.WriteBytes(data, count, written, sendEnd); });
}

HRESULT CIoSession::WriteNoPoll(BYTE value, bool sendEnd, LONG timeout)
{
    const char byte = static_cast<char>(value);
    return WriteNoPoll(&byte, 1, nullptr, sendEnd, timeout);
}

HRESULT CIoSession::WriteStringNoPoll(const char* text, bool sendEnd, LONG timeout)
{
    return Guarded(timeout, [&](CInstrBuffer& b) { return b.WriteString(text, nullptr, sendEnd); });
}

HRESULT CIoSession::WriteStringNoPoll(BSTR text, bool sendEnd, LONG timeout)
{
    return Guarded(timeout, [&](CInstrBuffer& b) { return b.WriteBstr(text, nullptr, sendEnd); });
}

// Sent in full, embedded NUL characters included: the string's length is the text's.
HRESULT CIoSession::WriteStringNoPoll(const std::string& text, bool sendEnd, LONG timeout)
{
    return Guarded(timeout, [&](CInstrBuffer& b) {
        return b.WriteBytes(text.data(), static_cast<int>(text.size()), nullptr, sendEnd);
    });
}

HRESULT CIoSession::Write(SAFEARRAY* data, int count, int* written, bool sendEnd, LONG timeout)
{
    return PollAfter(sendEnd, WriteNoPoll(data, count, written, sendEnd, timeout));
}

HRESULT CIoSession::Write(const char* data, int count, int* written, bool sendEnd, LONG timeout)
{
    return PollAfter(sendEnd, WriteNoPoll(data, count, written, sendEnd, timeout));
}

HRESULT CIoSession::Write(BYTE value, bool sendEnd, LONG timeout)
{
    return PollAfter(sendEnd, WriteNoPoll(value, sendEnd, timeout));
}

HRESULT CIoSession::WriteString(const char* text, bool sendEnd, LONG timeout)
{
    return PollAfter(sendEnd, WriteStringNoPoll(text, sendEnd, timeout));
}

HRESULT CIoSession::WriteString(BSTR text, bool sendEnd, LONG timeout)
{
    return PollAfter(sendEnd, WriteStringNoPoll(text, sendEnd, timeout));
}

HRESULT CIoSession::WriteString(const std::string& text, bool sendEnd, LONG timeout)
{
    return PollAfter(sendEnd, WriteStringNoPoll(text, sendEnd, timeout));
}

// ---- reads ----

HRESULT CIoSession::ReadNoPoll(SAFEARRAY** data, int count, bool flushAfter, LONG timeout)
{
    return Guarded(timeout, [&](CInstrBuffer& b) { return b.ReadSafeArray(data, count, flushAfter); });
}

HRESULT CIoSession::ReadNoPoll(char* data, int count, int* actual, bool flushAfter, LONG timeout)
{
    return Guarded(timeout, [&](CInstrBuffer& b) { return b.Read(data, count, actual, flushAfter); });
}

HRESULT CIoSession::ReadNoPoll(BYTE* value, LONG timeout)
{
    int taken = 0;
    const HRESULT hr = ReadNoPoll(reinterpret_cast<char*>(value), 1, &taken, false, timeout);
    if (SUCCEEDED(hr) && taken == 0) {
        *value = 0; // the reply ended without another byte: a success always delivers one
    }
    return hr;
}

HRESULT CIoSession::ReadStringNoPoll(std::string& result, LONG timeout)
{
    return Guarded(timeout, [&](CInstrBuffer&) { return ReadReplyText(result, true); });
}

HRESULT CIoSession::ReadReplyText(std::string& result, bool endAtNul)
{
    result.clear();
    int capacity = 0;
    Buffer()->GetReadBufferSize(&capacity);
    // A reading's reply fits the stack; a larger read buffer takes its chunk from the heap.
    std::array<char, 4096> onStack;
    std::unique_ptr<char[]> onHeap;
    if (static_cast<std::size_t>(capacity) > onStack.size()) {
        onHeap.reset(new (std::nothrow) char[static_cast<std::size_t>(capacity)]);
        if (!onHeap) {
            return Reporter()->ReportOutOfMemory("Couldn't allocate temporary buffer.");
        }
    }
    char* const chunk = onHeap ? onHeap.get() : onStack.data();
    // A caller's text ends at the first NUL; the rest of the reply is still read, and dropped, so that text after
    // the NUL is never joined to the text before it. A reply a reader judges keeps it, so that the check sees it.
    bool nulSeen = false;
    bool tooLong = false;
    HRESULT hr = S_OK;
    do {
        int taken = 0;
        hr = ReadNoPoll(chunk, capacity, &taken, false, kKeepSessionTimeout);
        if (SUCCEEDED(hr) && !nulSeen && !tooLong) {
            const void* nul = endAtNul ? std::memchr(chunk, '\0', static_cast<std::size_t>(taken)) : nullptr;
            nulSeen = nul != nullptr;
            const std::size_t n = nulSeen ? static_cast<const char*>(nul) - chunk : taken;
            tooLong = n > kTextReplyLimit - result.size();
            if (tooLong) {
                std::string().swap(result);
            } else {
                result.append(chunk, n);
            }
        }
    } while (hr == IO_S_MORE_DATA);
    if (SUCCEEDED(hr) && tooLong) {
        return Reporter()->ReportIoError("The reply is longer than " + std::to_string(kTextReplyLimit) +
                                         " bytes (16 MiB), the most a text reply may hold; it was read to its "
                                         "end and dropped.");
    }
    return hr;
}

HRESULT CIoSession::ReadStringNoPoll(BSTR* result, LONG timeout)
{
    if (Buffer() == nullptr) {
        return ReportNotConnected();
    }
    if (result == nullptr) {
        return Reporter()->ReportNullPointerInCurrentMethod("pbstrResult", "");
    }
    *result = nullptr;
    std::string text;
    const HRESULT hr = ReadStringNoPoll(text, timeout);
    if (SUCCEEDED(hr)) {
        *result = SysAllocStringFromNarrow(text);
        if (*result == nullptr) {
            return Reporter()->ReportOutOfMemory("Couldn't allocate temporary buffer.");
        }
    }
    return hr;
}

HRESULT CIoSession::Read(SAFEARRAY** data, int count, bool flushAfter, LONG timeout)
{
    return PollAfterRead(flushAfter, ReadNoPoll(data, count, flushAfter, timeout));
}

HRESULT CIoSession::Read(char* data, int count, int* actual, bool flushAfter, LONG timeout)
{
    return PollAfterRead(flushAfter, ReadNoPoll(data, count, actual, flushAfter, timeout));
}

HRESULT CIoSession::Read(BYTE* value, LONG timeout)
{
    return PollAfterRead(true, ReadNoPoll(value, timeout));
}

HRESULT CIoSession::ReadString(BSTR* result, LONG timeout)
{
    return PollAfterRead(true, ReadStringNoPoll(result, timeout));
}

HRESULT CIoSession::ReadString(std::string& result, LONG timeout)
{
    return PollAfterRead(true, ReadStringNoPoll(result, timeout));
}

// ---- formatted transfers ----
// The variadic forms run the argument-list forms with -2 (or inside their own override).

namespace {

// The printf engine over the session buffer: the command is formatted whole before any of it
// reaches the buffer, so a failing format leaves the buffer as it was.
HRESULT PrintToBuffer(IIoBuffer& buffer, IEnumFormatter* formatter, const char* format, va_list* args)
{
    CStagedWriter staged(buffer);
    const HRESULT hr = CFormattedIo::Printf(&staged, formatter, format != nullptr ? format : "", args);
    return FAILED(hr) ? hr : staged.Commit();
}

} // namespace

HRESULT CIoSession::VPrintfNoPoll(const char* format, va_list* args, LONG timeout)
{
    return Guarded(timeout, [&](CInstrBuffer& b) { return PrintToBuffer(b, EnumFormatter(), format, args); });
}

HRESULT CIoSession::VPrintf(const char* format, va_list* args, LONG timeout)
{
    HRESULT hr = VPrintfNoPoll(format, args, timeout);
    if (SUCCEEDED(hr)) {
        hr = FlushWriteBuffer(true, timeout);
    }
    return PollAfter(true, hr);
}

HRESULT CIoSession::Printf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const HRESULT hr = VPrintf(format, &args, kKeepSessionTimeout);
    va_end(args);
    return hr;
}

HRESULT CIoSession::PrintfNoPoll(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const HRESULT hr = VPrintfNoPoll(format, &args, kKeepSessionTimeout);
    va_end(args);
    return hr;
}

HRESULT CIoSession::VScanfNoPoll(const char* format, va_list* args, LONG timeout)
{
    return Guarded(timeout, [&](CInstrBuffer& b) { return ScanBuffer(b, format, args); });
}

HRESULT CIoSession::VScanf(const char* format, va_list* args, LONG timeout)
{
    HRESULT hr = VScanfNoPoll(format, args, timeout);
    if (SUCCEEDED(hr)) {
        hr = FlushReadBuffer(timeout);
    }
    return PollAfterRead(true, hr);
}

HRESULT CIoSession::Scanf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const HRESULT hr = VScanf(format, &args, kKeepSessionTimeout);
    va_end(args);
    return hr;
}

HRESULT CIoSession::ScanfNoPoll(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const HRESULT hr = VScanfNoPoll(format, &args, kKeepSessionTimeout);
    va_end(args);
    return hr;
}

HRESULT CIoSession::ScanfWithTimeout(const char* format, LONG timeout, ...)
{
    va_list args;
    va_start(args, timeout);
    // The parse, the read flush and the poll all run inside the one override.
    const HRESULT hr = Guarded(timeout, [&](CInstrBuffer&) { return VScanf(format, &args, kKeepSessionTimeout); });
    va_end(args);
    return hr;
}

HRESULT CIoSession::ScanfWithTimeoutNoPoll(const char* format, LONG timeout, ...)
{
    va_list args;
    va_start(args, timeout);
    const HRESULT hr = VScanfNoPoll(format, &args, timeout);
    va_end(args);
    return hr;
}

// One command and its reply; both engines walk the one argument list, the write format first.
HRESULT CIoSession::VQueryfNoPoll(const char* writeFormat, const char* readFormat, va_list* args, LONG timeout)
{
    return Guarded(timeout, [&](CInstrBuffer& b) {
        HRESULT hr = b.StartQuery();
        if (SUCCEEDED(hr)) {
            hr = PrintToBuffer(b, EnumFormatter(), writeFormat, args);
        }
        if (SUCCEEDED(hr)) {
            hr = FlushWriteBuffer(true, kKeepSessionTimeout);
        }
        if (SUCCEEDED(hr)) {
            hr = NothingBehind(ScanBuffer(b, readFormat, args));
        }
        return hr;
    });
}

HRESULT CIoSession::VQueryf(const char* writeFormat, const char* readFormat, va_list* args, LONG timeout)
{
    return PollAfterRead(true, VQueryfNoPoll(writeFormat, readFormat, args, timeout));
}
