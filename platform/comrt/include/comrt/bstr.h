// BSTR: length-prefixed UTF-16 strings (the 32-bit byte length sits just before the characters; null != empty),
// and the ONE narrow <-> wide conversion of the platform: ISO-8859-1, byte n <-> unit n, units above 0xFF -> '?'.
#pragma once

#include <comrt/types.h>

#include <string>
#include <string_view>

BSTR SysAllocString(const OLECHAR* psz);               // null -> null
BSTR SysAllocStringLen(const OLECHAR* strIn, UINT ui); // null source -> ui zeroed characters
BSTR SysAllocStringByteLen(LPCSTR psz, UINT len);      // len bytes (odd allowed); null source -> zeroed bytes
INT SysReAllocString(BSTR* pbstr, const OLECHAR* psz); // TRUE on success; *pbstr untouched on failure
// psz == *pbstr: the string is resized in its own block, its first characters kept.
INT SysReAllocStringLen(BSTR* pbstr, const OLECHAR* psz, UINT len);
void SysFreeString(BSTR bstrString); // null allowed
UINT SysStringLen(BSTR pbstr);       // characters; 0 for null
UINT SysStringByteLen(BSTR bstr);    // bytes; 0 for null

// Narrow <-> wide (ISO-8859-1). Every conversion in the code base goes through these two.
std::u16string WidenLatin1(std::string_view narrow);
std::string NarrowLatin1(std::u16string_view wide);

// Conveniences built on the two above.
BSTR SysAllocStringFromNarrow(std::string_view narrow); // never null for an empty text; null only on exhaustion
std::string NarrowFromBstr(BSTR bstr);                  // null -> ""; embedded NULs kept
std::string NarrowFromOleStr(LPCOLESTR psz);            // up to the first NUL; null -> ""
std::u16string_view BstrView(BSTR bstr);                // the whole BSTR (SysStringLen characters); null -> empty
std::u16string_view OleStrView(LPCOLESTR psz);          // up to the first NUL; null -> empty
