// Typed reads: numbers, lists and definite-length binary blocks.
#include <type_traits>

#include "io/session/IoSession.h"

// ---- the typed bodies (not built yet) ----

template <class T> HRESULT CIoSession::ReadNumberNoPollT(T* value, bool flushAfter, LONG timeout)
{
    return NotBuiltYet(timeout);
}

template <class T>
HRESULT CIoSession::ReadListNoPollT(T* values, LONG count, LONG* actualCount, const std::string& separators,
                                    LONG timeout)
{
    return NotBuiltYet(timeout);
}

template <class T>
HRESULT CIoSession::ReadBinaryBlockNoPollT(T* data, LONG count, LONG* actualCount, bool skipToHeader,
                                           bool discardRest, LONG timeout)
{
    return NotBuiltYet(timeout);
}

// ---- the interface members: one expansion per element type ----
// Block reads of float and double poll after every success; the others when the rest of the
// reply was discarded.

#define DORVEX_X(T)                                                                                                 \
    HRESULT CIoSession::ReadNumberNoPoll(T* value, bool flushAfter, LONG timeout)                                   \
    {                                                                                                               \
        return ReadNumberNoPollT(value, flushAfter, timeout);                                                       \
    }                                                                                                               \
    HRESULT CIoSession::ReadNumber(T* value, bool flushAfter, LONG timeout)                                         \
    {                                                                                                               \
        return PollAfterRead(flushAfter, ReadNumberNoPoll(value, flushAfter, timeout));                             \
    }                                                                                                               \
    HRESULT CIoSession::ReadListNoPoll(T* values, LONG count, LONG* actualCount, const std::string& separators,     \
                                       LONG timeout)                                                                \
    {                                                                                                               \
        return ReadListNoPollT(values, count, actualCount, separators, timeout);                                    \
    }                                                                                                               \
    HRESULT CIoSession::ReadList(T* values, LONG count, LONG* actualCount, const std::string& separators,           \
                                 LONG timeout)                                                                      \
    {                                                                                                               \
        return PollAfterRead(true, ReadListNoPoll(values, count, actualCount, separators, timeout));                \
    }                                                                                                               \
    HRESULT CIoSession::ReadBinaryBlockNoPoll(T* data, LONG count, LONG* actualCount, bool skipToHeader,            \
                                              bool discardRest, LONG timeout)                                       \
    {                                                                                                               \
        return ReadBinaryBlockNoPollT(data, count, actualCount, skipToHeader, discardRest, timeout);                \
    }                                                                                                               \
    HRESULT CIoSession::ReadBinaryBlock(T* data, LONG count, LONG* actualCount, bool skipToHeader,                  \
                                        bool discardRest, LONG timeout)                                             \
    {                                                                                                               \
        return PollAfterRead(discardRest || std::is_floating_point_v<T>,                                            \
                             ReadBinaryBlockNoPoll(data, count, actualCount, skipToHeader, discardRest, timeout));  \
    }
DORVEX_IO_ELEMENT_TYPES(DORVEX_X)
#undef DORVEX_X

// ---- the SAFEARRAY and BSTR forms ----

HRESULT CIoSession::ReadListNoPoll(SAFEARRAY** data, LONG elementType, const std::string& separators, LONG timeout)
{
    return NotBuiltYet(timeout);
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

HRESULT CIoSession::ReadList(BSTR* values, LONG count, LONG* actualCount, const std::string& separators,
                             LONG timeout)
{
    return PollAfterRead(true, ReadListNoPoll(values, count, actualCount, separators, timeout));
}

HRESULT CIoSession::ReadBinaryBlockNoPoll(SAFEARRAY** data, LONG elementType, bool skipToHeader, bool discardRest,
                                          LONG timeout)
{
    return NotBuiltYet(timeout);
}

HRESULT CIoSession::ReadBinaryBlock(SAFEARRAY** data, LONG elementType, bool skipToHeader, bool discardRest,
                                    LONG timeout)
{
    return PollAfterRead(discardRest, ReadBinaryBlockNoPoll(data, elementType, skipToHeader, discardRest, timeout));
}
