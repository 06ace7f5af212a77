/*
 * Reads one text field of a reply, a character at a time, and builds the sets that decide where it
 * ends. ParseScanset turns a bracketed token into a single terminator or a CScanset; either can
 * serve in the FieldEnd that ReadField consults for characters outside quotes. The read status
 * steers the loop: only IO_S_MORE_DATA allows another read, so S_OK or a failure stops the field.
 */
#include "io/format/FieldReader.h"

bool IsRadixDigit(char c, int radix)
{
    switch (radix) {
    case 2:
        return c == '0' || c == '1';
    case 8:
        return c >= '0' && c <= '7';
    case 10:
        return c >= '0' && c <= '9';
    case 16:
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    default:
        return false;
    }
}

void CScanset::Parse(std::string_view bracketed)
{
    m_members.reset();
    std::string_view body = bracketed.substr(1, bracketed.size() - 2);
    bool negate = !body.empty() && body[0] == '^';
    if (negate)
        body.remove_prefix(1);
    for (std::size_t i = 0; i < body.size(); ++i) {
        const auto lo = static_cast<unsigned char>(body[i]);
        // A '-' makes a range only with a character on both sides, so "0-9." gives the ten digits
        // and then '.', while the '-' in "a-" stands for itself. A reversed range such as "z-a"
        // adds nothing.
        if (i + 2 < body.size() && body[i + 1] == '-') {
            const auto hi = static_cast<unsigned char>(body[i + 2]);
            for (unsigned c = lo; c <= hi; ++c)
                m_members.set(c);
            i += 2;
        } else {
            m_members.set(lo);
        }
    }
    if (negate)
        m_members.flip();
    // Flipping a negated set would let NUL in, so it is taken out last.
    m_members.reset(0);
}

HRESULT ParseScanset(std::string_view text, char (&terminator)[2], CScanset& scanset, bool& isScanset)
{
    const std::size_t open = text.find('[');
    // The first ']' after the '[' closes the set, so ']' itself cannot be a member.
    const std::size_t close = open == std::string_view::npos ? open : text.find(']', open);
    if (close == std::string_view::npos)
        return E_INVALIDARG;
    terminator[0] = terminator[1] = '\0';
    const std::string_view body = text.substr(open + 1, close - open - 1);
    // "[^,]" leaves the body "^," and becomes the terminator ','. "[^,;]" has a longer body and
    // stays a scanset.
    if (body.size() == 2 && body[0] == '^') {
        terminator[0] = body[1];
        isScanset = false;
    } else {
        scanset.Parse(text.substr(open, close - open + 1));
        isScanset = true;
    }
    return S_OK;
}

HRESULT ReadField(IIoBuffer& buffer, int maxLength, const FieldEnd& end, unsigned flags, char* dest,
                  std::string* destString, FieldResult& result)
{
    result = FieldResult{};
    const bool hasDest = dest || destString;
    auto store = [&](char c) {
        if (maxLength >= 0 && result.stored >= maxLength)
            return;
        if (dest)
            dest[result.stored] = c;
        else if (destString)
            destString->push_back(c);
        ++result.stored;
    };

    // Starting as IO_S_MORE_DATA lets the first read happen. A limit of 0 reads nothing here, and
    // -1 never equals the count.
    HRESULT status = IO_S_MORE_DATA;
    int counted = 0;
    bool skipping = (flags & kFieldSkipSpace) != 0;
    bool inDouble = false;
    bool inSingle = false;
    char c = 0;
    while (status == IO_S_MORE_DATA && counted != maxLength) {
        status = buffer.ReadChar(&c);
        if (FAILED(status))
            return status;
        // Skipped white space does not count toward the limit.
        if (skipping && IsScanSpace(c))
            continue;
        skipping = false;
        if (!inDouble && !inSingle && end.IsTerminator(c)) {
            result.endedByChar = true;
            break;
        }
        // In quote mode the quotes and the text outside them are counted too, even where they are
        // not stored, so the limit applies to characters read.
        if (!(flags & kFieldQuotes)) {
            if (hasDest)
                store(c);
        } else if (c == '"' && !inSingle) {
            inDouble = !inDouble;
            if (hasDest && !(flags & kFieldDropQuotes))
                store(c);
        } else if (c == '\'' && !inDouble) {
            inSingle = !inSingle;
            if (hasDest && !(flags & kFieldDropQuotes))
                store(c);
        } else if ((inDouble || inSingle) && hasDest) {
            store(c);
        }
        ++counted;
    }
    result.end = c;

    if (hasDest) {
        // The kept ending character fits: a field that ended at a character stopped short
        // of the limit.
        if (result.endedByChar && status == IO_S_MORE_DATA && (flags & kFieldKeepEnd))
            store(c);
        // The NUL goes after the stored characters, so a buffer needs room for maxLength + 1.
        if (dest && (flags & kFieldAppendNul))
            dest[result.stored] = '\0';
    }
    if (status != IO_S_MORE_DATA)
        return status;

    if (result.endedByChar) {
        // Pushing the ending character back leaves it for the next read to see.
        if (!(flags & (kFieldKeepEnd | kFieldNeverPushBack))) {
            HRESULT hr = buffer.UnreadChar();
            if (FAILED(hr))
                return hr;
        }
        return IO_S_MORE_DATA;
    }
    // With a limit of 3, "abcdef,": "abc" is stored, "def" is dropped and the comma is consumed.
    // When blank is the only terminator, the whole run of white space goes as well, and the first
    // character after it is pushed back.
    if (counted == maxLength && (flags & kFieldDropRest)) {
        do {
            status = buffer.ReadChar(&c);
            if (status != IO_S_MORE_DATA)
                return status;
        } while (!end.IsTerminator(c));
        if (end.hasTerminators && end.terminators == " ") {
            do {
                status = buffer.ReadChar(&c);
                if (status != IO_S_MORE_DATA)
                    return status;
            } while (IsScanSpace(c));
            if (!(flags & kFieldNeverPushBack)) {
                HRESULT hr = buffer.UnreadChar();
                if (FAILED(hr))
                    return hr;
            }
        }
        result.end = c;
    }
    return status;
}
