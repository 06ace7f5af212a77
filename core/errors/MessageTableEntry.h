#pragma once
// One text of a driver's message table, with the HRESULT that a report of it returns and its help context.

#include <comrt/com.h>

#include <string_view>

struct CMessageTableEntry {
    ULONG id;
    std::string_view text; // as stored: prefix, inserts %1..%3, closing CR LF
    HRESULT hresult;
    DWORD helpContext;
};
