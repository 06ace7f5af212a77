// Queries: a command written with END, then its reply read.
#include <cstdarg>

#include "io/session/IoSession.h"

namespace {
constexpr LONG kKeep = CTimeoutGuard::kKeepSessionTimeout;
} // namespace

// ---- formatted queries ----

HRESULT CIoSession::Queryf(const char* writeFormat, const char* readFormat, ...)
{
    va_list args;
    va_start(args, readFormat);
    const HRESULT hr = VQueryf(writeFormat, readFormat, &args, kKeep);
    va_end(args);
    return hr;
}

HRESULT CIoSession::QueryfNoPoll(const char* writeFormat, const char* readFormat, ...)
{
    va_list args;
    va_start(args, readFormat);
    const HRESULT hr = VQueryfNoPoll(writeFormat, readFormat, &args, kKeep);
    va_end(args);
    return hr;
}

HRESULT CIoSession::QueryfWithTimeout(const char* writeFormat, const char* readFormat, LONG timeout, ...)
{
    va_list args;
    va_start(args, timeout);
    const HRESULT hr =
        Guarded(timeout, [&](CInstrBuffer&) { return VQueryf(writeFormat, readFormat, &args, kKeep); });
    va_end(args);
    return hr;
}

HRESULT CIoSession::QueryfWithTimeoutNoPoll(const char* writeFormat, const char* readFormat, LONG timeout, ...)
{
    va_list args;
    va_start(args, timeout);
    const HRESULT hr =
        Guarded(timeout, [&](CInstrBuffer&) { return VQueryfNoPoll(writeFormat, readFormat, &args, kKeep); });
    va_end(args);
    return hr;
}

// ---- string, number and list queries ----
// Their NoPoll bodies are not built yet; the polled forms already follow the polling rule.

HRESULT CIoSession::QueryStringNoPoll(const std::string& command, BSTR* result, LONG timeout)
{
    return NotBuiltYet(timeout);
}

HRESULT CIoSession::QueryStringNoPoll(const std::string& command, std::string& result, LONG timeout)
{
    return NotBuiltYet(timeout);
}

HRESULT CIoSession::QueryString(const std::string& command, BSTR* result, LONG timeout)
{
    return PollAfterRead(true, QueryStringNoPoll(command, result, timeout));
}

HRESULT CIoSession::QueryString(const std::string& command, std::string& result, LONG timeout)
{
    return PollAfterRead(true, QueryStringNoPoll(command, result, timeout));
}

template <class T>
HRESULT CIoSession::QueryNumberNoPollT(const std::string& command, T* value, bool flushAfter, LONG timeout)
{
    return NotBuiltYet(timeout);
}

template <class T>
HRESULT CIoSession::QueryListNoPollT(const std::string& command, T* values, LONG count, LONG* actualCount,
                                     const std::string& separators, LONG timeout)
{
    return NotBuiltYet(timeout);
}

#define DORVEX_X(T)                                                                                               \
    HRESULT CIoSession::QueryNumberNoPoll(const std::string& command, T* value, bool flushAfter, LONG timeout)     \
    {                                                                                                             \
        return QueryNumberNoPollT(command, value, flushAfter, timeout);                                           \
    }                                                                                                             \
    HRESULT CIoSession::QueryNumber(const std::string& command, T* value, bool flushAfter, LONG timeout)           \
    {                                                                                                             \
        return PollAfterRead(flushAfter, QueryNumberNoPoll(command, value, flushAfter, timeout));                 \
    }                                                                                                             \
    HRESULT CIoSession::QueryListNoPoll(const std::string& command, T* values, LONG count, LONG* actualCount,      \
                                        const std::string& separators, LONG timeout)                              \
    {                                                                                                             \
        return QueryListNoPollT(command, values, count, actualCount, separators, timeout);                        \
    }                                                                                                             \
    HRESULT CIoSession::QueryList(const std::string& command, T* values, LONG count, LONG* actualCount,            \
                                  const std::string& separators, LONG timeout)                                    \
    {                                                                                                             \
        return PollAfterRead(true, QueryListNoPoll(command, values, count, actualCount, separators, timeout));    \
    }
DORVEX_IO_ELEMENT_TYPES(DORVEX_X)
#undef DORVEX_X

HRESULT CIoSession::QueryListNoPoll(const std::string& command, SAFEARRAY** data, LONG elementType,
                                    const std::string& separators, LONG timeout)
{
    return NotBuiltYet(timeout);
}

HRESULT CIoSession::QueryListNoPoll(const std::string& command, BSTR* values, LONG count, LONG* actualCount,
                                    const std::string& separators, LONG timeout)
{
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
    return PollAfterRead(true, QueryListNoPoll(command, values, count, actualCount, separators, timeout));
}
