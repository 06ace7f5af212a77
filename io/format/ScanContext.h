#pragma once
// What every scanf conversion works with, and the conversions themselves (one per token
// type). Each one returns the status of its last read: 0x00040102 while more input
// follows, S_OK when the reply has ended, or a failure.

#include "io/format/FormatArgs.h"
#include "io/format/ReadConversion.h"
#include "io/format/ReadTokens.h"
#include "io/format/IIoBuffer.h"
#include "contracts/IEnumFormatter.h"

#include <comrt/com.h>

#include <string>

struct CScanContext {
    IIoBuffer& buffer;
    IEnumFormatter* formatter; // may be null: enumeration conversions then fail
    CFormatArgs& args;
    std::string& text; // reused number and field text: no allocation per element
};

HRESULT ScanLiteralToken(CScanContext& ctx, const ReadToken& token);
HRESULT ScanIntegerToken(CScanContext& ctx, const ReadToken& token);
HRESULT ScanFloatToken(CScanContext& ctx, const ReadToken& token);
HRESULT ScanIntegerArrayToken(CScanContext& ctx, const ReadToken& token);
HRESULT ScanFloatArrayToken(CScanContext& ctx, const ReadToken& token);
HRESULT ScanBinaryBlockToken(CScanContext& ctx, const ReadToken& token);
HRESULT ScanRawBinaryToken(CScanContext& ctx, const ReadToken& token);
HRESULT ScanCharToken(CScanContext& ctx, const ReadToken& token);
HRESULT ScanStringToken(CScanContext& ctx, const ReadToken& token); // %T %t %s %[...]
HRESULT ScanStringArrayToken(CScanContext& ctx, const ReadToken& token);
HRESULT ScanEnumToken(CScanContext& ctx, const ReadToken& token); // %{Name}s and %{Name}[...]
HRESULT ScanEnumArrayToken(CScanContext& ctx, const ReadToken& token);
