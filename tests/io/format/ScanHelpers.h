/*
 * Passes typed scan arguments to the engine as a va_list: Scan forwards its pack to ScanWithList,
 * whose ellipsis makes va_start possible, and the engine's status is returned unchanged.
 */
#pragma once
// Runs the scanf engine over a reply with the given arguments.

#include "FakeFormatIo.h"
#include "fakes/format/ReplyBuffer.h"

#include "io/format/FormattedIo.h"

#include <cstdarg>

inline HRESULT ScanWithList(IIoBuffer* buffer, IEnumFormatter* formatter, const char* format, ...)
{
    va_list list;
    va_start(list, format);
    HRESULT hr = CFormattedIo::Scanf(buffer, formatter, format, &list);
    va_end(list);
    return hr;
}

template <typename... A>
HRESULT Scan(CReplyBuffer& reply, IEnumFormatter* formatter, const char* format, A... args)
{
    return ScanWithList(&reply, formatter, format, args...);
}
