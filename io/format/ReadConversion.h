#pragma once
// A scanf conversion as written in a format, parsed once per token. '#' takes its value from an
// int pointer argument; the last such pointer receives the count of what was read.

#include "io/format/FormatArgs.h"
#include "io/format/ReadTokens.h"

#include <string_view>

struct ReadConversion {
    char conversion = 'd';
    bool suppress = false;       // '*': read, but store nothing and fetch no destination
    int width = -1;              // -1: none (a written 0 counts as none)
    int digits = -1;             // the first number of the conversion as written or expanded, -1 none
    bool widthFromHash = false;  // the width came from a '#'
    int* countPointer = nullptr; // the int of the last '#'
    char ieee = 0;               // '1' '2' '3' 'H' 'Q' 'B' after '@'
    char size = 0;               // size letter before the conversion letter
    bool array = false;
    char separators[8] = {','}; // the separator set, NUL-terminated; each of the seven characters at most once
    int count = -1;             // element count, -1 none
    bool safeArray = false;     // $S
    char stringKind = 0;        // 'B' or 'C'
    char quote = 0;             // 'q' or 'Q'
    char byteOrder = 0;         // 'b' or 'l'
    std::string_view enumName;  // trimmed
    std::string_view scanset;   // "[...]" including the brackets
};

// Parses the token; takes one int pointer argument per '#' (even when suppressed). A null
// pointer or a negative value behind a '#' gives E_INVALIDARG.
HRESULT ExpandReadSpec(const ReadToken& token, CFormatArgs& args, ReadConversion& conv);

// True when c is one of the separators.
bool IsSeparator(const ReadConversion& conv, char c);
