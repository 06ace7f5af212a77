/*
 * Checks VARIANT conversion, copying and clearing, mostly through tables of source value, target
 * type and expected result. The From helpers build plain VARIANTs that own their contents, so each
 * table loop clears its sources, while Var does the same for local values on scope exit. A failed
 * conversion must leave its destination as it was. Ownership shows in CountedUnknown's count for
 * interfaces and in differing pointers for strings and arrays.
 */
#include "counted_unknown.h"

#include <comrt/com.h>

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

namespace {

// A VARIANT that clears itself.
struct Var : VARIANT {
    // Needed before anything else, since a VARIANT starts with an undefined tag and the destructor
    // acts on that tag.
    Var() { VariantInit(this); }
    // The result is ignored, so a test that sets an invalid tag resets it to VT_EMPTY itself
    // before the scope ends.
    ~Var() { VariantClear(this); }
    // A member-wise copy would give two owners of one string or interface, and both would release
    // it.
    Var(const Var&) = delete;
};

// The tag is set before set runs, so the callback only fills the matching union member. The result
// has no destructor; whoever receives it must call VariantClear.
VARIANT Make(VARTYPE vt, auto set)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = vt;
    set(v);
    return v;
}

VARIANT FromI4(LONG x)
{
    return Make(VT_I4, [&](VARIANT& v) { v.lVal = x; });
}
VARIANT FromR8(double x)
{
    return Make(VT_R8, [&](VARIANT& v) { v.dblVal = x; });
}
VARIANT FromR4(float x)
{
    return Make(VT_R4, [&](VARIANT& v) { v.fltVal = x; });
}
VARIANT FromBool(bool x)
{
    // VARIANT_TRUE is -1 and not 1, which is why the tables expect -1 when true becomes a signed
    // number.
    return Make(VT_BOOL, [&](VARIANT& v) { v.boolVal = x ? VARIANT_TRUE : VARIANT_FALSE; });
}
VARIANT FromText(const char16_t* s)
{
    return Make(VT_BSTR, [&](VARIANT& v) { v.bstrVal = SysAllocString(s); });
}
VARIANT FromUI8(ULONGLONG x)
{
    return Make(VT_UI8, [&](VARIANT& v) { v.ullVal = x; });
}
VARIANT FromI8(LONGLONG x)
{
    return Make(VT_I8, [&](VARIANT& v) { v.llVal = x; });
}
VARIANT FromUI1(BYTE x)
{
    return Make(VT_UI1, [&](VARIANT& v) { v.bVal = x; });
}

// The converted value as a signed number, whatever the integer type.
long long IntegerOf(const VARIANT& v)
{
    // The tag selects the union member to read, so each integer type needs its own case.
    switch (v.vt) {
    case VT_I1:
        // Whether plain char is signed depends on the platform; the cast makes the byte 0x80 read
        // as -128 everywhere.
        return static_cast<signed char>(v.cVal);
    case VT_UI1:
        return v.bVal;
    case VT_I2:
        return v.iVal;
    case VT_UI2:
        return v.uiVal;
    case VT_I4:
        return v.lVal;
    case VT_INT:
        return v.intVal;
    case VT_UI4:
        return v.ulVal;
    case VT_UINT:
        return v.uintVal;
    case VT_I8:
        return v.llVal;
    case VT_UI8:
        // Values above INT64_MAX would turn negative here. The one UI8 result in the table is
        // INT64_MAX itself, which still fits.
        return static_cast<long long>(v.ullVal);
    case VT_BOOL:
        return v.boolVal;
    default:
        ADD_FAILURE() << "not an integer: " << v.vt;
        return 0;
    }
}

// A row owns its source until the loop clears it. The expected number is compared only when the
// conversion succeeds, so the zeros on failing rows carry no meaning.
struct IntCase {
    const char* name;
    VARIANT source;
    VARTYPE target;
    HRESULT hr;
    long long expected;
};

// Reals are rounded half to even first and range-checked afterwards: 2.5 gives 2 and 3.5 gives 4,
// -0.4 becomes 0 and fits UI1, but 255.5 becomes 256 and overflows. Likewise 2147483647.5 rounds
// up to 2147483648, one more than I4 can hold.
TEST(VariantChangeType, NumericTable)
{
    // BOOL true to UI1 keeps the low byte of -1, giving 255, whereas an I4 of -1 overflows. Texts
    // may have spaces around them but must otherwise be consumed whole, so "12abc" is a mismatch.
    // The two I8 limits need exact integer parsing: as a double, 9223372036854775807 would round
    // up to 2^63 and overflow.
    IntCase cases[] = {
        {"I4 300 -> UI1 overflows", FromI4(300), VT_UI1, DISP_E_OVERFLOW, 0},
        {"I4 255 -> UI1", FromI4(255), VT_UI1, S_OK, 255},
        {"I4 -1 -> UI4 overflows", FromI4(-1), VT_UI4, DISP_E_OVERFLOW, 0},
        {"I4 -1 -> UI1 overflows", FromI4(-1), VT_UI1, DISP_E_OVERFLOW, 0},
        {"I4 128 -> I1 overflows", FromI4(128), VT_I1, DISP_E_OVERFLOW, 0},
        {"I4 -128 -> I1", FromI4(-128), VT_I1, S_OK, -128},
        {"I4 32768 -> I2 overflows", FromI4(32768), VT_I2, DISP_E_OVERFLOW, 0},
        {"I4 -32768 -> I2", FromI4(-32768), VT_I2, S_OK, -32768},
        {"I4 65535 -> UI2", FromI4(65535), VT_UI2, S_OK, 65535},
        {"I4 min -> I8", FromI4(INT32_MIN), VT_I8, S_OK, INT32_MIN},
        {"I4 -5 -> INT", FromI4(-5), VT_INT, S_OK, -5},
        {"I4 -5 -> UINT overflows", FromI4(-5), VT_UINT, DISP_E_OVERFLOW, 0},
        {"UI1 200 -> I1 overflows", FromUI1(200), VT_I1, DISP_E_OVERFLOW, 0},
        {"UI8 max -> I8 overflows", FromUI8(UINT64_MAX), VT_I8, DISP_E_OVERFLOW, 0},
        {"UI8 2^31 -> I4 overflows", FromUI8(0x80000000ull), VT_I4, DISP_E_OVERFLOW, 0},
        {"I8 2^32 -> UI4 overflows", FromI8(0x100000000ll), VT_UI4, DISP_E_OVERFLOW, 0},
        {"I8 max -> UI8", FromI8(INT64_MAX), VT_UI8, S_OK, INT64_MAX},
        {"R8 2.5 -> I4 rounds to even", FromR8(2.5), VT_I4, S_OK, 2},
        {"R8 3.5 -> I4 rounds to even", FromR8(3.5), VT_I4, S_OK, 4},
        {"R8 -2.5 -> I4 rounds to even", FromR8(-2.5), VT_I4, S_OK, -2},
        {"R8 2.6 -> I4", FromR8(2.6), VT_I4, S_OK, 3},
        {"R8 -0.4 -> UI1 is zero", FromR8(-0.4), VT_UI1, S_OK, 0},
        {"R8 -0.6 -> UI1 overflows", FromR8(-0.6), VT_UI1, DISP_E_OVERFLOW, 0},
        {"R8 255.5 -> UI1 overflows (rounds to 256)", FromR8(255.5), VT_UI1, DISP_E_OVERFLOW, 0},
        {"R8 2147483647.4 -> I4", FromR8(2147483647.4), VT_I4, S_OK, INT32_MAX},
        {"R8 2147483647.5 -> I4 overflows", FromR8(2147483647.5), VT_I4, DISP_E_OVERFLOW, 0},
        {"R8 NaN -> I4 overflows", FromR8(std::nan("")), VT_I4, DISP_E_OVERFLOW, 0},
        {"R8 1e19 -> I8 overflows", FromR8(1e19), VT_I8, DISP_E_OVERFLOW, 0},
        {"R4 1.5 -> I2", FromR4(1.5f), VT_I2, S_OK, 2},
        {"BOOL true -> I4 is -1", FromBool(true), VT_I4, S_OK, -1},
        {"BOOL true -> I1 is -1", FromBool(true), VT_I1, S_OK, -1},
        {"BOOL true -> UI1 is 255", FromBool(true), VT_UI1, S_OK, 255},
        {"BOOL false -> UI4", FromBool(false), VT_UI4, S_OK, 0},
        {"BSTR 12 -> I4", FromText(u"12"), VT_I4, S_OK, 12},
        {"BSTR ' -7 ' -> I2", FromText(u" -7 "), VT_I2, S_OK, -7},
        {"BSTR 2.5 -> I4 rounds to even", FromText(u"2.5"), VT_I4, S_OK, 2},
        {"BSTR 1e3 -> I4", FromText(u"1e3"), VT_I4, S_OK, 1000},
        {"BSTR &HFF -> I4", FromText(u"&HFF"), VT_I4, S_OK, 255},
        {"BSTR 9223372036854775807 -> I8 exact", FromText(u"9223372036854775807"), VT_I8, S_OK, INT64_MAX},
        {"BSTR -9223372036854775808 -> I8 exact", FromText(u"-9223372036854775808"), VT_I8, S_OK, INT64_MIN},
        {"BSTR 99999999999 -> I4 overflows", FromText(u"99999999999"), VT_I4, DISP_E_OVERFLOW, 0},
        {"BSTR 300 -> UI1 overflows", FromText(u"300"), VT_UI1, DISP_E_OVERFLOW, 0},
        {"BSTR abc -> I4 mismatch", FromText(u"abc"), VT_I4, DISP_E_TYPEMISMATCH, 0},
        {"BSTR empty -> I4 mismatch", FromText(u""), VT_I4, DISP_E_TYPEMISMATCH, 0},
        {"BSTR 12abc -> I4 mismatch", FromText(u"12abc"), VT_I4, DISP_E_TYPEMISMATCH, 0},
        {"BSTR 1,5 -> I4 mismatch", FromText(u"1,5"), VT_I4, DISP_E_TYPEMISMATCH, 0},
        {"BSTR -- 1 -> I4 mismatch", FromText(u"--1"), VT_I4, DISP_E_TYPEMISMATCH, 0},
        {"BSTR true -> I4 mismatch", FromText(u"True"), VT_I4, DISP_E_TYPEMISMATCH, 0},
        {"BSTR True -> BOOL", FromText(u"True"), VT_BOOL, S_OK, -1},
        {"BSTR false -> BOOL", FromText(u" false"), VT_BOOL, S_OK, 0},
        {"BSTR 0 -> BOOL", FromText(u"0"), VT_BOOL, S_OK, 0},
        {"BSTR 2 -> BOOL", FromText(u"2"), VT_BOOL, S_OK, -1},
        {"BSTR yes -> BOOL mismatch", FromText(u"yes"), VT_BOOL, DISP_E_TYPEMISMATCH, 0},
        {"I4 7 -> BOOL", FromI4(7), VT_BOOL, S_OK, -1},
        {"R8 0.0 -> BOOL", FromR8(0.0), VT_BOOL, S_OK, 0},
        {"EMPTY -> I4 is 0", Make(VT_EMPTY, [](VARIANT&) {}), VT_I4, S_OK, 0},
        {"NULL -> I4 mismatch", Make(VT_NULL, [](VARIANT&) {}), VT_I4, DISP_E_TYPEMISMATCH, 0},
        {"ERROR -> I4 mismatch", Make(VT_ERROR, [](VARIANT& v) { v.scode = E_FAIL; }), VT_I4, DISP_E_TYPEMISMATCH, 0},
    };
    for (auto& c : cases) {
        // A new, empty destination for each row lets a remaining VT_EMPTY prove that a failure
        // wrote nothing.
        Var out;
        HRESULT hr = VariantChangeType(&out, &c.source, 0, c.target);
        EXPECT_EQ(hr, c.hr) << c.name;
        // An unexpected success takes the else branch too, so the union is not read for a row
        // whose result is already wrong.
        if (SUCCEEDED(hr) && hr == c.hr) {
            EXPECT_EQ(out.vt, c.target) << c.name;
            EXPECT_EQ(IntegerOf(out), c.expected) << c.name;
        } else {
            EXPECT_EQ(out.vt, VT_EMPTY) << c.name << ": destination untouched on failure";
        }
        VariantClear(&c.source);
    }
}

TEST(VariantChangeType, ToReals)
{
    // Digits on one side of the point are enough, so "1." and "-.25" pass while "." does not, and
    // an exponent needs digits of its own. Too large is an error, but too small quietly becomes
    // zero. 1e39 exceeds the float maximum of about 3.4e38. UINT64_MAX has no exact double; both
    // the result and the literal round to 2^64.
    struct {
        const char* name;
        VARIANT source;
        VARTYPE target;
        HRESULT hr;
        double expected;
    } cases[] = {
        {"BSTR 1.5e-3 -> R8", FromText(u"1.5e-3"), VT_R8, S_OK, 1.5e-3},
        {"BSTR -.25 -> R8", FromText(u"-.25"), VT_R8, S_OK, -0.25},
        {"BSTR 1e400 -> R8 overflows", FromText(u"1e400"), VT_R8, DISP_E_OVERFLOW, 0},
        {"BSTR 1e-400 -> R8 is zero", FromText(u"1e-400"), VT_R8, S_OK, 0},
        {"BSTR 1. -> R8", FromText(u"1."), VT_R8, S_OK, 1},
        {"BSTR . -> R8 mismatch", FromText(u"."), VT_R8, DISP_E_TYPEMISMATCH, 0},
        {"BSTR 1e -> R8 mismatch", FromText(u"1e"), VT_R8, DISP_E_TYPEMISMATCH, 0},
        {"BSTR nan -> R8 mismatch", FromText(u"nan"), VT_R8, DISP_E_TYPEMISMATCH, 0},
        {"BSTR inf -> R8 mismatch", FromText(u"inf"), VT_R8, DISP_E_TYPEMISMATCH, 0},
        {"R8 1e39 -> R4 overflows", FromR8(1e39), VT_R4, DISP_E_OVERFLOW, 0},
        {"R8 0.5 -> R4", FromR8(0.5), VT_R4, S_OK, 0.5},
        {"I4 -3 -> R8", FromI4(-3), VT_R8, S_OK, -3},
        {"BOOL true -> R8", FromBool(true), VT_R8, S_OK, -1},
        {"UI8 max -> R8", FromUI8(UINT64_MAX), VT_R8, S_OK, 18446744073709551615.0},
    };
    for (auto& c : cases) {
        Var out;
        EXPECT_EQ(VariantChangeType(&out, &c.source, 0, c.target), c.hr) << c.name;
        if (c.hr == S_OK) {
            // Stops on a wrong tag, because the next line picks the union member by the target
            // type.
            ASSERT_EQ(out.vt, c.target) << c.name;
            // 0.5 is exact in a float, so widening it to double keeps the comparison exact.
            EXPECT_EQ(c.target == VT_R4 ? double(out.fltVal) : out.dblVal, c.expected) << c.name;
        }
        VariantClear(&c.source);
    }
}

TEST(VariantChangeType, ToTextIsLocaleIndependent)
{
    // Doubles show at most 15 significant digits, so a third has fifteen threes. A float must use
    // fewer: 0.1f widened to double would print as 0.100000001490116. Negative zero loses its
    // sign, and booleans become words only with VARIANT_ALPHABOOL.
    struct {
        VARIANT source;
        USHORT flags;
        const char16_t* expected;
    } cases[] = {
        {FromI4(-42), 0, u"-42"},
        {FromUI8(UINT64_MAX), 0, u"18446744073709551615"},
        {FromR8(1.5), 0, u"1.5"},
        {FromR8(-0.0), 0, u"0"},
        {FromR8(0.1), 0, u"0.1"},
        {FromR8(1e20), 0, u"1E+20"},
        {FromR8(1.0 / 3.0), 0, u"0.333333333333333"},
        {FromR4(0.1f), 0, u"0.1"},
        {FromBool(true), 0, u"-1"},
        {FromBool(false), 0, u"0"},
        {FromBool(true), VARIANT_ALPHABOOL, u"True"},
        {FromBool(false), VARIANT_ALPHABOOL, u"False"},
        {Make(VT_EMPTY, [](VARIANT&) {}), 0, u""},
    };
    // If that locale is not installed, setlocale changes nothing and the loop runs under the
    // current one.
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8"); // if present, a decimal comma must not leak in
    for (auto& c : cases) {
        Var out;
        ASSERT_EQ(VariantChangeType(&out, &c.source, c.flags, VT_BSTR), S_OK) << NarrowLatin1(c.expected);
        ASSERT_EQ(out.vt, VT_BSTR);
        // Text made from VT_EMPTY must be an allocated empty string, not a null BSTR.
        ASSERT_NE(out.bstrVal, nullptr);
        EXPECT_EQ(BstrView(out.bstrVal), std::u16string_view(c.expected));
        VariantClear(&c.source);
    }
    // The locale belongs to the whole process, so it is put back for the tests that follow.
    std::setlocale(LC_NUMERIC, "C");
}

TEST(VariantChangeType, InPlaceFromByReferenceAndBadTypes)
{
    Var v;
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocString(u"  300 ");
    // Source and destination are the same object, so the text has to be read before the
    // destination is cleared.
    ASSERT_EQ(VariantChangeType(&v, &v, 0, VT_I4), S_OK); // the old BSTR is freed (LeakSanitizer)
    EXPECT_EQ(v.vt, VT_I4);
    EXPECT_EQ(v.lVal, 300);
    // 300 is above the UI1 maximum of 255, and even in place a failure must keep both the tag and
    // the value.
    ASSERT_EQ(VariantChangeType(&v, &v, 0, VT_UI1), DISP_E_OVERFLOW);
    EXPECT_EQ(v.vt, VT_I4) << "unchanged on failure";
    EXPECT_EQ(v.lVal, 300);

    double d = 2.5;
    Var ref;
    // A by-reference VARIANT only borrows its pointer: the conversion reads through it, and
    // clearing ref leaves d alone.
    ref.vt = VT_R8 | VT_BYREF;
    ref.pdblVal = &d;
    Var out;
    ASSERT_EQ(VariantChangeType(&out, &ref, 0, VT_I2), S_OK);
    EXPECT_EQ(out.iVal, 2);

    BSTR text = SysAllocString(u"77");
    Var bref;
    bref.vt = VT_BSTR | VT_BYREF;
    bref.pbstrVal = &text;
    ASSERT_EQ(VariantChangeType(&out, &bref, 0, VT_UI4), S_OK);
    EXPECT_EQ(out.ulVal, 77u);
    ASSERT_EQ(VariantChangeType(&out, &bref, 0, VT_BSTR), S_OK);
    EXPECT_NE(out.bstrVal, text) << "a copy, the caller keeps its string";
    // Freed by the test because bref never owned it. The later clearing of bref does not follow
    // the pointer.
    SysFreeString(text);

    Var inner;
    inner.vt = VT_BOOL;
    inner.boolVal = VARIANT_TRUE;
    Var vref;
    vref.vt = VT_VARIANT | VT_BYREF;
    // Two steps are resolved here: the reference leads to inner, whose true value then converts to
    // -1.
    vref.pvarVal = &inner;
    ASSERT_EQ(VariantChangeType(&out, &vref, 0, VT_I4), S_OK);
    EXPECT_EQ(out.lVal, -1);

    Var date;
    date.vt = VT_DATE;
    // A date is stored as a double, so the conversion to VT_R8 passes the number through
    // unchanged.
    date.date = 45000.5;
    EXPECT_EQ(VariantChangeType(&out, &date, 0, VT_BSTR), DISP_E_TYPEMISMATCH) << "no date texts";
    ASSERT_EQ(VariantChangeType(&out, &date, 0, VT_R8), S_OK);
    EXPECT_EQ(out.dblVal, 45000.5);

    Var bad;
    bad.vt = 0x7F;
    EXPECT_EQ(VariantChangeType(&out, &bad, 0, VT_I4), DISP_E_BADVARTYPE);
    // The source v is a valid I4 here, so the error comes from the target: VT_VARIANT is usable
    // only together with VT_BYREF.
    EXPECT_EQ(VariantChangeType(&out, &v, 0, VT_VARIANT), DISP_E_BADVARTYPE);
    // Gives the destructor a tag that VariantClear accepts.
    bad.vt = VT_EMPTY;
}

TEST(Variant, CopyClearAndInterfaces)
{
    CountedUnknown unk;
    {
        Var a;
        a.vt = VT_UNKNOWN;
        a.punkVal = &unk;
        // The pointer was stored directly, without VariantCopy, so the reference that a's
        // destructor will release has to be added by hand.
        unk.AddRef();
        Var b;
        ASSERT_EQ(VariantCopy(&b, &a), S_OK);
        EXPECT_EQ(unk.refs, 3u);
        Var text;
        text.vt = VT_BSTR;
        text.bstrVal = SysAllocString(u"x");
        ASSERT_EQ(VariantCopy(&b, &text), S_OK); // the interface held by b is released first
        EXPECT_EQ(unk.refs, 2u);
        EXPECT_NE(b.bstrVal, text.bstrVal);
        // An interface has no numeric value. The failure leaves b with its text, which the next
        // conversion replaces with a new reference, taking the count from 2 to 3.
        EXPECT_EQ(VariantChangeType(&b, &a, 0, VT_I4), DISP_E_TYPEMISMATCH);
        ASSERT_EQ(VariantChangeType(&b, &a, 0, VT_UNKNOWN), S_OK);
        EXPECT_EQ(unk.refs, 3u);
    }
    // Leaving the block cleared a and b, which gave back one reference each: 3 to 1.
    EXPECT_EQ(unk.refs, 1u);

    Var bad;
    bad.vt = 0x7F;
    EXPECT_EQ(VariantClear(&bad), DISP_E_BADVARTYPE);
    bad.vt = VT_EMPTY;

    Var arr;
    arr.vt = VT_ARRAY | VT_I4;
    arr.parray = SafeArrayCreateVector(VT_I4, 0, 3);
    Var arrCopy;
    ASSERT_EQ(VariantCopy(&arrCopy, &arr), S_OK);
    // Copying a VARIANT that holds an array duplicates the array, so each one frees its own.
    EXPECT_NE(arrCopy.parray, arr.parray);
    SafeArrayLock(arr.parray);
    // The refused clear leaves arr as the owner of its array, and unlocking afterwards lets the
    // destructor free it.
    EXPECT_EQ(VariantClear(&arr), DISP_E_ARRAYISLOCKED);
    SafeArrayUnlock(arr.parray);

    LONG n = 9;
    Var byRef;
    byRef.vt = VT_I4 | VT_BYREF;
    byRef.plVal = &n;
    Var ind;
    // Unlike a plain copy, this follows the reference and stores the value, so ind no longer
    // depends on n.
    ASSERT_EQ(VariantCopyInd(&ind, &byRef), S_OK);
    EXPECT_EQ(ind.vt, VT_I4);
    EXPECT_EQ(ind.lVal, 9);
}

} // namespace
