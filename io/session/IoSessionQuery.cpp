// Queries: a command written with END, then its reply read.
#include <cstdarg>

#include "contracts/IErrorReporter.h"
#include "io/session/IoSession.h"

// ---- formatted queries ----

HRESULT CIoSession::Queryf(const char* writeFormat, const char* readFormat, ...)
{
    va_list args;
    va_start(args, readFormat);
    // The list goes by address because two engines use it in turn: the write format takes its
    // arguments, and the read format goes on from where it stopped. With "CH%d?" and "%lf"
    // followed by 3 and &volts, the write takes 3 and the scan takes &volts. A va_list passed by
    // value could not be used again after the first engine had walked it.
    const HRESULT hr = VQueryf(writeFormat, readFormat, &args, kKeepSessionTimeout);
    va_end(args);
    return hr;
}

HRESULT CIoSession::QueryfNoPoll(const char* writeFormat, const char* readFormat, ...)
{
    va_list args;
    va_start(args, readFormat);
    // Same walk over the arguments, but this form leaves out the PollAfterRead that VQueryf adds.
    const HRESULT hr = VQueryfNoPoll(writeFormat, readFormat, &args, kKeepSessionTimeout);
    va_end(args);
    return hr;
}

HRESULT CIoSession::QueryfWithTimeout(const char* writeFormat, const char* readFormat, LONG timeout, ...)
{
    va_list args;
    // va_start must name the last fixed parameter, which is the time-out here and not the read
    // format.
    va_start(args, timeout);
    // The override is opened here and not passed on, because VQueryf gives its time-out to the
    // exchange alone and polls after that has returned. Wrapped this way, the poll also runs under
    // the caller's time-out, and the inner kKeepSessionTimeout leaves that override in place.
    const HRESULT hr = Guarded(timeout, [&](CInstrBuffer&) { return VQueryf(writeFormat, readFormat, &args, kKeepSessionTimeout); });
    va_end(args);
    return hr;
}

HRESULT CIoSession::QueryfWithTimeoutNoPoll(const char* writeFormat, const char* readFormat, LONG timeout, ...)
{
    va_list args;
    va_start(args, timeout);
    const HRESULT hr =
        Guarded(timeout, [&](CInstrBuffer&) { return VQueryfNoPoll(writeFormat, readFormat, &args, kKeepSessionTimeout); });
    va_end(args);
    return hr;
}

// ---- string, number and list queries ----
// The output arguments are checked before the command goes out, so that a refused call leaves no
// reply behind unread. Without a connection the write step makes the one report.

// Every query starts past the rest of an earlier reply, so that nothing left of it answers the query.
HRESULT CIoSession::WriteCommand(const std::string& command, LONG timeout)
{
    return Guarded(timeout, [&](CInstrBuffer& b) {
        // A failure here ends the call before a byte of the command is written.
        const HRESULT hr = b.StartQuery();
        return FAILED(hr) ? hr : b.WriteBytes(command.data(), static_cast<int>(command.size()), nullptr, true);
    });
}

HRESULT CIoSession::QueryJudged(const std::string& command, std::string& reply, CReplyParser parse, LONG timeout,
                                ReplyFailure* failure)
{
    // Cleared before the guard, since ReadReplyText clears it only once the command has gone out.
    // A query that fails earlier would otherwise leave the caller holding the text of a previous
    // reply.
    reply.clear();
    const HRESULT hr = Guarded(timeout, [&](CInstrBuffer&) {
        HRESULT result = WriteCommand(command, timeout);
        // Input behind the reply is told first: the reply may then answer an earlier command, whatever its shape.
        if (SUCCEEDED(result)) {
            // Passing false keeps a NUL in the text. Cut at the NUL, a reply of "1.5", NUL, "9"
            // would reach the parser as a sound "1.5".
            result = NothingBehind(ReadReplyText(reply, false));
        }
        // A NUL inside is a byte lost or flipped on the line: what stands behind it would go unchecked.
        if (SUCCEEDED(result) && (reply.find('\0') != std::string::npos || !parse(reply))) {
            // The parser is not called for a reply with a NUL in it. Either ground for refusal
            // makes the status from Refuse the result of the query.
            result = Exchange()->Refuse(command, reply);
        }
        return result;
    });
    // Reset on success too, so that a structure used for several queries does not keep the fault
    // of an earlier one.
    if (failure != nullptr) {
        *failure = {};
        if (FAILED(hr)) {
            failure->fault = Exchange() != nullptr ? Exchange()->Fault() : ReplyFault::None;
            // A failed query does not report None: with no exchange to ask, or one that recorded
            // no fault, the caller gets Other, and cause and unasked keep their defaults. The
            // branch below needs no null check, as only an existing exchange can give another
            // fault.
            if (failure->fault == ReplyFault::None) {
                failure->fault = ReplyFault::Other;
            } else {
                failure->cause = Exchange()->FaultCause();
                failure->unasked = Exchange()->Unasked();
            }
        }
    }
    return hr;
}

HRESULT CIoSession::QueryStringNoPoll(const std::string& command, BSTR* result, LONG timeout)
{
    return RunQuery(
        command, timeout,
        [&] {
            // ReadStringNoPoll tests the same pointer, but by then the command would already have
            // been sent.
            return Buffer() != nullptr && result == nullptr
                       ? Reporter()->ReportNullPointerInCurrentMethod("pbstrResult", "")
                       : S_OK;
        },
        [&] { return ReadStringNoPoll(result, timeout); });
}

HRESULT CIoSession::QueryStringNoPoll(const std::string& command, std::string& result, LONG timeout)
{
    // A reference needs no check. The text stops at the first NUL, unlike in QueryJudged, which
    // keeps it.
    return RunQuery(
        command, timeout, [] { return S_OK; }, [&] { return ReadStringNoPoll(result, timeout); });
}

// The poll runs after the query's own operation, under the session's time-out.
HRESULT CIoSession::QueryString(const std::string& command, BSTR* result, LONG timeout)
{
    // The flag is a plain true because a string read takes the reply to its end, leaving no rest
    // that could depend on a flush.
    return PollAfterRead(true, QueryStringNoPoll(command, result, timeout));
}

HRESULT CIoSession::QueryString(const std::string& command, std::string& result, LONG timeout)
{
    return PollAfterRead(true, QueryStringNoPoll(command, result, timeout));
}

template <class T>
HRESULT CIoSession::QueryNumberNoPollT(const std::string& command, T* value, bool flushAfter, LONG timeout)
{
    // The value is stored last, after the optional flush and the range check, so a failed query
    // leaves the caller's number unchanged.
    return RunQuery(
        command, timeout,
        [&] {
            return Buffer() != nullptr && value == nullptr ? Reporter()->ReportNullPointerInCurrentMethod("pValue", "")
                                                           : S_OK;
        },
        [&] { return ReadNumberNoPoll(value, flushAfter, timeout); });
}

// T is one of the five number types, or BSTR for the string form.
template <class T>
HRESULT CIoSession::QueryListNoPollT(const std::string& command, T* values, LONG count, LONG* actualCount,
                                     const std::string& separators, LONG timeout)
{
    // A null array is refused only for a count above zero. With null and 0 the command is still
    // sent, nothing is parsed or stored, actualCount becomes 0 and the reply is discarded.
    return RunQuery(
        command, timeout,
        [&] { return Buffer() != nullptr ? CheckOutputArray(values, count, "pValues") : S_OK; },
        [&] { return ReadListNoPoll(values, count, actualCount, separators, timeout); });
}

// The public members are separate overloads for each type, so the macro writes them out and hands
// the work to the templates above. QueryNumber uses flushAfter as its poll condition as well,
// since without the flush the rest of the reply may still be waiting to be read.
#define DORVEX_X(T)                                                                                            \
    HRESULT CIoSession::QueryNumberNoPoll(const std::string& command, T* value, bool flushAfter, LONG timeout) \
    {                                                                                                          \
        return QueryNumberNoPollT(command, value, flushAfter, timeout);                                        \
    }                                                                                                          \
    HRESULT CIoSession::QueryNumber(const std::string& command, T* value, bool flushAfter, LONG timeout)       \
    {                                                                                                          \
        return PollAfterRead(flushAfter, QueryNumberNoPoll(command, value, flushAfter, timeout));              \
    }                                                                                                          \
    HRESULT CIoSession::QueryListNoPoll(const std::string& command, T* values, LONG count, LONG* actualCount,  \
                                        const std::string& separators, LONG timeout)                           \
    {                                                                                                          \
        return QueryListNoPollT(command, values, count, actualCount, separators, timeout);                     \
    }                                                                                                          \
    HRESULT CIoSession::QueryList(const std::string& command, T* values, LONG count, LONG* actualCount,        \
                                  const std::string& separators, LONG timeout)                                 \
    {                                                                                                          \
        return PollAfterRead(true, QueryListNoPoll(command, values, count, actualCount, separators, timeout)); \
    }
DORVEX_IO_ELEMENT_TYPES(DORVEX_X)
#undef DORVEX_X

HRESULT CIoSession::QueryListNoPoll(const std::string& command, SAFEARRAY** data, LONG elementType,
                                    const std::string& separators, LONG timeout)
{
    // An array already in *data is destroyed here, before the command goes out and even before the
    // element type is checked, so it is lost even if the query then fails. On entry *data must
    // therefore be null or a valid array. The read step prepares again, but finds null and only
    // repeats the type check.
    return RunQuery(
        command, timeout, [&] { return Buffer() != nullptr ? PrepareNewArray(data, elementType, true) : S_OK; },
        [&] { return ReadListNoPoll(data, elementType, separators, timeout); });
}

HRESULT CIoSession::QueryListNoPoll(const std::string& command, BSTR* values, LONG count, LONG* actualCount,
                                    const std::string& separators, LONG timeout)
{
    // Each string stored first frees the BSTR in its slot, so the slots must hold null or valid
    // strings on entry. With a count of 3 and two strings in the reply, the third slot is left as
    // it was and actualCount is 2.
    return QueryListNoPollT(command, values, count, actualCount, separators, timeout);
}

HRESULT CIoSession::QueryList(const std::string& command, SAFEARRAY** data, LONG elementType,
                              const std::string& separators, LONG timeout)
{
    return PollAfterRead(true, QueryListNoPoll(command, data, elementType, separators, timeout));
}

HRESULT CIoSession::QueryList(const std::string& command, BSTR* values, LONG count, LONG* actualCount,
                              const std::string& separators, LONG timeout)
{
    // Elements past the count are discarded with the rest of the reply: a count of 2 against five
    // strings keeps the first two, and the poll does not meet the other three.
    return PollAfterRead(true, QueryListNoPoll(command, values, count, actualCount, separators, timeout));
}
