#pragma once
// A printf conversion as written in a format, parsed once per token. The conversions format
// from these fields; the caller's text is never handed to a library formatter.

#include "io/format/ConversionText.h"
#include "io/format/FormatArgs.h"
#include "io/format/NumberText.h"
#include "io/format/WriteTokens.h"

#include <string_view>

struct WriteConversion {
    NumberStyle style;         // flags, width, precision and the conversion letter
    char ieee = 0;             // '1' '2' '3' 'H' 'Q' 'B' after '@', else 0
    char size = 0;             // size modifier: b h l I L z Z, else 0
    bool array = false;        // an array marker was given
    char separator = ',';      // printed between array elements
    int count = -1;            // element count of arrays, blocks and raw binary; -1 none
    bool safeArray = false;    // $S: the data argument is a SAFEARRAY
    char stringKind = 0;       // 'B' ($B, BSTR) or 'C' ($C, std::string), else 0
    char quote = 0;            // 'q' or 'Q', else 0
    char byteOrder = 0;        // 'b' (!ob) or 'l' (!ol), else 0
    std::string_view enumName; // trimmed name between the braces
};

// Parses the token and takes one int argument for each '*', left to
// right. A negative '*' width means left-justified (as in C); a negative '*' precision
// means no precision; a negative '*' count is refused (E_INVALIDARG). A number in the
// text too large for an int gives E_UNEXPECTED.
HRESULT ExpandWriteSpec(const WriteToken& token, CFormatArgs& args, WriteConversion& conv);

// The separator character of an array marker letter (",;:" themselves, s t r n blank,
// tab, carriage return, newline); 0 for anything else.
char SeparatorOf(char marker);
