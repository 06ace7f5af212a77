// GUID text forms: "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", written upper case, read in either case.
#include <comrt/com_api.h>
#include <comrt/guid.h>

#include <cstring>

namespace {

constexpr int kGuidChars = 38; // without the terminator

template <class Char>
void Format(REFGUID g, Char* out)
{
    // Data1, Data2 and Data3 are split by shifts, high byte first, so the text does not depend on
    // the host's byte order. Data4 is a byte array already and is copied as it stands. A Data1 of
    // 0x00020400 becomes 00 02 04 00 and prints as "00020400".
    static const char digits[] = "0123456789ABCDEF";
    uint8_t bytes[16] = {uint8_t(g.Data1 >> 24), uint8_t(g.Data1 >> 16), uint8_t(g.Data1 >> 8), uint8_t(g.Data1),
                         uint8_t(g.Data2 >> 8),  uint8_t(g.Data2),       uint8_t(g.Data3 >> 8), uint8_t(g.Data3)};
    std::memcpy(bytes + 8, g.Data4, 8);
    int pos = 0;
    out[pos++] = Char('{');
    for (int i = 0; i < 16; ++i) {
        // Dashes before bytes 4, 6, 8 and 10 give groups of 8-4-4-4-12 digits. With the braces
        // that is 32 + 4 + 2 = 38 characters, and the terminator goes to out[38], so the caller
        // must provide kGuidChars + 1 units.
        if (i == 4 || i == 6 || i == 8 || i == 10)
            out[pos++] = Char('-');
        out[pos++] = Char(digits[bytes[i] >> 4]);
        out[pos++] = Char(digits[bytes[i] & 0xF]);
    }
    out[pos++] = Char('}');
    out[pos] = Char(0);
}

// The COM API insists on braces.
bool ParseBraced(LPCOLESTR text, GUID& out)
{
    if (!text)
        return false;
    std::u16string_view s(text);
    // The length is tested first, so the 36-character form without braces fails here whatever
    // ParseGuidText accepts.
    return s.size() == kGuidChars && comrt_detail::ParseGuidText(s, out);
}

HRESULT AllocText(REFGUID g, LPOLESTR* out)
{
    if (!out)
        return E_INVALIDARG;
    *out = static_cast<LPOLESTR>(CoTaskMemAlloc((kGuidChars + 1) * sizeof(OLECHAR)));
    if (!*out)
        return E_OUTOFMEMORY;
    Format(g, *out);
    return S_OK;
}

} // namespace

bool GuidFromString(std::string_view text, GUID& out) noexcept
{
    // Parsed into a local, so `out` keeps its old value when the text is malformed.
    GUID g{};
    if (!comrt_detail::ParseGuidText(text, g))
        return false;
    out = g;
    return true;
}

std::string GuidToString(REFGUID guid)
{
    char buf[kGuidChars + 1];
    Format(guid, buf);
    return std::string(buf, kGuidChars);
}

int StringFromGUID2(REFGUID rguid, LPOLESTR lpsz, int cchMax)
{
    // A buffer that is too small is left untouched; there is no truncated form.
    if (!lpsz || cchMax < kGuidChars + 1)
        return 0;
    Format(rguid, lpsz);
    // The count includes the terminator: 39.
    return kGuidChars + 1;
}

HRESULT StringFromCLSID(REFCLSID rclsid, LPOLESTR* lplpsz)
{
    return AllocText(rclsid, lplpsz);
}

HRESULT StringFromIID(REFIID rclsid, LPOLESTR* lplpsz)
{
    return AllocText(rclsid, lplpsz);
}

HRESULT CLSIDFromString(LPCOLESTR lpsz, LPCLSID pclsid)
{
    if (!pclsid)
        return E_INVALIDARG;
    if (!lpsz) {
        *pclsid = GUID_NULL;
        return S_OK; // Windows: a null string names CLSID_NULL
    }
    GUID g{};
    if (!ParseBraced(lpsz, g)) {
        *pclsid = GUID_NULL;
        return CO_E_CLASSSTRING;
    }
    *pclsid = g;
    return S_OK;
}

HRESULT IIDFromString(LPCOLESTR lpsz, LPIID lpiid)
{
    if (!lpiid)
        return E_INVALIDARG;
    if (!lpsz) {
        *lpiid = GUID_NULL;
        return S_OK;
    }
    GUID g{};
    if (!ParseBraced(lpsz, g)) {
        *lpiid = GUID_NULL;
        // The same malformed text yields CO_E_CLASSSTRING from CLSIDFromString.
        return E_INVALIDARG;
    }
    *lpiid = g;
    return S_OK;
}
