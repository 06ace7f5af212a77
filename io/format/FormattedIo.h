#pragma once
// The formatted-I/O engine: printf- and scanf-style formatting over IIoBuffer with the
// IEEE 488.2 number formats, arrays, binary blocks, raw binary data and %{EnumName}s fields.
//
// Argument conventions (the list is read strictly in token order; '*' arguments first):
//   integers  %d (and l): int32   %hd: int (low 16 bits)   %bd: int (low 8 bits)   %Id: int64_t
//   reals     %f %lf %Lf: double
//   %c: int   %s: const char*   %$Bs: BSTR   %$Cs: const std::string*
//   %{Name}s: int (VARIANT_BOOL for the name VARIANT_BOOL, else a 32-bit value)
//   arrays, blocks, raw binary: a pointer to the first element, or SAFEARRAY* with $S
//     (%,s: const char* const*, %,$Bs: const BSTR*, %,$Cs: const std::string*)
// Scanf takes pointers: %d LONG*, %hd short*, %bd BYTE*, %Id int64_t*, %f float*, %lf and
// %Lf double*, %{VARIANT_BOOL}s VARIANT_BOOL*, other %{Name}s LONG*; %s %T %t %[..] char*
// (a width is required), %$Cs std::string*, %$Bs BSTR*; lists and blocks a pointer to the
// first element (string lists: char** with a width, BSTR*, std::string*), or SAFEARRAY**
// with $S; '#' an int* (width or count in, count stored out).

#include "io/format/IIoBuffer.h"
#include "io/format/PreparedFormat.h"
#include "contracts/IEnumFormatter.h"

#include <comrt/com.h>

#include <cstdarg>
#include <string>
#include <string_view>

class CFormattedIo {
public:
    class CCStringWriter;

    // Formats into buffer. E_INVALIDARG without a buffer; E_UNEXPECTED, with nothing
    // written, for a format that does not cut into tokens. Otherwise the result of the
    // last conversion; the output of the tokens before a failing one stays written.
    // The format counts up to its first NUL. args is advanced past what was consumed.
    static HRESULT Printf(IIoBuffer* buffer, IEnumFormatter* formatter, std::string_view format, va_list* args);
    // The same with the format cut into tokens beforehand.
    static HRESULT Printf(IIoBuffer* buffer, IEnumFormatter* formatter, const CPreparedFormat& format, va_list* args);

    // Reads a reply from buffer following format and stores through the pointer arguments
    // (one int* per '#', then the destination unless the conversion is suppressed with '*').
    // 0x00040102 when every conversion was made and input remains; S_OK when the reply ended
    // (the conversions after that point are skipped and fetch no arguments); E_UNEXPECTED,
    // with nothing read, for a format that does not cut into tokens, and for input that does
    // not match the format; E_INVALIDARG without a buffer or for a null argument.
    static HRESULT Scanf(IIoBuffer* buffer, IEnumFormatter* formatter, std::string_view format, va_list* args);

    // Appends the formatted text to target (which is not cleared first).
    static HRESULT FormatToString(std::string& target, IEnumFormatter* formatter, const char* format, ...);
    static HRESULT FormatPreparedToString(std::string& target, IEnumFormatter* formatter, const CPreparedFormat* format,
                                          ...);
    static HRESULT VFormatToString(std::string& target, IEnumFormatter* formatter, std::string_view format,
                                   va_list* args);
};
