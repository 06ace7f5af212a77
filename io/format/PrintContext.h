#pragma once
// What every printf conversion works with, and the conversions themselves (one per
// token type). Each one reads its arguments, formats and writes through the buffer.

#include "io/format/FormatArgs.h"
#include "io/format/WriteConversion.h"
#include "io/format/WriteTokens.h"
#include "io/format/IIoBuffer.h"
#include "contracts/IEnumFormatter.h"

#include <comrt/com.h>

#include <string>
#include <string_view>

struct CPrintContext {
    IIoBuffer& buffer;
    IEnumFormatter* formatter; // may be null: enumeration conversions then fail
    CFormatArgs& args;
    std::string& scratch; // reused text space: no allocation per element
};

// Writes text with one WriteString; E_UNEXPECTED when the buffer takes fewer characters.
HRESULT WriteText(IIoBuffer& buffer, const std::string& text);
// Writes one array separator with WriteChar (the end flag stays clear).
HRESULT WriteSeparator(IIoBuffer& buffer, char separator);

// One value, formatted by the conv and written.
template <typename T>
HRESULT PrintNumber(CPrintContext& ctx, const WriteConversion& conv, T value);
// One string: quoting, precision and width, then written. Text after an embedded NUL
// is not part of it (as C's %s sees the text).
HRESULT PrintQuotedString(CPrintContext& ctx, const WriteConversion& conv, std::string_view text);
HRESULT PrintBstr(CPrintContext& ctx, const WriteConversion& conv, BSTR text);
HRESULT PrintEnumValue(CPrintContext& ctx, const WriteConversion& conv, LONG value);

HRESULT PrintLiteralToken(CPrintContext& ctx, const WriteToken& token);
HRESULT PrintIntegerToken(CPrintContext& ctx, const WriteToken& token);
HRESULT PrintFloatToken(CPrintContext& ctx, const WriteToken& token);
HRESULT PrintCharToken(CPrintContext& ctx, const WriteToken& token);
HRESULT PrintStringToken(CPrintContext& ctx, const WriteToken& token);
HRESULT PrintEnumToken(CPrintContext& ctx, const WriteToken& token);
HRESULT PrintIntegerArrayToken(CPrintContext& ctx, const WriteToken& token);
HRESULT PrintFloatArrayToken(CPrintContext& ctx, const WriteToken& token);
HRESULT PrintStringArrayToken(CPrintContext& ctx, const WriteToken& token);
HRESULT PrintEnumArrayToken(CPrintContext& ctx, const WriteToken& token);
HRESULT PrintBinaryBlockToken(CPrintContext& ctx, const WriteToken& token);
HRESULT PrintRawBinaryToken(CPrintContext& ctx, const WriteToken& token);
