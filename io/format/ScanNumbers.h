#pragma once
// Number readers of the scanf side. They are templates over the buffer type, so that a
// list read from the session's own (final) buffer makes no virtual call per character.

#include "io/format/FieldReader.h"
#include "io/format/ReadConversion.h"

#include <comrt/com.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

// Converts number text in the radix into the type, with its range. E_UNEXPECTED when no
// digits stand at the start or the value does not fit. Text after the number is ignored.
HRESULT TextToNumber(std::string_view text, int radix, BYTE& value);
HRESULT TextToNumber(std::string_view text, int radix, short& value);
HRESULT TextToNumber(std::string_view text, int radix, LONG& value);
HRESULT TextToNumber(std::string_view text, int radix, int64_t& value);
HRESULT TextToNumber(std::string_view text, int radix, float& value);
HRESULT TextToNumber(std::string_view text, int radix, double& value);

template <typename Buffer>
HRESULT PushBack(Buffer& buffer)
{
    HRESULT hr = buffer.UnreadChar();
    return FAILED(hr) ? hr : IO_S_MORE_DATA;
}

// "#H", "#Q" or "#B" after optional white space.
template <typename Buffer>
HRESULT ExpectHashPrefix(Buffer& buffer, char letter)
{
    char c = 0;
    HRESULT status;
    do {
        status = buffer.ReadChar(&c);
        if (FAILED(status))
            return status;
    } while (IsScanSpace(c) && status == IO_S_MORE_DATA);
    if (c != '#' || status != IO_S_MORE_DATA)
        return E_UNEXPECTED;
    status = buffer.ReadChar(&c);
    if (FAILED(status))
        return status;
    return c == letter ? status : E_UNEXPECTED;
}

// A real-number text: sign, digits, fraction, exponent; leading white space skipped.
template <typename Buffer, typename T>
HRESULT ScanDecimal(Buffer& buffer, int width, T& value, std::string& text)
{
    enum class State { Start, Mantissa, Fraction, ExponentMark, Exponent } state = State::Start;
    text.clear();
    int taken = 0;
    bool lastTaken = false;
    bool widthReached = false;
    HRESULT status = IO_S_MORE_DATA;
    char c = 0;
    while (status == IO_S_MORE_DATA) {
        if (taken == width) {
            widthReached = true;
            break;
        }
        status = buffer.ReadChar(&c);
        if (FAILED(status))
            return status;
        bool take = true;
        if (c == '+' || c == '-') {
            if (state == State::Start)
                state = State::Mantissa;
            else if (state == State::ExponentMark)
                state = State::Exponent;
            else
                take = false;
        } else if (c == '.') {
            if (state == State::Start || state == State::Mantissa)
                state = State::Fraction;
            else
                take = false;
        } else if (c == 'e' || c == 'E') {
            if (state == State::Mantissa || state == State::Fraction)
                state = State::ExponentMark;
            else
                take = false;
        } else if (c >= '0' && c <= '9') {
            if (state == State::Start)
                state = State::Mantissa;
            else if (state == State::ExponentMark)
                state = State::Exponent;
        } else if (state == State::Start && IsScanSpace(c)) {
            lastTaken = false;
            continue;
        } else {
            take = false;
        }
        lastTaken = take;
        if (!take)
            break;
        text.push_back(c);
        ++taken;
    }
    if (!widthReached && !lastTaken) {
        status = PushBack(buffer);
        if (FAILED(status))
            return status;
    }
    HRESULT hr = TextToNumber(text, 10, value);
    return FAILED(hr) ? hr : status;
}

// "#H" hexadecimal, "#Q" octal or "#B" binary digits (no width), or a decimal form.
template <typename Buffer, typename T>
HRESULT ScanIeeeNumber(Buffer& buffer, char format, int width, T& value, std::string& text)
{
    if (format == '1' || format == '2' || format == '3')
        return ScanDecimal(buffer, width, value, text);
    const int radix = format == 'H' ? 16 : format == 'Q' ? 8 : format == 'B' ? 2 : 0;
    if (radix == 0)
        return E_UNEXPECTED;
    HRESULT status = ExpectHashPrefix(buffer, format);
    if (FAILED(status))
        return status;
    text.clear();
    char c = 0;
    bool lastDigit = true;
    while (status == IO_S_MORE_DATA) {
        status = buffer.ReadChar(&c);
        if (FAILED(status))
            return status;
        lastDigit = IsRadixDigit(c, radix);
        if (!lastDigit)
            break;
        text.push_back(c);
    }
    if (!lastDigit) {
        status = PushBack(buffer);
        if (FAILED(status))
            return status;
    }
    HRESULT hr = TextToNumber(text, radix, value);
    return FAILED(hr) ? hr : status;
}

// An integer in the radix of the conversion letter (x 16, o 8, else 10), at most width
// characters; an IEEE form when the conversion names one.
template <typename Buffer, typename T>
HRESULT ScanInteger(Buffer& buffer, const ReadConversion& conv, int width, T& value, std::string& text)
{
    if (conv.ieee)
        return ScanIeeeNumber(buffer, conv.ieee, width, value, text);
    const int radix = conv.conversion == 'x' ? 16 : conv.conversion == 'o' ? 8 : 10;
    text.clear();
    char c = 0;
    HRESULT status;
    do {
        status = buffer.ReadChar(&c);
        if (FAILED(status))
            return status;
    } while (IsScanSpace(c) && status == IO_S_MORE_DATA);
    text.push_back(c);
    int taken = 1;

    auto next = [&]() -> HRESULT {
        if (status != IO_S_MORE_DATA)
            return E_UNEXPECTED; // the reply ended where a digit must follow
        status = buffer.ReadChar(&c);
        if (FAILED(status))
            return status;
        text.push_back(c);
        ++taken;
        return S_OK;
    };
    if (c == '+' || c == '-') {
        if (width == 1)
            return E_UNEXPECTED;
        if (HRESULT hr = next(); FAILED(hr))
            return hr;
        if (!IsRadixDigit(c, radix))
            return E_UNEXPECTED;
    }
    if (radix == 16 && c == '0' && status == IO_S_MORE_DATA && taken != width) {
        if (HRESULT hr = next(); FAILED(hr))
            return hr;
        if (c == 'x') {
            if (taken == width)
                return E_UNEXPECTED;
            if (HRESULT hr = next(); FAILED(hr))
                return hr;
            if (!IsRadixDigit(c, radix))
                return E_UNEXPECTED;
        }
    }
    while (status == IO_S_MORE_DATA && taken != width && IsRadixDigit(c, radix)) {
        status = buffer.ReadChar(&c);
        if (FAILED(status))
            return status;
        if (IsRadixDigit(c, radix)) {
            text.push_back(c);
            ++taken;
        }
    }
    if (!IsRadixDigit(c, radix)) {
        status = PushBack(buffer);
        if (FAILED(status))
            return status;
    }
    HRESULT hr = TextToNumber(text, radix, value);
    return FAILED(hr) ? hr : status;
}

// The reader of an element type: integers by ScanInteger, reals by ScanDecimal (or an
// IEEE form).
template <typename Buffer, typename T>
HRESULT ScanNumber(Buffer& buffer, const ReadConversion& conv, int width, T& value, std::string& text)
{
    if constexpr (std::is_floating_point_v<T>) {
        if (conv.ieee)
            return ScanIeeeNumber(buffer, conv.ieee, width, value, text);
        return ScanDecimal(buffer, width, value, text);
    } else {
        return ScanInteger(buffer, conv, width, value, text);
    }
}
