#pragma once
// The shared input primitive of the scanf conversions: one text field read character by
// character, ending at a terminator, at a character outside a scanset, at a length limit
// or at the end of the reply, with optional white-space skipping and quoting.

#include "io/format/IIoBuffer.h"

#include <comrt/com.h>

#include <bitset>
#include <string>
#include <string_view>

// Reader flags.
enum : unsigned {
    kFieldSkipSpace = 0x01,     // skip leading white space
    kFieldDropRest = 0x02,      // at the length limit, read and drop the rest of the field
    kFieldAppendNul = 0x04,     // NUL-terminate a character-buffer destination
    kFieldQuotes = 0x08,        // quote mode: only quoted text is stored; terminators inside quotes do not count
    kFieldDropQuotes = 0x10,    // in quote mode, do not store the quote characters
    kFieldWidthCounts = 0x20,   // (for the caller) the width counts characters
    kFieldNeverPushBack = 0x40, // never push the ending character back
    kFieldKeepEnd = 0x80,       // store the ending character too
};

// C's isspace in the "C" locale.
inline bool IsScanSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// '0'-'1', '0'-'7', decimal or hexadecimal digits for radix 2, 8, 10, 16; false otherwise.
bool IsRadixDigit(char c, int radix);

// Membership of a scanf scanset such as "[0-9.]" or "[^,;]": a leading '^' negates, "a-z"
// is a range, a '-' first or last is itself. NUL is never a member.
class CScanset {
public:
    void Parse(std::string_view bracketed); // the text from '[' through ']'
    bool Contains(char c) const { return c != '\0' && m_members.test(static_cast<unsigned char>(c)); }

private:
    std::bitset<256> m_members;
};

// What ends a field: a terminator set, or else a scanset, or else only the limit and the
// end of the reply.
struct FieldEnd {
    std::string_view terminators; // a NUL always ends a field that has a terminator set
    bool hasTerminators = false;
    const CScanset* scanset = nullptr;

    bool IsTerminator(char c) const
    {
        if (hasTerminators)
            return c == '\0' || terminators.find(c) != std::string_view::npos;
        return scanset && !scanset->Contains(c);
    }
};

// Splits a scanset token: "[^c]" (one excluded character) becomes the terminator set "c";
// anything else is a scanset. E_INVALIDARG without brackets.
HRESULT ParseScanset(std::string_view text, char (&terminator)[2], CScanset& scanset, bool& isScanset);

struct FieldResult {
    int stored = 0;           // characters stored
    char end = 0;             // the character that ended the field, or the last one read
    bool endedByChar = false; // a terminator or a character outside the scanset ended it
};

// Reads one field of at most maxLength counted characters (-1: no limit) into a character
// buffer, a string (appended to), or nowhere (both null). Returns the status of the last
// read (0x00040102 while more input follows, S_OK at the end of the reply) or a failure.
HRESULT ReadField(IIoBuffer& buffer, int maxLength, const FieldEnd& end, unsigned flags, char* dest,
                  std::string* destString, FieldResult& result);
