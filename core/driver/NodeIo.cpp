// Node-level I/O: command operations on the heads of the command lists,
// convenience reads, writes and queries, and forwarders to the I/O session.

#include "io/session/SessionTimeout.h"
#include "core/driver/Node.h"

#include "core/cache/IEnumCommandConverter.h"
#include "core/driver/Driver.h"
#include "contracts/IErrorReporter.h"
#include "contracts/ReplyQuote.h"
#include "io/session/IIoSession.h"

#include <comrt/com.h>

#include <cstdarg>
#include <optional>
#include <string_view>

namespace {


// The session's element code for a VARTYPE: the list reads know strings, the block reads do not.
std::optional<LONG> ElementCodeOf(VARTYPE type, bool allowStrings)
{
    // The codes are the session's own numbering and differ from the VARTYPE values: VT_I2 is 2 but
    // maps to 1, VT_I4 is 3 but maps to 2. Passing a VARTYPE straight through would therefore
    // select another element type. A type without a code gives nullopt, which the callers turn
    // into E_INVALIDARG before they touch the session.
    switch (type) {
    case VT_UI1:
        return 0;
    case VT_I2:
        return 1;
    case VT_I4:
        return 2;
    case VT_R4:
        return 4;
    case VT_R8:
        return 5;
    case VT_BSTR:
        // Callers for lists pass true and callers for blocks pass false, so VT_BSTR is 6 for a
        // list and refused for a block.
        if (allowStrings)
            return 6;
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

// The array a VARIANT carries, through its reference when it holds one. Null when the VARIANT
// holds no array at all: its other members must not be read as one.
SAFEARRAY* ArrayOf(const VARIANT& value)
{
    // The flag is tested, not the whole type: VT_ARRAY | VT_R8 passes, plain VT_R8 does not.
    if ((V_VT(&value) & VT_ARRAY) == 0)
        return nullptr;
    // With VT_BYREF the VARIANT holds a SAFEARRAY**, so one more step is needed, and both the
    // outer and the inner pointer may be null. The result is borrowed in either form: the
    // VARIANT's owner still frees the array.
    if ((V_VT(&value) & VT_BYREF) != 0)
        return value.pparray != nullptr ? *value.pparray : nullptr;
    return V_ARRAY(&value);
}

// Hands a new array to the caller's VARIANT, typed by the array's element type.
HRESULT ArrayToVariant(SAFEARRAY* array, VARIANT* out)
{
    VARTYPE elementType = VT_EMPTY;
    // Ownership of the array comes in with the call. If its element type can't be read, it is
    // destroyed here, since the caller keeps no other use for it; on success it belongs to the
    // VARIANT.
    const HRESULT hr = SafeArrayGetVartype(array, &elementType);
    if (FAILED(hr)) {
        SafeArrayDestroy(array);
        return hr;
    }
    // VariantInit overwrites without releasing, so out must not own a value on entry.
    VariantInit(out);
    // An array of VT_I4 elements gives VT_ARRAY | VT_I4, the type a reader of the VARIANT needs to
    // pick the element size.
    V_VT(out) = static_cast<VARTYPE>(VT_ARRAY | elementType);
    V_ARRAY(out) = array;
    return S_OK;
}

// A formatted write ended with END, in the polling form or without the poll.
HRESULT PrintAndEnd(IIoSession& session, const char* format, va_list* args, bool poll)
{
    // The argument list is passed by pointer and consumed by the session; the caller that started
    // it must also end it. When formatting fails, the flush is skipped and that failure is the
    // result.
    const HRESULT hr =
        poll ? session.VPrintf(format, args, kKeepSessionTimeout) : session.VPrintfNoPoll(format, args, kKeepSessionTimeout);
    return SUCCEEDED(hr) ? session.FlushWriteBuffer(true, kKeepSessionTimeout) : hr;
}

// The formatted queries: the write without a poll, then the read that polls.
template <class Read>
HRESULT FormattedQuery(IIoSession& session, const char* format, va_list* args, Read read)
{
    // The read runs only after a successful write, so a command that failed to go out does not
    // leave the caller waiting for a reply until the time-out.
    const HRESULT hr = PrintAndEnd(session, format, args, false);
    return SUCCEEDED(hr) ? read(session) : hr;
}

// Restores the session's read terminator on every exit.
class CReadTerminatorRestore {
public:
    // The terminator is copied into a string of this object, so a later SetReadTerminator can't
    // change the saved one. Build the guard before changing the terminator.
    explicit CReadTerminatorRestore(IIoSession& session) : m_session(session), m_saved(session.GetReadTerminator()) {}
    ~CReadTerminatorRestore() { m_session.SetReadTerminator(m_saved); }
    // A copy would restore the terminator a second time, at the end of its own lifetime, perhaps
    // over a newer one.
    CReadTerminatorRestore(const CReadTerminatorRestore&) = delete;
    CReadTerminatorRestore& operator=(const CReadTerminatorRestore&) = delete;

private:
    // Held by reference: the session must outlive the guard.
    IIoSession& m_session;
    std::string m_saved;
};

} // namespace

// --- command operations: the head of the command list ---

HRESULT CNode::SendCommandArgs(LONG unused, ...)
{
    // The unused parameter is the named anchor that va_start needs; the values for the command
    // begin after it.
    va_list args;
    va_start(args, unused);
    // The command head serves as the format here, so the number and types of the values passed
    // must match its conversions; the compiler can't check them. The result is kept in hr so that
    // va_end runs before the return.
    const HRESULT hr = PrintAndEnd(*GetIoSession(), GetCommandHead().c_str(), &args, true);
    va_end(args);
    return hr;
}

// Without values there is nothing to format: the head goes out as plain text, not as a format
// string.
HRESULT CNode::SendCommand()
{
    return GetIoSession()->WriteString(GetCommandHead(), true, kKeepSessionTimeout);
}

// The same argument rules as SendCommandArgs, through the session's write without a poll. An
// instrument error caused by the command is thus not looked for in this call.
HRESULT CNode::SendCommandArgsNoPoll(LONG unused, ...)
{
    va_list args;
    va_start(args, unused);
    const HRESULT hr = PrintAndEnd(*GetIoSession(), GetCommandHead().c_str(), &args, false);
    va_end(args);
    return hr;
}

// Counterpart of SendCommand for callers that do without the poll.
HRESULT CNode::SendCommandNoPoll()
{
    return GetIoSession()->WriteStringNoPoll(GetCommandHead(), true, kKeepSessionTimeout);
}

// Each query is one operation of the session: its command, its reply, the look behind the reply and the reader's
// verdict under one time-out, then the status poll.
HRESULT CNode::QueryCommand(LONG timeout, ...)
{
    // One argument list: the command's values first, then the reply's destinations.
    va_list args;
    // Here timeout is the anchor as well as a real parameter, so the list starts right behind it.
    va_start(args, timeout);
    // If the command head takes two values, the first reply destination is the third variable
    // argument. Destinations are pointers, and their types must match the conversions of the
    // response format head.
    const HRESULT hr =
        GetIoSession()->VQueryf(GetCommandHead().c_str(), GetResponseFormatHead().c_str(), &args, timeout);
    va_end(args);
    return hr;
}

// The BSTR* selects the QueryString overload; the std::string form below sends the same command
// and differs in the reply's type.
HRESULT CNode::QueryCommandBstr(BSTR* reply, LONG timeout)
{
    return GetIoSession()->QueryString(GetCommandHead(), reply, timeout);
}

// The length has no effect: it is not passed on and does not limit the reply.
HRESULT CNode::QueryCommandString(std::string& reply, LONG unusedLength, LONG timeout)
{
    return GetIoSession()->QueryString(GetCommandHead(), reply, timeout);
}

// Defines one member per numeric type. The type of the pointer decides which QueryNumber is
// called, so the session converts the reply to the width of the destination, with no cast in
// between.
#define DORVEX_QUERY_COMMAND_NUMBER(Name, T)                                   \
    HRESULT CNode::Name(T* value, LONG timeout)                                \
    {                                                                          \
        return GetIoSession()->QueryNumber(GetCommandHead(), value, true, timeout); \
    }
DORVEX_QUERY_COMMAND_NUMBER(QueryCommandByte, BYTE)
DORVEX_QUERY_COMMAND_NUMBER(QueryCommandShort, SHORT)
DORVEX_QUERY_COMMAND_NUMBER(QueryCommandLong, LONG)
DORVEX_QUERY_COMMAND_NUMBER(QueryCommandFloat, float)
DORVEX_QUERY_COMMAND_NUMBER(QueryCommandDouble, double)
#undef DORVEX_QUERY_COMMAND_NUMBER

HRESULT CNode::QueryCommandBoolean(VARIANT_BOOL* value, LONG timeout)
{
    // Checked before the command goes out. From here on, a failed query leaves VARIANT_FALSE in
    // the caller's variable.
    if (value == nullptr)
        return E_POINTER;
    *value = VARIANT_FALSE;

    // The converter is looked up by the type name and the qualified name of the member being
    // called, so this must run while the driver's call context names that member. The name is
    // copied because the error text needs it after the I/O.
    CDriver* driver = GetDriver();
    const std::string member(driver->GetCallContext()->qualifiedName);
    const IEnumCommandConverter* converter = driver->GetEnumCommandConverter("VARIANT_BOOL", member);
    std::int32_t parsed = 0;
    // Gives the session a verdict on the reply and, through the reference, leaves the number in
    // parsed. Without a converter each reply is refused, which ends in the same report as an
    // unknown text.
    const auto parse = [&](std::string_view text) {
        return converter != nullptr && converter->CommandToValue(GetInstrumentModel(), std::string(text), parsed);
    };
    std::string reply;
    ReplyFailure failure;
    // The session runs parse within the query and records in failure why it gave up, which
    // separates a refused reply from a failed transfer.
    const HRESULT hr = GetIoSession()->QueryJudged(GetCommandHead(), reply, parse, timeout, &failure);
    // Tested before hr: a refused reply gets a text that quotes it, where the plain failure test
    // below would return just the code.
    if (failure.fault == ReplyFault::Refused) {
        // The session is out of step already; the text is the member's own.
        SetErrorInfo(0, nullptr);
        // The report's HRESULT becomes the result, and the caller's value stays VARIANT_FALSE.
        return GetErrorReporter()->ReportUnexpectedResponse("Method " + member + " received unrecognized string '" +
                                                            ShownReply(reply) + "'.");
    }
    // Other failures go back unchanged, without a second report.
    if (FAILED(hr))
        return hr;
    *value = static_cast<VARIANT_BOOL>(parsed);
    // The poll comes after the value is stored. If it reports an instrument error, the caller gets
    // that failure together with the value already read.
    return GetIoSession()->PollInstrumentErrors();
}

// --- convenience operations ---

HRESULT CNode::WriteFormatted(const char* format, ...)
{
    // The format itself is the anchor, so no unused parameter is needed. The text comes from the
    // caller instead of the command head, and the write is followed by END and the poll.
    va_list args;
    va_start(args, format);
    const HRESULT hr = PrintAndEnd(*GetIoSession(), format, &args, true);
    va_end(args);
    return hr;
}

// Like WriteFormatted, without the poll.
HRESULT CNode::WriteFormattedNoPoll(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const HRESULT hr = PrintAndEnd(*GetIoSession(), format, &args, false);
    va_end(args);
    return hr;
}

HRESULT CNode::QueryResponseString(const std::string& command, std::string& reply, LONG maxLength, LONG timeout)
{
    // The command goes out as an argument of "%s", never as a format of its own: a '%' in it is text.
    int length = maxLength;
    // Variable arguments are matched by position: first the text for "%s", then the address of the
    // length, then the string for the reply. The length is a local copy, so a value written back
    // through that address does not reach the caller.
    return GetIoSession()->QueryfWithTimeout("%s", "%#$Cs", timeout, command.c_str(), &length, &reply);
}

// Same numeric query as the QueryCommand family, with the command given by the caller rather than
// taken from the head.
#define DORVEX_QUERY_NUMBER(Name, T)                                        \
    HRESULT CNode::Name(const std::string& command, T* value, LONG timeout) \
    {                                                                       \
        return GetIoSession()->QueryNumber(command, value, true, timeout);  \
    }
DORVEX_QUERY_NUMBER(QueryByte, BYTE)
DORVEX_QUERY_NUMBER(QueryShort, SHORT)
DORVEX_QUERY_NUMBER(QueryLong, LONG)
DORVEX_QUERY_NUMBER(QueryFloat, float)
DORVEX_QUERY_NUMBER(QueryDouble, double)
#undef DORVEX_QUERY_NUMBER

HRESULT CNode::QueryFormattedString(const char* format, std::string& reply, LONG unused, ...)
{
    // The command's values follow the unused anchor. The reply has its own named parameter, so
    // unlike QueryCommand the list holds no destinations.
    va_list args;
    va_start(args, unused);
    // The lambda refers to the caller's reply; that is sound because FormattedQuery runs it before
    // returning. Write and read both keep the session's time-out.
    const HRESULT hr = FormattedQuery(*GetIoSession(), format, &args,
                                      [&](IIoSession& session) { return session.ReadString(reply, kKeepSessionTimeout); });
    va_end(args);
    return hr;
}

// With the format "CH%d?" and the value 3, a call passes the format, the destination, a filler for
// unused and then 3. Leaving out the filler would make 3 the anchor, and the format would read an
// argument that isn't there.
#define DORVEX_QUERY_FORMATTED_NUMBER(Name, T)                                                       \
    HRESULT CNode::Name(const char* format, T* value, LONG unused, ...)                              \
    {                                                                                                \
        va_list args;                                                                                \
        va_start(args, unused);                                                                      \
        const HRESULT hr = FormattedQuery(*GetIoSession(), format, &args, [&](IIoSession& session) { \
            return session.ReadNumber(value, true, kKeepSessionTimeout);                                 \
        });                                                                                          \
        va_end(args);                                                                                \
        return hr;                                                                                   \
    }
DORVEX_QUERY_FORMATTED_NUMBER(QueryFormattedByte, BYTE)
DORVEX_QUERY_FORMATTED_NUMBER(QueryFormattedShort, SHORT)
DORVEX_QUERY_FORMATTED_NUMBER(QueryFormattedLong, LONG)
DORVEX_QUERY_FORMATTED_NUMBER(QueryFormattedFloat, float)
DORVEX_QUERY_FORMATTED_NUMBER(QueryFormattedDouble, double)
#undef DORVEX_QUERY_FORMATTED_NUMBER

HRESULT CNode::ReadStringWithTerminator(std::string& text, LONG unused, LONG timeout, bool useTerminator)
{
    // The early return comes before the guard, so a normal read leaves the terminator setting
    // alone.
    IIoSession* session = GetIoSession();
    if (useTerminator)
        return session->ReadString(text, timeout);
    // Without the terminator the read runs to the end of the message; the session's own
    // terminator comes back whatever the read did.
    const CReadTerminatorRestore restore(*session);
    // Must follow the guard: the other way round, the guard would save the changed terminator and
    // restore that. The read below finishes before the guard's destructor runs.
    session->SetReadTerminator(std::string());
    return session->ReadString(text, timeout);
}

// The array form has no output for the number of bytes received; the buffer form below reports it
// through actual.
HRESULT CNode::ReadBytesArray(SAFEARRAY** data, int count, LONG timeout)
{
    return GetIoSession()->Read(data, count, true, timeout);
}

// The buffer must have room for count bytes, since nothing here checks it.
HRESULT CNode::ReadBytes(char* data, int count, int* actual, LONG timeout)
{
    return GetIoSession()->Read(data, count, actual, true, timeout);
}

// The null stands where the buffer form passes written: the number of bytes sent is not reported.
HRESULT CNode::WriteBytesArray(SAFEARRAY* data, int count, LONG timeout)
{
    return GetIoSession()->Write(data, count, nullptr, true, timeout);
}

// Ends the message with END. Use IoWriteString where the caller has to decide that.
HRESULT CNode::WriteString(const std::string& text, LONG timeout)
{
    return GetIoSession()->WriteString(text, true, timeout);
}

HRESULT CNode::WriteBytes(const char* data, int count, int* written, LONG timeout)
{
    return GetIoSession()->Write(data, count, written, true, timeout);
}

// The three NoPoll writes take the same arguments as their polling twins and differ in the session
// method they call, so a change to one usually belongs in both.
HRESULT CNode::WriteBytesArrayNoPoll(SAFEARRAY* data, int count, LONG timeout)
{
    return GetIoSession()->WriteNoPoll(data, count, nullptr, true, timeout);
}

HRESULT CNode::WriteStringNoPoll(const std::string& text, LONG timeout)
{
    return GetIoSession()->WriteStringNoPoll(text, true, timeout);
}

HRESULT CNode::WriteBytesNoPoll(const char* data, int count, int* written, LONG timeout)
{
    return GetIoSession()->WriteNoPoll(data, count, written, true, timeout);
}

HRESULT CNode::ClearDevice()
{
    return GetIoSession()->Clear();
}

HRESULT CNode::ReadStatusByte(LONG* status)
{
    // Refused before the session is asked, so the status is not read for a caller that can't
    // receive it.
    if (status == nullptr)
        return E_POINTER;
    // The session writes a 16-bit value, so it needs a short of its own; passing the caller's LONG
    // would fill just half of it. A short of 0x0080 becomes 128, one of 0xFF80 becomes -128. On
    // failure the caller's value is unchanged.
    short statusByte = 0;
    const HRESULT hr = GetIoSession()->ReadStatusByte(&statusByte);
    if (SUCCEEDED(hr))
        *status = statusByte; // sign-extended, as the session's 16-bit value
    return hr;
}

// Changes the time-out that calls with kKeepSessionTimeout run under, such as SendCommand and
// WriteFormatted. Calls that pass their own time-out give it to the session directly.
HRESULT CNode::SetIoTimeout(LONG milliseconds)
{
    return GetIoSession()->SetTimeout(milliseconds);
}

HRESULT CNode::GetIoTimeout(LONG* milliseconds)
{
    return GetIoSession()->GetTimeout(milliseconds);
}

// --- session forwarders ---

HRESULT CNode::IoWriteString(const std::string& text, bool sendEnd, LONG timeout)
{
    // With sendEnd false the message stays open, so a caller can build it from several writes and
    // end it with the last one.
    return GetIoSession()->WriteString(text, sendEnd, timeout);
}

HRESULT CNode::IoWriteNumberVariant(const VARIANT& value, bool sendEnd, LONG timeout)
{
    // Picks the overload by the exact type tag, without converting. A VT_BYREF value carries an
    // extra flag and matches no case, so it is refused like a string, with E_INVALIDARG and
    // nothing written.
    IIoSession* session = GetIoSession();
    switch (V_VT(&value)) {
    case VT_UI1:
        return session->WriteNumber(V_UI1(&value), sendEnd, timeout);
    case VT_I2:
        return session->WriteNumber(V_I2(&value), sendEnd, timeout);
    case VT_I4:
        // The cast selects the LONG overload whatever integer type V_I4 yields on the platform.
        return session->WriteNumber(static_cast<LONG>(V_I4(&value)), sendEnd, timeout);
    case VT_R4:
        return session->WriteNumber(V_R4(&value), sendEnd, timeout);
    case VT_R8:
        return session->WriteNumber(V_R8(&value), sendEnd, timeout);
    default:
        return E_INVALIDARG;
    }
}

HRESULT CNode::IoWriteNumberByte(BYTE value, bool sendEnd, LONG timeout)
{
    return GetIoSession()->WriteNumber(value, sendEnd, timeout);
}

HRESULT CNode::IoWriteNumberLong(LONG value, bool sendEnd, LONG timeout)
{
    return GetIoSession()->WriteNumber(value, sendEnd, timeout);
}

HRESULT CNode::IoWriteNumberDouble(double value, bool sendEnd, LONG timeout)
{
    return GetIoSession()->WriteNumber(value, sendEnd, timeout);
}

HRESULT CNode::IoWriteListVariant(const VARIANT& data, LONG unusedCount, const std::string& separators, bool sendEnd,
                                  LONG timeout)
{
    // The count is ignored because a SAFEARRAY carries its own bounds; the whole array is written.
    SAFEARRAY* array = ArrayOf(data);
    // Covers a VARIANT without an array as well as one whose array pointer is null.
    if (array == nullptr)
        return E_INVALIDARG;
    return GetIoSession()->WriteList(array, separators, sendEnd, timeout);
}

// The count has no effect here either.
HRESULT CNode::IoWriteListArray(SAFEARRAY* data, LONG unusedCount, const std::string& separators, bool sendEnd,
                                LONG timeout)
{
    return GetIoSession()->WriteList(data, separators, sendEnd, timeout);
}

// A plain pointer carries no bounds, so in these forms count is used: values must point to at
// least that many elements.
#define DORVEX_WRITE_LIST(Name, T)                                                                              \
    HRESULT CNode::Name(const T* values, LONG count, const std::string& separators, bool sendEnd, LONG timeout) \
    {                                                                                                           \
        return GetIoSession()->WriteList(values, count, separators, sendEnd, timeout);                          \
    }
DORVEX_WRITE_LIST(IoWriteListByte, BYTE)
DORVEX_WRITE_LIST(IoWriteListLong, LONG)
DORVEX_WRITE_LIST(IoWriteListDouble, double)
#undef DORVEX_WRITE_LIST

HRESULT CNode::IoWriteBinaryBlockArray(const std::string& command, SAFEARRAY* data, bool sendEnd, LONG timeout)
{
    return GetIoSession()->WriteBinaryBlock(command, data, sendEnd, timeout);
}

HRESULT CNode::IoWriteBinaryBlockVariant(const std::string& command, const VARIANT& data, bool sendEnd, LONG timeout)
{
    // The array is borrowed from the caller's VARIANT for the write and not freed here.
    SAFEARRAY* array = ArrayOf(data);
    if (array == nullptr)
        return E_INVALIDARG;
    return GetIoSession()->WriteBinaryBlock(command, array, sendEnd, timeout);
}

// The count is in elements of T, not in bytes: a block of 4 doubles has count 4 although it takes
// 32 bytes of data.
#define DORVEX_WRITE_BLOCK(Name, T)                                                                        \
    HRESULT CNode::Name(const std::string& command, const T* data, LONG count, bool sendEnd, LONG timeout) \
    {                                                                                                      \
        return GetIoSession()->WriteBinaryBlock(command, data, count, sendEnd, timeout);                   \
    }
DORVEX_WRITE_BLOCK(IoWriteBinaryBlockByte, BYTE)
DORVEX_WRITE_BLOCK(IoWriteBinaryBlockShort, SHORT)
DORVEX_WRITE_BLOCK(IoWriteBinaryBlockLong, LONG)
DORVEX_WRITE_BLOCK(IoWriteBinaryBlockDouble, double)
#undef DORVEX_WRITE_BLOCK

HRESULT CNode::IoReadStringBstr(BSTR* text, LONG timeout)
{
    return GetIoSession()->ReadString(text, timeout);
}

HRESULT CNode::IoReadString(std::string& text, LONG timeout)
{
    return GetIoSession()->ReadString(text, timeout);
}

HRESULT CNode::IoReadNumberVariant(VARIANT* value, bool flushAfter, LONG timeout)
{
    // The pointer is checked before the read, so a null one does not use up a number of the reply.
    if (value == nullptr)
        return E_POINTER;
    // Numbers are read as double whatever they look like: a reply of 5 arrives as VT_R8 holding
    // 5.0.
    double number = 0.0;
    const HRESULT hr = GetIoSession()->ReadNumber(&number, flushAfter, timeout);
    if (SUCCEEDED(hr)) {
        // Releases what the VARIANT held, so it must be initialised on entry. It is cleared after
        // a successful read and keeps its old value on failure.
        VariantClear(value);
        V_VT(value) = VT_R8;
        V_R8(value) = number;
    }
    return hr;
}

#define DORVEX_READ_NUMBER(Name, T)                                    \
    HRESULT CNode::Name(T* value, bool flushAfter, LONG timeout)       \
    {                                                                  \
        return GetIoSession()->ReadNumber(value, flushAfter, timeout); \
    }
DORVEX_READ_NUMBER(IoReadNumberByte, BYTE)
DORVEX_READ_NUMBER(IoReadNumberLong, LONG)
DORVEX_READ_NUMBER(IoReadNumberDouble, double)
#undef DORVEX_READ_NUMBER

HRESULT CNode::IoReadListArray(VARTYPE elementType, SAFEARRAY** data, const std::string& separators, LONG timeout)
{
    // An element type without a code ends here, before the read, so the reply is still there for a
    // call with a supported type.
    const std::optional<LONG> code = ElementCodeOf(elementType, true);
    if (!code)
        return E_INVALIDARG;
    return GetIoSession()->ReadList(data, *code, separators, timeout);
}

HRESULT CNode::IoReadListVariant(VARTYPE elementType, VARIANT* data, const std::string& separators, LONG timeout)
{
    // The type is judged before the pointer: an unsupported type with a null data gives
    // E_INVALIDARG, not E_POINTER.
    const std::optional<LONG> code = ElementCodeOf(elementType, true);
    if (!code)
        return E_INVALIDARG;
    if (data == nullptr)
        return E_POINTER;
    // Read into a local first, so the caller's VARIANT is not touched until there is an array to
    // hand over.
    SAFEARRAY* array = nullptr;
    const HRESULT hr = GetIoSession()->ReadList(&array, *code, separators, timeout);
    // A success without an array also returns here and leaves the VARIANT as it was, so a caller
    // has to initialise it beforehand.
    if (FAILED(hr) || array == nullptr)
        return hr;
    // From this call on the array belongs to ArrayToVariant, which destroys it on failure; it must
    // not be freed here as well.
    const HRESULT handed = ArrayToVariant(array, data);
    // Returns the read's own code when the hand-over worked, so a success code other than S_OK is
    // not lost.
    return FAILED(handed) ? handed : hr;
}

HRESULT CNode::IoReadListStrings(BSTR* values, LONG count, LONG* actual, const std::string& separators, LONG timeout)
{
    return GetIoSession()->ReadList(values, count, actual, separators, timeout);
}

// Count is the capacity of values in elements; actual is the session's output for how many it
// read.
#define DORVEX_READ_LIST(Name, T)                                                                         \
    HRESULT CNode::Name(T* values, LONG count, LONG* actual, const std::string& separators, LONG timeout) \
    {                                                                                                     \
        return GetIoSession()->ReadList(values, count, actual, separators, timeout);                      \
    }
DORVEX_READ_LIST(IoReadListByte, BYTE)
DORVEX_READ_LIST(IoReadListLong, LONG)
DORVEX_READ_LIST(IoReadListDouble, double)
#undef DORVEX_READ_LIST

HRESULT CNode::IoReadBinaryBlockArray(VARTYPE elementType, SAFEARRAY** data, bool skipToHeader, bool discardRest,
                                      LONG timeout)
{
    // False excludes strings: VT_BSTR is valid for IoReadListArray and gives E_INVALIDARG here.
    const std::optional<LONG> code = ElementCodeOf(elementType, false);
    if (!code)
        return E_INVALIDARG;
    return GetIoSession()->ReadBinaryBlock(data, *code, skipToHeader, discardRest, timeout);
}

HRESULT CNode::IoReadBinaryBlockVariant(VARTYPE elementType, VARIANT* data, bool skipToHeader, bool discardRest,
                                        LONG timeout)
{
    const std::optional<LONG> code = ElementCodeOf(elementType, false);
    if (!code)
        return E_INVALIDARG;
    if (data == nullptr)
        return E_POINTER;
    // Same hand-over as in IoReadListVariant: a local array, an untouched VARIANT when there is
    // none, and ownership passed to ArrayToVariant.
    SAFEARRAY* array = nullptr;
    const HRESULT hr = GetIoSession()->ReadBinaryBlock(&array, *code, skipToHeader, discardRest, timeout);
    if (FAILED(hr) || array == nullptr)
        return hr;
    const HRESULT handed = ArrayToVariant(array, data);
    return FAILED(handed) ? handed : hr;
}

#define DORVEX_READ_BLOCK(Name, T)                                                                            \
    HRESULT CNode::Name(T* data, LONG count, LONG* actual, bool skipToHeader, bool discardRest, LONG timeout) \
    {                                                                                                         \
        return GetIoSession()->ReadBinaryBlock(data, count, actual, skipToHeader, discardRest, timeout);      \
    }
DORVEX_READ_BLOCK(IoReadBinaryBlockByte, BYTE)
DORVEX_READ_BLOCK(IoReadBinaryBlockLong, LONG)
DORVEX_READ_BLOCK(IoReadBinaryBlockDouble, double)
#undef DORVEX_READ_BLOCK

HRESULT CNode::IoFlushWrite(bool sendEnd, LONG timeout)
{
    // Sends what earlier writes left in the buffer; PrintAndEnd uses the same session call, with
    // sendEnd true, to finish its messages.
    return GetIoSession()->FlushWriteBuffer(sendEnd, timeout);
}

HRESULT CNode::IoFlushRead(LONG timeout)
{
    return GetIoSession()->FlushReadBuffer(timeout);
}

HRESULT CNode::IoSetBufferSize(int mask, int size)
{
    // The read buffer, the write buffer, or both.
    int which = 0;
    // The mask is a pair of bits, 16 and 32, and the session wants an index: 16 gives 0, 32 gives
    // 1, and 48, which is 16 + 32, gives 2.
    switch (mask) {
    case 16:
        which = 0;
        break;
    case 32:
        which = 1;
        break;
    case 48:
        which = 2;
        break;
    // A mask with no known bit or with extra ones, such as 0 or 17, is refused before a buffer is
    // changed.
    default:
        return E_INVALIDARG;
    }
    return GetIoSession()->SetBufferSize(which, size);
}
