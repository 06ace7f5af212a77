// GUIDs: the structure, comparison, text form and the interface-identifier trait.
//
// Declaring an interface's IID: give the interface a static member `iid`, e.g.
//
//     struct IFoo : IUnknown {
//         static constexpr IID iid = MakeGuid("{12345678-1234-1234-1234-123456789ABC}");
//         virtual HRESULT Bar() = 0;
//     };
//     inline constexpr const IID& IID_IFoo = IFoo::iid;
//
// and ask for it with `uuidof<IFoo>()` (or the `__uuidof(IFoo)` spelling, which takes a type only).
// For a type that cannot carry the member, specialise the trait: template <> struct InterfaceIid<T> { ... value ... }.
// IID_PPV_ARGS(&p) expands to the IID of *p's interface and the pointer cast to void**.
#pragma once
// Every installed header that needs C++20 meets this one first, so an older -std is told so before anything else.
#if __cplusplus < 202002L
#error "the Dorvex headers need C++20 (-std=c++20)"
#endif

#include <comrt/types.h>

#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

struct GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};

typedef GUID IID;
typedef GUID CLSID;
typedef GUID CATID;
typedef GUID* LPGUID;
typedef IID* LPIID;
typedef CLSID* LPCLSID;
typedef const GUID& REFGUID;
typedef const IID& REFIID;
typedef const CLSID& REFCLSID;
typedef const CATID& REFCATID;

constexpr bool operator==(const GUID& a, const GUID& b) noexcept
{
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3)
        return false;
    for (int i = 0; i < 8; ++i)
        if (a.Data4[i] != b.Data4[i])
            return false;
    return true;
}
constexpr bool operator!=(const GUID& a, const GUID& b) noexcept
{
    return !(a == b);
}
// Strict weak order, so GUIDs can key ordered maps.
constexpr bool operator<(const GUID& a, const GUID& b) noexcept
{
    if (a.Data1 != b.Data1)
        return a.Data1 < b.Data1;
    if (a.Data2 != b.Data2)
        return a.Data2 < b.Data2;
    if (a.Data3 != b.Data3)
        return a.Data3 < b.Data3;
    for (int i = 0; i < 8; ++i)
        if (a.Data4[i] != b.Data4[i])
            return a.Data4[i] < b.Data4[i];
    return false;
}
constexpr bool IsEqualGUID(REFGUID a, REFGUID b) noexcept
{
    return a == b;
}
constexpr bool IsEqualIID(REFIID a, REFIID b) noexcept
{
    return a == b;
}
constexpr bool IsEqualCLSID(REFCLSID a, REFCLSID b) noexcept
{
    return a == b;
}

namespace comrt_detail {
constexpr int HexDigit(char c) noexcept
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
// Parses "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx" with or without braces. Returns false for anything else.
template <class Char>
constexpr bool ParseGuidText(std::basic_string_view<Char> s, GUID& out) noexcept
{
    if (s.size() == 38) {
        if (s.front() != Char('{') || s.back() != Char('}'))
            return false;
        s = s.substr(1, 36);
    }
    if (s.size() != 36)
        return false;
    uint8_t bytes[16] = {};
    int n = 0;
    for (size_t i = 0; i < 36;) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (s[i] != Char('-'))
                return false;
            ++i;
            continue;
        }
        auto c1 = s[i], c2 = s[i + 1];
        if (c1 > Char(0x7F) || c2 > Char(0x7F))
            return false;
        int hi = HexDigit(static_cast<char>(c1)), lo = HexDigit(static_cast<char>(c2));
        if (hi < 0 || lo < 0)
            return false;
        bytes[n++] = static_cast<uint8_t>(hi * 16 + lo);
        i += 2;
    }
    out.Data1 = (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | bytes[3];
    out.Data2 = static_cast<uint16_t>((bytes[4] << 8) | bytes[5]);
    out.Data3 = static_cast<uint16_t>((bytes[6] << 8) | bytes[7]);
    for (int i = 0; i < 8; ++i)
        out.Data4[i] = bytes[8 + i];
    return true;
}
} // namespace comrt_detail

// Compile-time GUID from its text form (braces optional); malformed text does not compile.
consteval GUID MakeGuid(std::string_view text)
{
    GUID g{};
    if (!comrt_detail::ParseGuidText(text, g))
        throw std::invalid_argument("malformed GUID literal");
    return g;
}

// Run-time parse of the narrow text form; false for malformed text.
bool GuidFromString(std::string_view text, GUID& out) noexcept;
// Upper-case text form with braces, as Windows writes it: "{6B29FC40-CA47-1067-B31D-00DD010662DA}".
std::string GuidToString(REFGUID guid);

inline constexpr GUID GUID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
inline constexpr const IID& IID_NULL = GUID_NULL;
inline constexpr const CLSID& CLSID_NULL = GUID_NULL;

// Interface-identifier trait: T::iid unless specialised.
template <class T>
struct InterfaceIid {
    static constexpr const IID& value = T::iid;
};
template <class T>
constexpr const IID& uuidof() noexcept
{
    return InterfaceIid<std::remove_cv_t<T>>::value;
}
#define __uuidof(T) (::uuidof<T>())
#define IID_PPV_ARGS(pp)                                                                             \
    ::uuidof<std::remove_pointer_t<std::remove_pointer_t<std::remove_reference_t<decltype(pp)>>>>(), \
        reinterpret_cast<void**>(pp)

// Text conversions of the COM API (wide text, braces required as on Windows).
int StringFromGUID2(REFGUID rguid, LPOLESTR lpsz, int cchMax);
HRESULT StringFromCLSID(REFCLSID rclsid, LPOLESTR* lplpsz); // CoTaskMem string
HRESULT StringFromIID(REFIID rclsid, LPOLESTR* lplpsz);     // CoTaskMem string
HRESULT CLSIDFromString(LPCOLESTR lpsz, LPCLSID pclsid);    // CO_E_CLASSSTRING when malformed
HRESULT IIDFromString(LPCOLESTR lpsz, LPIID lpiid);         // E_INVALIDARG when malformed
