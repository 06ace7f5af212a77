#pragma once
// Readers of the typed list reads: numbers as the "%e" conversion reads them, and strings
// between separator characters. They are templates over the buffer type, so that a list read
// from the session's own (final) buffer costs an inline character fetch per byte, with no
// virtual call and no allocation per element.

#include <charconv>
#include <string>
#include <string_view>

#include <comrt/com.h>

#include "io/format/ScanNumbers.h"
#include "io/session/IIoBuffer.h"

// The width limit of one number of a list or of a number read.
inline constexpr int kNumberWidth = 100;

inline bool IsSeparator(std::string_view separators, char c) { return separators.find(c) != std::string_view::npos; }

// One real number, as "%e" with the width limit reads it: leading blanks skipped; sign,
// digits, fraction, exponent taken; the character that ended the number given back. S_OK
// when the number ended the reply, IO_S_MORE_DATA when input remains; E_UNEXPECTED when no
// number stands there.
template <class Buffer> HRESULT ScanReal(Buffer& buffer, double& value)
{
    enum class State { Start, Mantissa, Fraction, ExponentMark, Exponent } state = State::Start;
    char text[kNumberWidth];
    int taken = 0;
    bool lastTaken = false;
    HRESULT status = IO_S_MORE_DATA;
    while (status == IO_S_MORE_DATA && taken < kNumberWidth) {
        char c = 0;
        status = buffer.ReadChar(&c);
        if (FAILED(status)) {
            return status;
        }
        bool take = true;
        if (c >= '0' && c <= '9') {
            if (state == State::Start) {
                state = State::Mantissa;
            } else if (state == State::ExponentMark) {
                state = State::Exponent;
            }
        } else if (c == '+' || c == '-') {
            if (state == State::Start) {
                state = State::Mantissa;
            } else if (state == State::ExponentMark) {
                state = State::Exponent;
            } else {
                take = false;
            }
        } else if (c == '.') {
            take = state == State::Start || state == State::Mantissa;
            if (take) {
                state = State::Fraction;
            }
        } else if (c == 'e' || c == 'E') {
            take = state == State::Mantissa || state == State::Fraction;
            if (take) {
                state = State::ExponentMark;
            }
        } else if (state == State::Start && IsScanSpace(c)) {
            lastTaken = false;
            continue;
        } else {
            take = false;
        }
        lastTaken = take;
        if (!take) {
            break;
        }
        text[taken++] = c;
    }
    if (taken < kNumberWidth && !lastTaken) {
        status = PushBack(buffer);
        if (FAILED(status)) {
            return status;
        }
    }

    // from_chars takes no plus sign; the grammar above allows at most one, in front.
    const char* first = text;
    const char* last = text + taken;
    if (first != last && *first == '+') {
        ++first;
    }
    const auto [end, error] = std::from_chars(first, last, value);
    if (error == std::errc::result_out_of_range) {
        // Overflow and underflow follow the scanf engine's own conversion.
        const HRESULT hr = TextToNumber(std::string_view(text, static_cast<std::size_t>(taken)), 10, value);
        return FAILED(hr) ? hr : status;
    }
    return error == std::errc() ? status : E_UNEXPECTED;
}

// A list of numbers: each number is stored through sink (Store(double) -> HRESULT, Full()),
// then blanks that are not separators are skipped; a separator continues the list, any other
// character ends it (and stays consumed). Ends at the end of the reply or when the sink is full.
// A failed read or store is returned at once, leaving the rest of the reply unread.
template <class Buffer, class Sink> HRESULT ReadNumberList(Buffer& buffer, std::string_view separators, Sink& sink)
{
    HRESULT status = IO_S_MORE_DATA;
    while (status == IO_S_MORE_DATA && !sink.Full()) {
        double value = 0;
        HRESULT hr = ScanReal(buffer, value);
        if (FAILED(hr)) {
            return hr;
        }
        const HRESULT stored = sink.Store(value);
        if (FAILED(stored)) {
            return stored;
        }
        if (hr != IO_S_MORE_DATA) {
            return S_OK;
        }
        char c = 0;
        do {
            status = buffer.ReadChar(&c);
            if (FAILED(status)) {
                return status;
            }
        } while (status == IO_S_MORE_DATA && IsScanSpace(c) && !IsSeparator(separators, c));
        if (!IsSeparator(separators, c)) {
            return S_OK;
        }
    }
    return S_OK;
}

// A list of strings: characters up to a separator, a NUL or the end of the reply make one
// string; empty strings are skipped. Each string goes to sink (Store(std::string&, bool last)
// -> HRESULT, Full()); last is true when the reply has ended. After a blank separator, further
// blanks are dropped; the first other character continues the list (a separator is consumed,
// anything else starts the next string).
template <class Buffer, class Sink> HRESULT ReadStringList(Buffer& buffer, std::string_view separators, Sink& sink)
{
    std::string text;
    HRESULT status = IO_S_MORE_DATA;
    bool carried = false; // c holds the first character of the next string
    char c = 0;
    while (status == IO_S_MORE_DATA && !sink.Full()) {
        text.clear();
        bool pending = false;
        while (status == IO_S_MORE_DATA || carried) {
            if (!carried) {
                status = buffer.ReadChar(&c);
                if (FAILED(status)) {
                    return status;
                }
            }
            carried = false;
            if (c == '\0') {
                break; // a NUL ends the string and the list
            }
            if (IsSeparator(separators, c)) {
                pending = status == IO_S_MORE_DATA;
                break;
            }
            text.push_back(c);
        }
        if (!text.empty()) {
            const HRESULT hr = sink.Store(text, status != IO_S_MORE_DATA);
            if (FAILED(hr)) {
                return hr;
            }
        }
        if (!pending) {
            return S_OK;
        }
        if (IsScanSpace(c)) {
            char next = 0;
            do {
                status = buffer.ReadChar(&next);
                if (FAILED(status)) {
                    return status;
                }
            } while (status == IO_S_MORE_DATA && IsScanSpace(next));
            if (IsScanSpace(next)) {
                return S_OK; // only blanks up to the end of the reply
            }
            if (!IsSeparator(separators, next)) {
                c = next;
                carried = true;
            }
        }
    }
    return S_OK;
}
