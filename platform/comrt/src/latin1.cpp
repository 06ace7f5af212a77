// The one narrow <-> wide conversion: ISO-8859-1, so every byte survives a round trip through UTF-16.
#include <comrt/bstr.h>

namespace {

inline char16_t WidenUnit(char c)
{
    // Goes through unsigned char because plain char may be signed: byte 0xE9 must become 0x00E9,
    // not the sign-extended 0xFFE9.
    return static_cast<char16_t>(static_cast<unsigned char>(c));
}
inline char NarrowUnit(char16_t u)
{
    return u <= 0xFF ? static_cast<char>(static_cast<unsigned char>(u)) : '?';
}

} // namespace

std::u16string WidenLatin1(std::string_view narrow)
{
    std::u16string wide(narrow.size(), u'\0');
    for (size_t i = 0; i < narrow.size(); ++i)
        wide[i] = WidenUnit(narrow[i]);
    return wide;
}

std::string NarrowLatin1(std::u16string_view wide)
{
    std::string narrow(wide.size(), '\0');
    for (size_t i = 0; i < wide.size(); ++i)
        narrow[i] = NarrowUnit(wide[i]);
    return narrow;
}

BSTR SysAllocStringFromNarrow(std::string_view narrow)
{
    // Bounds the size in bytes, and so keeps the cast to UINT below from losing bits.
    if (narrow.size() > 0x7FFFFFF0u / sizeof(OLECHAR))
        return nullptr;
    // A null source only reserves the units; the loop below fills them.
    BSTR b = SysAllocStringLen(nullptr, static_cast<UINT>(narrow.size()));
    if (!b)
        return nullptr;
    for (size_t i = 0; i < narrow.size(); ++i)
        b[i] = WidenUnit(narrow[i]);
    return b;
}

std::string NarrowFromBstr(BSTR bstr)
{
    return NarrowLatin1(BstrView(bstr));
}

std::string NarrowFromOleStr(LPCOLESTR psz)
{
    return NarrowLatin1(OleStrView(psz));
}
