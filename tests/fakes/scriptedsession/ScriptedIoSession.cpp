/*
 * Plays an instrument session for driver tests. String and number queries and formatted transfers
 * really run over the scripted channel: inside Guarded they send a command, read a reply, or do
 * both in that order. The other typed reads and writes never touch the channel; they put their
 * arguments into `calls` as one line of text and return `typedResult`. Initialize, Close and
 * SetBufferSize log first and then go on to FakeIoSession, unless `initializeResult` scripts a
 * failure to open. Commands() works from the channel's write records, so a typed write shows up in
 * `calls` but not there.
 */
#include "fakes/scriptedsession/ScriptedIoSession.h"

#include "contracts/IErrorReporter.h"
#include "io/format/FormattedIo.h"

#include <cstdlib>
#include <string>

namespace {

// Steps inside a Guarded call pass this instead of a time-out; the caller's own value goes to
// Guarded alone.
constexpr LONG kKeep = kKeepSessionTimeout;

// There is no general definition, so an element type added to DORVEX_IO_ELEMENT_TYPES needs its
// own specialisation here or the build fails. The names become part of the text in `calls`, and
// changing one changes what tests have to compare with.
template <class T>
const char* TypeName();
template <>
const char* TypeName<BYTE>()
{
    return "byte";
}
template <>
const char* TypeName<short>()
{
    return "short";
}
template <>
const char* TypeName<LONG>()
{
    return "long";
}
template <>
const char* TypeName<float>()
{
    return "float";
}
template <>
const char* TypeName<double>()
{
    return "double";
}

std::string Flag(bool value)
{
    return value ? "1" : "0";
}

} // namespace

// The call is recorded whatever `result` is, so scripted failures appear in `calls` too.
HRESULT ScriptedIoSession::Log(std::string call, HRESULT result)
{
    calls.push_back(std::move(call));
    return result;
}

// Joins the data of successive writes until one carries END. Writes of "VDC " without END and
// ";\n" with END give the single command "VDC ;". Bytes after the last END are left out of the
// result.
std::vector<std::string> ScriptedIoSession::Commands() const
{
    std::vector<std::string> commands;
    std::string current;
    for (const auto& write : io.writes) {
        // A failed write is skipped whole, data and END flag alike, so what was gathered before it
        // runs on into the next successful write.
        if (FAILED(write.result))
            continue;
        current += write.data;
        if (write.end) {
            // Just one newline is taken off: "A\n\n" becomes "A\n", and a lone "\n" becomes an
            // empty command that is still listed.
            if (!current.empty() && current.back() == '\n')
                current.pop_back();
            commands.push_back(current);
            current.clear();
        }
    }
    return commands;
}

HRESULT ScriptedIoSession::Initialize(const std::string& resourceDescriptor, IInstrErrorPoller* poller,
                                      IErrorReporter* reporter, IEnumFormatter* formatter)
{
    // Logged before the scripted result is looked at, so a refused attempt to open is listed as
    // well.
    calls.push_back("Initialize " + resourceDescriptor);
    if (FAILED(initializeResult)) {
        // The reporter may return another status than `initializeResult`, and the caller gets the
        // reporter's. Without a reporter the scripted failure is returned as it is.
        initializeReported =
            reporter != nullptr ? reporter->ReportIoError("Failed to open VISA resource.") : initializeResult;
        return initializeReported;
    }
    return FakeIoSession::Initialize(resourceDescriptor, poller, reporter, formatter);
}

HRESULT ScriptedIoSession::Close()
{
    // Logged whether or not the session is open, so tests can count the calls.
    calls.push_back("Close");
    return FakeIoSession::Close();
}

HRESULT ScriptedIoSession::Clear()
{
    // Nothing goes to the channel here, and chunks queued on `io` stay queued.
    return Log("Clear", S_OK);
}

// The value comes from the `statusByte` field and uses up no chunk. `value` must not be null.
HRESULT ScriptedIoSession::ReadStatusByte(short* value)
{
    *value = statusByte;
    return Log("ReadStatusByte", S_OK);
}

HRESULT ScriptedIoSession::SetBufferSize(int which, int size)
{
    calls.push_back("SetBufferSize " + std::to_string(which) + " " + std::to_string(size));
    return FakeIoSession::SetBufferSize(which, size);
}

// ---- queries over the channel ----

HRESULT ScriptedIoSession::QueryStringNoPoll(const std::string& command, std::string& result, LONG timeout)
{
    // When the write fails its status ends the query: the read is not tried and `result` is left
    // alone.
    return Guarded(timeout, [&](CInstrBuffer&) {
        const HRESULT hr = WriteStringNoPoll(command, true, kKeep);
        return SUCCEEDED(hr) ? ReadStringNoPoll(result, kKeep) : hr;
    });
}

// Same exchange as the std::string form, with the reply handed out as a BSTR that the caller has
// to free.
HRESULT ScriptedIoSession::QueryStringNoPoll(const std::string& command, BSTR* result, LONG timeout)
{
    return Guarded(timeout, [&](CInstrBuffer&) {
        const HRESULT hr = WriteStringNoPoll(command, true, kKeep);
        return SUCCEEDED(hr) ? ReadStringNoPoll(result, kKeep) : hr;
    });
}

// Of these operations only QueryNumberNoPoll uses the channel. It converts with strtod, which
// stops at the first character that does not fit: "15,7" gives 15, and a reply with no leading
// number gives 0 with a success status. On failure `*value` is not written. ReadNumber stores
// `numberToRead` even when `typedResult` is a failure, and that number must fit T. ReadList and
// ReadBinaryBlock write neither elements nor `actual`.
#define DORVEX_X(T)                                                                                                    \
    HRESULT ScriptedIoSession::QueryNumberNoPoll(const std::string& command, T* value, bool flushAfter, LONG timeout)  \
    {                                                                                                                  \
        calls.push_back(std::string("QueryNumber<") + TypeName<T>() + "> " + command + " flush=" + Flag(flushAfter) +  \
                        " t=" + std::to_string(timeout));                                                              \
        return Guarded(timeout, [&](CInstrBuffer&) {                                                                   \
            std::string reply;                                                                                         \
            HRESULT hr = WriteStringNoPoll(command, true, kKeep);                                                      \
            if (SUCCEEDED(hr))                                                                                         \
                hr = ReadStringNoPoll(reply, kKeep);                                                                   \
            if (SUCCEEDED(hr))                                                                                         \
                *value = static_cast<T>(std::strtod(reply.c_str(), nullptr));                                          \
            return hr;                                                                                                 \
        });                                                                                                            \
    }                                                                                                                  \
    HRESULT ScriptedIoSession::ReadNumber(T* value, bool flushAfter, LONG timeout)                                     \
    {                                                                                                                  \
        *value = static_cast<T>(numberToRead);                                                                         \
        return Log(std::string("ReadNumber<") + TypeName<T>() + "> flush=" + Flag(flushAfter) +                        \
                       " t=" + std::to_string(timeout),                                                                \
                   typedResult);                                                                                       \
    }                                                                                                                  \
    HRESULT ScriptedIoSession::WriteNumber(T value, bool sendEnd, LONG timeout)                                        \
    {                                                                                                                  \
        return Log(std::string("WriteNumber<") + TypeName<T>() + "> " + std::to_string(value) +                        \
                       " end=" + Flag(sendEnd) + " t=" + std::to_string(timeout),                                      \
                   typedResult);                                                                                       \
    }                                                                                                                  \
    HRESULT ScriptedIoSession::WriteList(const T* values, LONG count, const std::string& separators, bool sendEnd,     \
                                         LONG timeout)                                                                 \
    {                                                                                                                  \
        return Log(std::string("WriteList<") + TypeName<T>() + "> n=" + std::to_string(count) + " sep=" + separators + \
                       " end=" + Flag(sendEnd) + " t=" + std::to_string(timeout),                                      \
                   typedResult);                                                                                       \
    }                                                                                                                  \
    HRESULT ScriptedIoSession::WriteBinaryBlock(const std::string& command, const T* data, LONG count, bool sendEnd,   \
                                                LONG timeout)                                                          \
    {                                                                                                                  \
        return Log(std::string("WriteBinaryBlock<") + TypeName<T>() + "> " + command + " n=" + std::to_string(count) + \
                       " end=" + Flag(sendEnd) + " t=" + std::to_string(timeout),                                      \
                   typedResult);                                                                                       \
    }                                                                                                                  \
    HRESULT ScriptedIoSession::ReadList(T* values, LONG count, LONG* actual, const std::string& separators,            \
                                        LONG timeout)                                                                  \
    {                                                                                                                  \
        return Log(std::string("ReadList<") + TypeName<T>() + "> n=" + std::to_string(count) + " sep=" + separators +  \
                       " t=" + std::to_string(timeout),                                                                \
                   typedResult);                                                                                       \
    }                                                                                                                  \
    HRESULT ScriptedIoSession::ReadBinaryBlock(T* data, LONG count, LONG* actual, bool skipToHeader, bool discardRest, \
                                               LONG timeout)                                                           \
    {                                                                                                                  \
        return Log(std::string("ReadBinaryBlock<") + TypeName<T>() + "> n=" + std::to_string(count) + " skip=" +       \
                       Flag(skipToHeader) + " discard=" + Flag(discardRest) + " t=" + std::to_string(timeout),         \
                   typedResult);                                                                                       \
    }
// Expands the whole set once per element type. Numbers are logged through std::to_string, so
// floating values carry six decimals: WriteNumber of the double 1.5 with END and time-out 2000
// logs "WriteNumber<double> 1.500000 end=1 t=2000".
DORVEX_IO_ELEMENT_TYPES(DORVEX_X)
#undef DORVEX_X

HRESULT ScriptedIoSession::WriteList(SAFEARRAY* data, const std::string& separators, bool sendEnd, LONG timeout)
{
    // The array is not opened, so unlike the typed forms this text has no element count.
    return Log("WriteList<array> sep=" + separators + " end=" + Flag(sendEnd) + " t=" + std::to_string(timeout),
               typedResult);
}

HRESULT ScriptedIoSession::WriteBinaryBlock(const std::string& command, SAFEARRAY* data, bool sendEnd, LONG timeout)
{
    // The command is only logged, not sent, so Commands() does not show it.
    return Log("WriteBinaryBlock<array> " + command + " end=" + Flag(sendEnd) + " t=" + std::to_string(timeout),
               typedResult);
}

namespace {

// A one-element array of the type the element code names, as the session would return it.
SAFEARRAY* NewArrayFor(LONG elementType)
{
    // The element code is the index: 2 gives VT_I4 and 5 gives VT_R8. VT_EMPTY at 3 marks a code
    // without an array type and keeps the later ones in their places.
    static const VARTYPE kTypes[] = {VT_UI1, VT_I2, VT_I4, VT_EMPTY, VT_R4, VT_R8, VT_BSTR};
    // The range checks must stay ahead of the table access, which they keep within its seven
    // entries.
    if (elementType < 0 || elementType > 6 || kTypes[elementType] == VT_EMPTY)
        return nullptr;
    // Lower bound 0 and one element, so the upper bound is 0 too. The array belongs to whoever
    // receives the pointer.
    return SafeArrayCreateVector(kTypes[elementType], 0, 1);
}

} // namespace

HRESULT ScriptedIoSession::ReadList(SAFEARRAY** data, LONG elementType, const std::string& separators, LONG timeout)
{
    // On a scripted failure `*data` keeps the caller's value. On success a code without an array
    // type sets it to null, and the call still returns the success status.
    if (SUCCEEDED(typedResult))
        *data = NewArrayFor(elementType);
    return Log("ReadList<array> code=" + std::to_string(elementType) + " sep=" + separators +
                   " t=" + std::to_string(timeout),
               typedResult);
}

HRESULT ScriptedIoSession::ReadList(BSTR* values, LONG count, LONG* actual, const std::string& separators, LONG timeout)
{
    // No strings are delivered: `values` and `actual` stay as the caller left them.
    return Log("ReadList<bstr> n=" + std::to_string(count) + " sep=" + separators + " t=" + std::to_string(timeout),
               typedResult);
}

HRESULT ScriptedIoSession::ReadBinaryBlock(SAFEARRAY** data, LONG elementType, bool skipToHeader, bool discardRest,
                                           LONG timeout)
{
    // The element code alone decides the array; the two flags only show in the text. Code 4 gives
    // a one-element VT_R4 array and a line beginning "ReadBinaryBlock<array> code=4".
    if (SUCCEEDED(typedResult))
        *data = NewArrayFor(elementType);
    return Log("ReadBinaryBlock<array> code=" + std::to_string(elementType) + " skip=" + Flag(skipToHeader) +
                   " discard=" + Flag(discardRest) + " t=" + std::to_string(timeout),
               typedResult);
}

// ---- formatted transfers with the format engine over the session's buffer ----

HRESULT ScriptedIoSession::VPrintfNoPoll(const char* format, va_list* args, LONG timeout)
{
    // Unlike VQueryfNoPoll, this makes no flush of its own after formatting.
    return Guarded(timeout,
                   [&](CInstrBuffer& buffer) { return CFormattedIo::Printf(&buffer, EnumFormatter(), format, args); });
}

HRESULT ScriptedIoSession::VScanfNoPoll(const char* format, va_list* args, LONG timeout)
{
    // The scan takes its input through the session's buffer, so a test queues the reply on `io`
    // before the call; with no chunk left, a channel read times out.
    return Guarded(timeout,
                   [&](CInstrBuffer& buffer) { return CFormattedIo::Scanf(&buffer, EnumFormatter(), format, args); });
}

HRESULT ScriptedIoSession::VQueryfNoPoll(const char* writeFormat, const char* readFormat, va_list* args, LONG timeout)
{
    return Guarded(timeout, [&](CInstrBuffer& buffer) {
        // Both formats draw on the one argument list through the same pointer, so the write
        // format's values must come first and the read format's targets after them. With "%d" and
        // "%lf" the caller passes the integer, then the address of the double.
        HRESULT hr = CFormattedIo::Printf(&buffer, EnumFormatter(), writeFormat, args);
        if (SUCCEEDED(hr))
            hr = FlushWriteBuffer(true, kKeep);
        // The scan waits for a successful flush, since the formatted command may still sit in the
        // write buffer and no reply can be expected before it has gone out.
        if (SUCCEEDED(hr))
            hr = CFormattedIo::Scanf(&buffer, EnumFormatter(), readFormat, args);
        return hr;
    });
}
