/*
 * Turns an HRESULT into text for messages by a linear search of a constant table that pairs codes
 * with their macro names. ComRtHresultName gives the bare name, or null for a code outside the
 * table, and ComRtHresultText builds on it, always including the number. The table is immutable,
 * so both can be called from several threads at once.
 */
#include <comrt/hresult_names.h>

#include <cstdio>

namespace {

struct NamedResult {
    HRESULT hr;
    const char* name;
};

// Each name is its macro's own spelling, so a number and its name cannot drift apart.
#define COMRT_NAMED(code) \
    {                     \
        code, #code       \
    }
constexpr NamedResult kNames[] = {
    COMRT_NAMED(E_NOTIMPL),
    COMRT_NAMED(E_NOINTERFACE),
    COMRT_NAMED(E_POINTER),
    COMRT_NAMED(E_FAIL),
    COMRT_NAMED(E_UNEXPECTED),
    COMRT_NAMED(E_ACCESSDENIED),
    COMRT_NAMED(E_OUTOFMEMORY),
    COMRT_NAMED(E_INVALIDARG),
    COMRT_NAMED(CLASS_E_NOAGGREGATION),
    COMRT_NAMED(CLASS_E_CLASSNOTAVAILABLE),
    COMRT_NAMED(REGDB_E_READREGDB),
    COMRT_NAMED(REGDB_E_WRITEREGDB),
    COMRT_NAMED(REGDB_E_KEYMISSING),
    COMRT_NAMED(REGDB_E_INVALIDVALUE),
    COMRT_NAMED(REGDB_E_CLASSNOTREG),
    COMRT_NAMED(REGDB_E_IIDNOTREG),
    COMRT_NAMED(SELFREG_E_TYPELIB),
    COMRT_NAMED(SELFREG_E_CLASS),
    COMRT_NAMED(CO_E_NOTINITIALIZED),
    COMRT_NAMED(CO_E_CLASSSTRING),
    COMRT_NAMED(CO_E_DLLNOTFOUND),
    COMRT_NAMED(CO_E_ERRORINDLL),
    COMRT_NAMED(TYPE_E_REGISTRYACCESS),
};
#undef COMRT_NAMED

} // namespace

const char* ComRtHresultName(HRESULT hr)
{
    for (const NamedResult& named : kNames)
        if (named.hr == hr)
            return named.name;
    return nullptr;
}

std::string ComRtHresultText(HRESULT hr)
{
    char number[16];
    // The text takes 10 characters and a terminator. E_FAIL comes out as "E_FAIL (0x80004005)", an
    // unlisted code as its number alone.
    std::snprintf(number, sizeof number, "0x%08X", static_cast<unsigned>(hr));
    const char* name = ComRtHresultName(hr);
    return name == nullptr ? std::string(number) : std::string(name) + " (" + number + ")";
}
