#pragma once
// Number readers of the scanf side. They are templates over the buffer type, so that a
// list read from the session's own (final) buffer makes no virtual call per character.

#include "io/format/FieldReader.h"
#include "io/format/ReadConversion.h"

#include <comrt/com.h>

#include <array>
#include <charconv>
#include <cmath>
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
// A decimal number that is the whole text: blanks and line ends may stand around it, nothing else. E_UNEXPECTED
// otherwise, so that a number with anything behind it (a flipped byte, a second reply) is never taken for its prefix.
HRESULT WholeTextToNumber(std::string_view text, double& value);
// A decimal integer (NR1: an optional sign and digits) that is the whole text, as above.
HRESULT WholeTextToInteger(std::string_view text, LONG& value);

template <typename Buffer>
HRESULT PushBack(Buffer& buffer)
{
    HRESULT hr = buffer.UnreadChar();
    return FAILED(hr) ? hr : IO_S_MORE_DATA;
}

// The text of one number as it is read: on the stack while it is short (every usual
// number), in the caller's reusable string beyond that.
class CNumberText {
public:
    explicit CNumberText(std::string& spill) : m_spill(spill) {}
    CNumberText(const CNumberText&) = delete;
    CNumberText& operator=(const CNumberText&) = delete;

    void Push(char c)
    {
        if (m_size < sizeof m_local)
            m_local[m_size++] = c;
        else
            Spill(c);
    }
    std::string_view View() const { return m_spilled ? std::string_view(m_spill) : std::string_view(m_local, m_size); }

private:
    void Spill(char c)
    {
        if (!m_spilled) {
            m_spill.assign(m_local, m_size);
            m_spilled = true;
        }
        m_spill.push_back(c);
    }

    char m_local[96];
    std::size_t m_size = 0;
    bool m_spilled = false;
    std::string& m_spill;
};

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

namespace number_text {

// The decimal reader's states and what each kind of character does in them: the next
// state, kStop (the character ends the number) or kSkip (white space before the number).
enum : int8_t {
    kStart,
    kMantissa,
    kFraction,
    kExponentMark,
    kExponent,
    kStop = -1,
    kSkip = -2
};
enum : uint8_t {
    kSign,
    kDot,
    kE,
    kDigit,
    kSpace,
    kOther,
    kClasses
};

inline constexpr int8_t kNext[5][kClasses] = {
    //           sign        dot        e / E           digit       space  other
    /* start */ {kMantissa, kFraction, kStop, kMantissa, kSkip, kStop},
    /* mant. */ {kStop, kFraction, kExponentMark, kMantissa, kStop, kStop},
    /* frac. */ {kStop, kStop, kExponentMark, kFraction, kStop, kStop},
    /* mark  */ {kExponent, kStop, kStop, kExponent, kStop, kStop},
    /* exp.  */ {kStop, kStop, kStop, kExponent, kStop, kStop},
};

constexpr std::array<uint8_t, 256> MakeClasses()
{
    std::array<uint8_t, 256> classes{};
    for (auto& c : classes)
        c = kOther;
    classes['+'] = classes['-'] = kSign;
    classes['.'] = kDot;
    classes['e'] = classes['E'] = kE;
    for (int c = '0'; c <= '9'; ++c)
        classes[c] = kDigit;
    for (int c : {' ', '\t', '\n', '\v', '\f', '\r'})
        classes[c] = kSpace;
    return classes;
}
inline constexpr std::array<uint8_t, 256> kClass = MakeClasses();

// The state after c in state: digits inside a number keep it (the common case skips the tables).
inline int NextState(int state, char c)
{
    const bool digit = static_cast<unsigned char>(c - '0') < 10;
    return digit && (state == kMantissa || state == kFraction || state == kExponent)
               ? state
               : kNext[state][kClass[static_cast<unsigned char>(c)]];
}

} // namespace number_text

// A real-number text: sign, digits, fraction, exponent; leading white space skipped.
template <typename Buffer, typename T>
HRESULT ScanDecimal(Buffer& buffer, int width, T& value, std::string& spill)
{
    using namespace number_text;
    CNumberText text(spill);
    int state = kStart;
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
        const int next = NextState(state, c);
        lastTaken = next >= 0;
        if (next == kStop)
            break;
        if (next == kSkip)
            continue;
        state = next;
        text.Push(c);
        ++taken;
    }
    if (!widthReached && !lastTaken) {
        status = PushBack(buffer);
        if (FAILED(status))
            return status;
    }
    HRESULT hr = TextToNumber(text.View(), 10, value);
    return FAILED(hr) ? hr : status;
}

// ScanDecimal without a width over bytes already in memory: true when the number ends at a
// character before data + size (which then stays unread) and converts; used is what it took.
// False (nothing taken) when more bytes might continue the number or the text is no number:
// the caller then reads it with ScanDecimal, which gives the same value or error.
template <typename T>
bool ScanDecimalInPlace(const char* data, int size, T& value, int& used)
{
    const char* const end = data + size;
    const char* p = data;
    while (p < end && IsScanSpace(*p))
        ++p;
    const char* const start = p;
    // from_chars reads exactly ScanDecimal's text, except that it takes no '+', does take "inf"
    // and "nan", and leaves a bare exponent mark ("1e", "1e+") that ScanDecimal takes: those
    // go the long way.
    if (p < end && *p == '+') {
        ++p;
        if (p < end && (*p == '+' || *p == '-'))
            return false;
    }
    const char* first = p < end && *p == '-' ? p + 1 : p;
    if (first == end || !(static_cast<unsigned char>(*first - '0') < 10 || *first == '.'))
        return false;
    double parsed = 0;
    const auto result = std::from_chars(p, end, parsed);
    if (result.ec != std::errc{} || result.ptr == end || *result.ptr == 'e' || *result.ptr == 'E' || std::isinf(parsed))
        return false;
    if constexpr (std::is_same_v<T, double>) {
        value = parsed;
    } else if (FAILED(TextToNumber(std::string_view(start, static_cast<std::size_t>(result.ptr - start)), 10, value))) {
        return false;
    }
    used = static_cast<int>(result.ptr - data);
    return true;
}

// "#H" hexadecimal, "#Q" octal or "#B" binary digits (no width), or a decimal form.
template <typename Buffer, typename T>
HRESULT ScanIeeeNumber(Buffer& buffer, char format, int width, T& value, std::string& spill)
{
    if (format == '1' || format == '2' || format == '3')
        return ScanDecimal(buffer, width, value, spill);
    const int radix = format == 'H' ? 16 : format == 'Q' ? 8 : format == 'B' ? 2 : 0;
    if (radix == 0)
        return E_UNEXPECTED;
    HRESULT status = ExpectHashPrefix(buffer, format);
    if (FAILED(status))
        return status;
    CNumberText text(spill);
    char c = 0;
    bool lastDigit = true;
    while (status == IO_S_MORE_DATA) {
        status = buffer.ReadChar(&c);
        if (FAILED(status))
            return status;
        lastDigit = IsRadixDigit(c, radix);
        if (!lastDigit)
            break;
        text.Push(c);
    }
    if (!lastDigit) {
        status = PushBack(buffer);
        if (FAILED(status))
            return status;
    }
    HRESULT hr = TextToNumber(text.View(), radix, value);
    return FAILED(hr) ? hr : status;
}

// An integer in the radix of the conversion letter (x 16, o 8, else 10), at most width
// characters; an IEEE form when the conversion names one.
template <typename Buffer, typename T>
HRESULT ScanInteger(Buffer& buffer, const ReadConversion& conv, int width, T& value, std::string& spill)
{
    if (conv.ieee)
        return ScanIeeeNumber(buffer, conv.ieee, width, value, spill);
    const int radix = conv.conversion == 'x' ? 16 : conv.conversion == 'o' ? 8 : 10;
    CNumberText text(spill);
    char c = 0;
    HRESULT status;
    do {
        status = buffer.ReadChar(&c);
        if (FAILED(status))
            return status;
    } while (IsScanSpace(c) && status == IO_S_MORE_DATA);
    text.Push(c);
    int taken = 1;

    auto next = [&]() -> HRESULT {
        if (status != IO_S_MORE_DATA)
            return E_UNEXPECTED; // the reply ended where a digit must follow
        status = buffer.ReadChar(&c);
        if (FAILED(status))
            return status;
        text.Push(c);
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
            text.Push(c);
            ++taken;
        }
    }
    if (!IsRadixDigit(c, radix)) {
        status = PushBack(buffer);
        if (FAILED(status))
            return status;
    }
    HRESULT hr = TextToNumber(text.View(), radix, value);
    return FAILED(hr) ? hr : status;
}

// The reader of an element type: integers by ScanInteger, reals by ScanDecimal (or an
// IEEE form).
template <typename Buffer, typename T>
HRESULT ScanNumber(Buffer& buffer, const ReadConversion& conv, int width, T& value, std::string& spill)
{
    if constexpr (std::is_floating_point_v<T>) {
        if (conv.ieee)
            return ScanIeeeNumber(buffer, conv.ieee, width, value, spill);
        return ScanDecimal(buffer, width, value, spill);
    } else {
        return ScanInteger(buffer, conv, width, value, spill);
    }
}
