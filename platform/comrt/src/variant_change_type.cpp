// VariantChangeType: the OLE Automation coercion rules between the scalar types and text.
// Integers keep their exact value; reals become integers rounding half to even; a value outside the target range
// is DISP_E_OVERFLOW; text that is no number is DISP_E_TYPEMISMATCH. Text is read and written in the "C" locale.
#include "variant_internal.h"

#include <comrt/bstr.h>
#include <comrt/unknown.h>

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

using comrt_variant::Dereference;
using comrt_variant::IsValidVariantType;

// Converts a VARIANT in two hops: the source is read into a Number, and the Number is then written
// in the target's form. VariantChangeTypeEx checks its arguments, takes a non-owning view of the
// source and hands it to Convert, which settles the empty, null, same-type, array, error and
// object cases before a number is read. What remains goes through ReadNumber and then ToSigned,
// ToUnsigned, ToReal, ToCurrency or FormatNumber. The result is built in a local VARIANT and
// replaces the destination only at the end, so the order of those last steps matters.
constexpr IID kIID_IDispatch = MakeGuid("{00020400-0000-0000-C000-000000000046}");

// A numeric value on its way between types.
struct Number {
    // `kind` says which member below holds the value; the others are not reset and must not be
    // read. UInt exists for values above the int64_t maximum, which Int cannot hold.
    enum Kind {
        Int,
        UInt,
        Real,
        Currency
    } kind = Int;
    int64_t i = 0;   // Int, Currency (scaled by 10 000)
    uint64_t u = 0;  // UInt
    double d = 0;    // Real
    // A float widened to double shows noise beyond its own precision: 0.1f would print as
    // 0.100000001490116 with 15 digits, but prints as 0.1 with 7.
    int digits = 15; // significant digits when written as text (7 for R4 sources)
};

// Powers of two are exact in a double, while 2^63 - 1 and 2^64 - 1 are not. The range checks
// therefore compare with an exclusive upper bound built here. `n` must not be negative, or the
// recursion has no end.
constexpr double Pow2(int n)
{
    return n == 0 ? 1.0 : 2.0 * Pow2(n - 1);
}

// Currency divided by 10 000, rounding half to even.
int64_t CurrencyToInteger(int64_t cy)
{
    // Division truncates toward zero, so the remainder has the sign of `cy` and each sign needs
    // its own branch. 25000 gives q = 2, r = 5000 and stays 2; 35000 gives q = 3, which is odd,
    // and becomes 4; -15000 becomes -2.
    int64_t q = cy / 10000, r = cy % 10000;
    if (r > 5000 || (r == 5000 && (q & 1)))
        ++q;
    else if (r < -5000 || (r == -5000 && (q & 1)))
        --q;
    return q;
}

// The value as a signed integer of `bits` bits, or DISP_E_OVERFLOW.
HRESULT ToSigned(const Number& n, int bits, int64_t& out)
{
    // 64 bits is a case of its own because the limits cannot be computed by shifting a signed
    // 64-bit one. For 8 bits the formulas give -128 and 127.
    const int64_t lo = bits == 64 ? std::numeric_limits<int64_t>::min() : -(int64_t(1) << (bits - 1));
    const int64_t hi = bits == 64 ? std::numeric_limits<int64_t>::max() : (int64_t(1) << (bits - 1)) - 1;
    switch (n.kind) {
    case Number::Int:
        if (n.i < lo || n.i > hi)
            return DISP_E_OVERFLOW;
        out = n.i;
        return S_OK;
    case Number::UInt:
        // Only the upper limit needs a test, and `hi` is never negative, so the cast for the
        // unsigned comparison keeps its value.
        if (n.u > uint64_t(hi))
            return DISP_E_OVERFLOW;
        out = int64_t(n.u);
        return S_OK;
    case Number::Currency: {
        int64_t v = CurrencyToInteger(n.i);
        if (v < lo || v > hi)
            return DISP_E_OVERFLOW;
        out = v;
        return S_OK;
    }
    case Number::Real: {
        // Rounding comes before the range check, so the rounded value decides: for 8 bits 126.5
        // becomes 126 and fits, while 127.5 becomes 128 and overflows.
        double r = std::nearbyint(n.d); // the default rounding mode: half to even
        // Written as a negated "in range" test because every comparison with NaN is false. The
        // check must precede the cast, which is undefined for a double outside the range of
        // int64_t.
        if (!(r >= -Pow2(bits - 1) && r < Pow2(bits - 1)))
            return DISP_E_OVERFLOW; // also NaN
        out = static_cast<int64_t>(r);
        return S_OK;
    }
    }
    return DISP_E_TYPEMISMATCH;
}

// The unsigned counterpart of ToSigned: a negative value is an overflow and does not wrap around.
// Convert handles a VT_BOOL source itself, since VARIANT_TRUE (-1) would be refused here.
HRESULT ToUnsigned(const Number& n, int bits, uint64_t& out)
{
    // Shifting a 64-bit one by 64 is undefined, hence the separate case. For 8 bits the result is
    // 255.
    const uint64_t hi = bits == 64 ? std::numeric_limits<uint64_t>::max() : (uint64_t(1) << bits) - 1;
    switch (n.kind) {
    case Number::Int:
        if (n.i < 0 || uint64_t(n.i) > hi)
            return DISP_E_OVERFLOW;
        out = uint64_t(n.i);
        return S_OK;
    case Number::UInt:
        if (n.u > hi)
            return DISP_E_OVERFLOW;
        out = n.u;
        return S_OK;
    case Number::Currency: {
        int64_t v = CurrencyToInteger(n.i);
        if (v < 0 || uint64_t(v) > hi)
            return DISP_E_OVERFLOW;
        out = uint64_t(v);
        return S_OK;
    }
    case Number::Real: {
        double r = std::nearbyint(n.d);
        // -0.5 rounds to -0.0, which compares equal to zero and is accepted as 0; -0.6 rounds to
        // -1 and overflows.
        if (!(r >= 0.0 && r < Pow2(bits)))
            return DISP_E_OVERFLOW;
        out = static_cast<uint64_t>(r);
        return S_OK;
    }
    }
    return DISP_E_TYPEMISMATCH;
}

// Cannot fail, but 64-bit integers beyond 2^53 may lose their low digits in the double.
double ToReal(const Number& n)
{
    switch (n.kind) {
    case Number::Int:
        return double(n.i);
    case Number::UInt:
        return double(n.u);
    case Number::Currency:
        return double(n.i) / 10000.0;
    case Number::Real:
        return n.d;
    }
    return 0;
}

HRESULT ToCurrency(const Number& n, int64_t& out)
{
    // The largest whole amount whose scaled form still fits, 922337203685477. Testing against it
    // before multiplying keeps the signed product from overflowing.
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max() / 10000;
    switch (n.kind) {
    case Number::Int:
        if (n.i > kMax || n.i < -kMax)
            return DISP_E_OVERFLOW;
        out = n.i * 10000;
        return S_OK;
    case Number::UInt:
        if (n.u > uint64_t(kMax))
            return DISP_E_OVERFLOW;
        out = int64_t(n.u) * 10000;
        return S_OK;
    case Number::Currency:
        out = n.i;
        return S_OK;
    case Number::Real: {
        // Scaling comes first, so the rounding happens at the fourth decimal: 1.23456 becomes
        // 12345.6, then 12346, which stands for 1.2346.
        double r = std::nearbyint(n.d * 10000.0);
        if (!(r >= -Pow2(63) && r < Pow2(63)))
            return DISP_E_OVERFLOW;
        out = static_cast<int64_t>(r);
        return S_OK;
    }
    }
    return DISP_E_TYPEMISMATCH;
}

// Tests the value without rounding. A real 0.4 is not zero and so becomes true as a VT_BOOL,
// although the same 0.4 becomes 0 as an integer.
bool IsZero(const Number& n)
{
    switch (n.kind) {
    case Number::Int:
    case Number::Currency:
        return n.i == 0;
    case Number::UInt:
        return n.u == 0;
    case Number::Real:
        return n.d == 0.0;
    }
    return true;
}

// A fixed ASCII set, independent of the locale. Other blanks, such as the no-break space, are not
// trimmed and make the text a mismatch.
bool IsSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
}

// Only `text` is folded, and only A to Z, so `ascii` must be given in lower case.
bool EqualsNoCase(std::u16string_view text, std::string_view ascii)
{
    if (text.size() != ascii.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c - u'A' + u'a');
        if (c != char16_t(ascii[i]))
            return false;
    }
    return true;
}

// Reads a number from text: optional blanks and sign, then digits with an optional fraction and exponent, or
// "&H" hexadecimal / "&O" octal. Whole numbers stay exact.
HRESULT ParseNumber(std::u16string_view text, Number& out)
{
    size_t b = 0, e = text.size();
    while (b < e && IsSpace(text[b]))
        ++b;
    while (e > b && IsSpace(text[e - 1]))
        --e;
    text = text.substr(b, e - b);
    // Empty or all-blank text is a mismatch, not zero; this differs from VT_EMPTY, which
    // ReadNumber takes as 0.
    if (text.empty())
        return DISP_E_TYPEMISMATCH;
    // Only ASCII can be part of a number.
    std::string ascii;
    ascii.reserve(text.size());
    for (char16_t c : text) {
        if (c > 0x7F)
            return DISP_E_TYPEMISMATCH;
        ascii.push_back(static_cast<char>(c));
    }
    const char* first = ascii.data();
    const char* last = first + ascii.size();

    // More than two characters are required, so a bare "&H" goes on to the decimal grammar and
    // fails there for want of a digit. "&HFF" yields 255. No sign is accepted before or after the
    // prefix.
    if (ascii.size() > 2 && ascii[0] == '&' &&
        (ascii[1] == 'H' || ascii[1] == 'h' || ascii[1] == 'O' || ascii[1] == 'o')) {
        const int base = (ascii[1] == 'H' || ascii[1] == 'h') ? 16 : 8;
        uint64_t v = 0;
        auto [ptr, ec] = std::from_chars(first + 2, last, v, base);
        if (ec == std::errc::result_out_of_range)
            return DISP_E_OVERFLOW;
        // `ptr` must reach the end, otherwise "&O18" would be accepted as 1 with the 8 ignored.
        if (ec != std::errc() || ptr != last)
            return DISP_E_TYPEMISMATCH;
        out.kind = Number::UInt;
        out.u = v;
        return S_OK;
    }

    bool negative = false;
    // The sign is taken off by hand because from_chars does not accept a leading plus, and because
    // the magnitude is read as unsigned below.
    if (*first == '+' || *first == '-') {
        negative = *first == '-';
        ++first;
    }
    if (first == last || *first == '+' || *first == '-')
        return DISP_E_TYPEMISMATCH;
    // The grammar: digits [ '.' digits ] [ (e|E) [sign] digits ], with at least one digit in the mantissa.
    const char* p = first;
    // Counts digits on both sides of the point, so "5." and ".5" pass while "." alone does not.
    // Walking the grammar first also shuts out "inf" and "nan", which from_chars would accept as a
    // double.
    size_t mantissaDigits = 0;
    while (p != last && *p >= '0' && *p <= '9')
        ++p, ++mantissaDigits;
    // Decided before a point or exponent is consumed: "1000" stays an exact integer, while "1000."
    // and "1e3" become reals.
    const bool whole = p == last;
    if (p != last && *p == '.') {
        ++p;
        while (p != last && *p >= '0' && *p <= '9')
            ++p, ++mantissaDigits;
    }
    if (mantissaDigits == 0)
        return DISP_E_TYPEMISMATCH;
    if (p != last && (*p == 'e' || *p == 'E')) {
        ++p;
        if (p != last && (*p == '+' || *p == '-'))
            ++p;
        const char* expDigits = p;
        while (p != last && *p >= '0' && *p <= '9')
            ++p;
        // An exponent mark needs at least one digit, so "1e" and "1e+" are mismatches.
        if (p == expDigits)
            return DISP_E_TYPEMISMATCH;
    }
    if (p != last)
        return DISP_E_TYPEMISMATCH;

    if (whole) {
        uint64_t v = 0;
        auto [ptr, ec] = std::from_chars(first, last, v);
        if (ec == std::errc() && ptr == last) {
            if (!negative) {
                out.kind = Number::UInt;
                out.u = v;
                return S_OK;
            }
            // The negative side reaches one further than the positive. The magnitude 2^63 cannot
            // be negated as an int64_t, so it is mapped straight to the minimum.
            if (v <= uint64_t(std::numeric_limits<int64_t>::max()) + 1) {
                out.kind = Number::Int;
                out.i = v == uint64_t(std::numeric_limits<int64_t>::max()) + 1 ? std::numeric_limits<int64_t>::min()
                                                                               : -int64_t(v);
                return S_OK;
            }
        }
        // Too long for 64 bits: fall through to a real, which then overflows any integer target.
    }
    double d = 0;
    auto [ptr, ec] = std::from_chars(first, last, d, std::chars_format::general);
    if (ec == std::errc::result_out_of_range) {
        // from_chars reports underflow the same way as overflow; a value too small to hold is zero.
        const size_t exp = ascii.find_first_of("eE");
        const bool tiny = exp != std::string::npos && exp + 1 < ascii.size() && ascii[exp + 1] == '-';
        if (!tiny)
            return DISP_E_OVERFLOW;
        d = 0;
        ptr = last;
        ec = std::errc();
    }
    if (ec != std::errc() || ptr != last)
        return DISP_E_TYPEMISMATCH;
    out.kind = Number::Real;
    out.d = negative ? -d : d;
    return S_OK;
}

std::u16string FormatNumber(const Number& n)
{
    // Large enough for every format below: a 64-bit integer needs at most 20 characters, and a
    // real is limited to n.digits significant digits. That is why the error code of to_chars is
    // not examined.
    char buf[64];
    char* end = buf;
    switch (n.kind) {
    case Number::Int:
        end = std::to_chars(buf, buf + sizeof buf, n.i).ptr;
        break;
    case Number::UInt:
        end = std::to_chars(buf, buf + sizeof buf, n.u).ptr;
        break;
    case Number::Currency: {
        // Up to four decimals, trailing zeros dropped: 15000 -> "1.5".
        uint64_t mag = n.i < 0 ? uint64_t(0) - uint64_t(n.i) : uint64_t(n.i);
        // The magnitude is taken in unsigned arithmetic so that the minimum int64_t also works.
        // The sign is written separately, because -5000 has a whole part of 0 and would otherwise
        // lose its minus: it gives "-0.5".
        if (n.i < 0)
            *end++ = '-';
        end = std::to_chars(end, buf + sizeof buf, mag / 10000).ptr;
        unsigned frac = unsigned(mag % 10000);
        if (frac) {
            *end++ = '.';
            char digits[4];
            // Filled from the right to keep leading zeros: 10050 has a fraction of 50, which
            // becomes "0050", is trimmed to "005" and gives "1.005".
            for (int k = 3; k >= 0; --k, frac /= 10)
                digits[k] = char('0' + frac % 10);
            int len = 4;
            // Needs no lower bound, since a nonzero `frac` guarantees a digit that stops the loop.
            while (digits[len - 1] == '0')
                --len;
            std::memcpy(end, digits, size_t(len));
            end += len;
        }
        break;
    }
    case Number::Real: {
        if (n.d == 0.0) {
            *end++ = '0'; // no "-0"
            break;
        }
        // General format switches to an exponent for large or small magnitudes: 1e15 with 15
        // digits gives "1e+15", which the loop below turns into "1E+15".
        end = std::to_chars(buf, buf + sizeof buf, n.d, std::chars_format::general, n.digits).ptr;
        for (char* c = buf; c != end; ++c)
            if (*c == 'e')
                *c = 'E';
        break;
    }
    }
    return WidenLatin1(std::string_view(buf, size_t(end - buf)));
}

// The source as a number; DISP_E_TYPEMISMATCH for a type that has no numeric value.
HRESULT ReadNumber(const VARIANT& v, Number& n)
{
    switch (v.vt) {
    case VT_EMPTY:
        n.kind = Number::Int, n.i = 0;
        return S_OK;
    case VT_I1:
        // Plain char is unsigned on some platforms; the cast makes the byte 0xFF read as -1 on all
        // of them.
        n.kind = Number::Int, n.i = static_cast<signed char>(v.cVal);
        return S_OK;
    case VT_UI1:
        n.kind = Number::Int, n.i = v.bVal;
        return S_OK;
    case VT_I2:
        n.kind = Number::Int, n.i = v.iVal;
        return S_OK;
    case VT_BOOL:
        n.kind = Number::Int, n.i = v.boolVal; // VARIANT_TRUE is -1
        return S_OK;
    case VT_UI2:
        n.kind = Number::Int, n.i = v.uiVal;
        return S_OK;
    case VT_I4:
        n.kind = Number::Int, n.i = v.lVal;
        return S_OK;
    case VT_INT:
        n.kind = Number::Int, n.i = v.intVal;
        return S_OK;
    case VT_UI4:
        // A 32-bit unsigned value fits in int64_t, so Int serves; only VT_UI8 needs UInt.
        n.kind = Number::Int, n.i = v.ulVal;
        return S_OK;
    case VT_UINT:
        n.kind = Number::Int, n.i = v.uintVal;
        return S_OK;
    case VT_I8:
        n.kind = Number::Int, n.i = v.llVal;
        return S_OK;
    case VT_UI8:
        n.kind = Number::UInt, n.u = v.ullVal;
        return S_OK;
    case VT_R4:
        n.kind = Number::Real, n.d = v.fltVal, n.digits = 7;
        return S_OK;
    case VT_R8:
    case VT_DATE:
        n.kind = Number::Real, n.d = v.dblVal;
        return S_OK;
    case VT_CY:
        n.kind = Number::Currency, n.i = v.cyVal.int64;
        return S_OK;
    case VT_BSTR:
        return ParseNumber(BstrView(v.bstrVal), n);
    default:
        return DISP_E_TYPEMISMATCH;
    }
}

// Bits of the integer targets, negative for unsigned ones; 0 for others.
int IntegerBits(VARTYPE vt)
{
    switch (vt) {
    case VT_I1:
        return 8;
    case VT_I2:
        return 16;
    case VT_I4:
    case VT_INT:
        return 32;
    case VT_I8:
        return 64;
    case VT_UI1:
        return -8;
    case VT_UI2:
        return -16;
    case VT_UI4:
    case VT_UINT:
        return -32;
    case VT_UI8:
        return -64;
    default:
        return 0;
    }
}

// Writes through the unsigned member of the target's width, which shares its storage with the
// signed one: -1 for VT_I1 arrives as 64 one bits and is stored as 0xFF. Nothing is checked here,
// so the caller must have established the range.
void StoreInteger(VARIANT& out, VARTYPE vt, uint64_t bits)
{
    out.vt = vt;
    switch (vt) {
    case VT_I1:
    case VT_UI1:
        out.bVal = static_cast<BYTE>(bits);
        break;
    case VT_I2:
    case VT_UI2:
        out.uiVal = static_cast<USHORT>(bits);
        break;
    case VT_I4:
    case VT_INT:
    case VT_UI4:
    case VT_UINT:
        out.ulVal = static_cast<ULONG>(bits);
        break;
    default:
        out.ullVal = bits;
        break;
    }
}

HRESULT ToBoolean(const VARIANT& v, VARIANT_BOOL& out)
{
    // The words are tried first; other text falls through to ReadNumber, so "0.0" is false, "-3"
    // is true and "yes" is a mismatch.
    if (v.vt == VT_BSTR) {
        std::u16string_view text = BstrView(v.bstrVal);
        size_t b = 0, e = text.size();
        while (b < e && IsSpace(text[b]))
            ++b;
        while (e > b && IsSpace(text[e - 1]))
            --e;
        if (EqualsNoCase(text.substr(b, e - b), "true")) {
            out = VARIANT_TRUE;
            return S_OK;
        }
        if (EqualsNoCase(text.substr(b, e - b), "false")) {
            out = VARIANT_FALSE;
            return S_OK;
        }
    }
    Number n;
    HRESULT hr = ReadNumber(v, n);
    if (FAILED(hr))
        return hr;
    out = IsZero(n) ? VARIANT_FALSE : VARIANT_TRUE;
    return S_OK;
}

HRESULT ToText(const VARIANT& v, USHORT flags, VARIANT& out)
{
    std::u16string text;
    // Without one of these flags a VT_BOOL takes the numeric path and becomes "-1" or "0". Both
    // flags give the same English words.
    if (v.vt == VT_BOOL && (flags & (VARIANT_ALPHABOOL | VARIANT_LOCALBOOL))) {
        text = v.boolVal ? u"True" : u"False";
    } else if (v.vt == VT_EMPTY) {
        // empty text
    } else if (v.vt == VT_DATE) {
        return DISP_E_TYPEMISMATCH; // dates as text are not supported (a number would be a wrong date text)
    } else {
        Number n;
        HRESULT hr = ReadNumber(v, n);
        if (FAILED(hr))
            return hr;
        text = FormatNumber(n);
    }
    out.vt = VT_BSTR;
    out.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return out.bstrVal ? S_OK : E_OUTOFMEMORY;
}

// Converts the plain (non-by-reference) value `v` into `out`, which owns nothing yet.
HRESULT Convert(const VARIANT& v, USHORT flags, VARTYPE vt, VARIANT& out)
{
    VariantInit(&out);
    // The order of the tests from here on matters: each one narrows what the later ones may meet,
    // and ReadNumber is reached only by sources that can be numeric.
    if (vt == VT_EMPTY)
        return S_OK;
    if (vt == VT_NULL) {
        // Null can be made only from null or empty, and the next test refuses null as a source for
        // the remaining targets.
        if (v.vt != VT_NULL && v.vt != VT_EMPTY)
            return DISP_E_TYPEMISMATCH;
        out.vt = VT_NULL;
        return S_OK;
    }
    if (v.vt == VT_NULL)
        return DISP_E_TYPEMISMATCH;
    // Same type (arrays, errors, text, interfaces and scalars alike): a copy.
    if (v.vt == vt)
        return VariantCopy(&out, &v);
    // Arrays convert only to their own exact type, handled just above; elements are not converted.
    if ((vt & (VT_ARRAY | VT_BYREF)) || (v.vt & VT_ARRAY))
        return DISP_E_TYPEMISMATCH;
    if (v.vt == VT_ERROR || vt == VT_ERROR)
        return DISP_E_TYPEMISMATCH;

    if (vt == VT_UNKNOWN || vt == VT_DISPATCH) {
        if (v.vt != VT_UNKNOWN && v.vt != VT_DISPATCH)
            return DISP_E_TYPEMISMATCH;
        out.vt = vt;
        if (!v.punkVal)
            return S_OK;
        void* p = nullptr;
        // The reference that QueryInterface returns becomes the one `out` owns, so no further
        // AddRef is made. Its failure code is replaced by a type mismatch.
        if (FAILED(v.punkVal->QueryInterface(vt == VT_UNKNOWN ? IID_IUnknown : kIID_IDispatch, &p)))
            return DISP_E_TYPEMISMATCH;
        out.punkVal = static_cast<IUnknown*>(p);
        return S_OK;
    }
    if (v.vt == VT_UNKNOWN || v.vt == VT_DISPATCH)
        return DISP_E_TYPEMISMATCH;

    if (vt == VT_BSTR)
        return ToText(v, flags, out);
    if (vt == VT_BOOL) {
        VARIANT_BOOL b = VARIANT_FALSE;
        HRESULT hr = ToBoolean(v, b);
        if (SUCCEEDED(hr))
            out.vt = VT_BOOL, out.boolVal = b;
        return hr;
    }
    // Without this test ReadNumber would parse "45000" and the number would be taken as a day
    // count.
    if (vt == VT_DATE && v.vt == VT_BSTR)
        return DISP_E_TYPEMISMATCH; // dates as text are not supported

    Number n;
    HRESULT hr = ReadNumber(v, n);
    if (FAILED(hr))
        return hr;
    if (int bits = IntegerBits(vt); bits > 0) {
        int64_t value = 0;
        hr = ToSigned(n, bits, value);
        if (SUCCEEDED(hr))
            StoreInteger(out, vt, static_cast<uint64_t>(value));
        return hr;
    } else if (bits < 0) {
        uint64_t value = 0;
        // BOOL true is all bits set in an unsigned target, as on Windows.
        if (v.vt == VT_BOOL) {
            // Bypasses ToUnsigned, which would refuse -1. Widening through int64_t extends the
            // sign, so VT_UI8 receives 64 one bits and VT_UI2 receives 0xFFFF.
            value = static_cast<uint64_t>(int64_t(v.boolVal));
            StoreInteger(out, vt, value);
            return S_OK;
        }
        hr = ToUnsigned(n, -bits, value);
        if (SUCCEEDED(hr))
            StoreInteger(out, vt, value);
        return hr;
    }
    switch (vt) {
    case VT_R4: {
        double d = ToReal(n);
        // Infinity and NaN pass through, as a float can hold them. A finite value such as 1e39
        // must be stopped before the cast, which is undefined outside the range of float.
        if (std::isfinite(d) && std::fabs(d) > FLT_MAX)
            return DISP_E_OVERFLOW;
        out.vt = VT_R4, out.fltVal = static_cast<float>(d);
        return S_OK;
    }
    case VT_R8:
        out.vt = VT_R8, out.dblVal = ToReal(n);
        return S_OK;
    case VT_DATE: {
        // The range of dates: 1 January 100 to 31 December 9999.
        double d = ToReal(n);
        // The upper bound is exclusive so that times on the last day remain: 2958465.75 is 18:00
        // on 31 December 9999. The negated form also refuses NaN.
        if (!(d >= -657434.0 && d < 2958466.0))
            return DISP_E_OVERFLOW;
        out.vt = VT_DATE, out.date = d;
        return S_OK;
    }
    case VT_CY: {
        int64_t cy = 0;
        hr = ToCurrency(n, cy);
        if (SUCCEEDED(hr))
            out.vt = VT_CY, out.cyVal.int64 = cy;
        return hr;
    }
    default:
        return DISP_E_TYPEMISMATCH;
    }
}

} // namespace

HRESULT VariantChangeTypeEx(VARIANTARG* pvargDest, const VARIANTARG* pvarSrc, LCID lcid, USHORT wFlags, VARTYPE vt)
{
    (void)lcid; // text is always read and written in the "C" locale
    if (!pvargDest || !pvarSrc)
        return E_INVALIDARG;
    // VT_VARIANT is allowed as a target only as the element type of an array.
    if (!IsValidVariantType(pvarSrc->vt) || !IsValidVariantType(vt) ||
        ((vt & VT_TYPEMASK) == VT_VARIANT && !(vt & VT_ARRAY)))
        return DISP_E_BADVARTYPE;
    // `view` borrows what the source owns and must not be cleared; `result` has to own its
    // contents, since clearing the destination may free the source.
    VARIANT view;
    HRESULT hr = Dereference(pvarSrc, view);
    if (FAILED(hr))
        return hr;
    VARIANT result;
    hr = Convert(view, wFlags, vt, result);
    // `result` is dropped without a VariantClear, so Convert must not leave anything owned in it
    // when it fails.
    if (FAILED(hr))
        return hr;
    // Only now touch the destination: it may be the source, and a failure must leave it as it was.
    hr = VariantClear(pvargDest);
    // The destination could not be emptied, so the finished result has no owner to go to and is
    // released here.
    if (FAILED(hr)) {
        VariantClear(&result);
        return hr;
    }
    *pvargDest = result;
    // `result` is not cleared on this path: the plain assignment above handed its string, array or
    // reference to the destination.
    return S_OK;
}

// The locale passed on has no effect, because VariantChangeTypeEx ignores it.
HRESULT VariantChangeType(VARIANTARG* pvargDest, const VARIANTARG* pvarSrc, USHORT wFlags, VARTYPE vt)
{
    return VariantChangeTypeEx(pvargDest, pvarSrc, LOCALE_USER_DEFAULT, wFlags, vt);
}
