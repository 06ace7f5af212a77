// Typed writes: numbers, lists and definite-length binary blocks.
#include "io/session/IoSession.h"

namespace {

// The forms with a command write it first, without END, and go on only after a success.
template <class Session, class Next>
HRESULT AfterCommand(Session& session, const std::string& command, LONG timeout, Next&& next)
{
    const HRESULT hr = session.WriteStringNoPoll(command, false, timeout);
    return FAILED(hr) ? hr : next();
}

} // namespace

// ---- the typed bodies (not built yet) ----

template <class T> HRESULT CIoSession::WriteNumberNoPollT(T value, bool sendEnd, LONG timeout)
{
    return NotBuiltYet(timeout);
}

template <class T>
HRESULT CIoSession::WriteListNoPollT(const T* values, LONG count, const std::string& separators, bool sendEnd,
                                     LONG timeout)
{
    return NotBuiltYet(timeout);
}

template <class T>
HRESULT CIoSession::WriteBinaryBlockNoPollT(const T* data, LONG count, bool sendEnd, LONG timeout)
{
    return NotBuiltYet(timeout);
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
DORVEX_IO_ELEMENT_TYPES(DORVEX_X)
#undef DORVEX_X

// ---- the SAFEARRAY forms ----

HRESULT CIoSession::WriteListNoPoll(SAFEARRAY* data, const std::string& separators, bool sendEnd, LONG timeout)
{
    return NotBuiltYet(timeout);
}

HRESULT CIoSession::WriteList(SAFEARRAY* data, const std::string& separators, bool sendEnd, LONG timeout)
{
    return PollAfter(sendEnd, WriteListNoPoll(data, separators, sendEnd, timeout));
}

HRESULT CIoSession::WriteListNoPoll(const std::string& command, SAFEARRAY* data, const std::string& separators,
                                    bool sendEnd, LONG timeout)
{
    return AfterCommand(*this, command, timeout, [&] { return WriteListNoPoll(data, separators, sendEnd, timeout); });
}

HRESULT CIoSession::WriteList(const std::string& command, SAFEARRAY* data, const std::string& separators,
                              bool sendEnd, LONG timeout)
{
    return AfterCommand(*this, command, timeout, [&] { return WriteList(data, separators, sendEnd, timeout); });
}

HRESULT CIoSession::WriteBinaryBlockNoPoll(SAFEARRAY* data, bool sendEnd, LONG timeout)
{
    return NotBuiltYet(timeout);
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
    return PollAfter(sendEnd, WriteBinaryBlockNoPoll(command, data, sendEnd, timeout));
}
