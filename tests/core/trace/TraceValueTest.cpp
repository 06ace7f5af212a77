// The "Value" and "DataType" texts of every traced type.
#include "core/trace/TraceValue.h"

#include <comrt/bstr.h>
#include <comrt/dispatch.h>

#include <gtest/gtest.h>

#include <limits>

namespace {

// One row of the table: the value to trace, the text and the type name expected for it, and a
// label that SCOPED_TRACE prints when the row fails.
struct ValueCase {
    const char* what;
    VARIANT value;
    const char* text;
    const char* type;
};

// Starts from a zeroed VARIANT, sets the tag, then lets the callback fill the union member that
// belongs to that tag. Rows are not cleared afterwards, so a row must not own a string or an
// object.
VARIANT Make(VARTYPE vt, auto assign)
{
    VARIANT v{};
    v.vt = vt;
    assign(v);
    return v;
}

} // namespace

TEST(TraceValue, WritesEveryTypeAsItsTableSays)
{
    // Static, because the captureless lambdas in the table can name these variables only if they
    // are not automatic, and the by-reference rows keep their addresses.
    static double referenced = 2.25;
    static LONG referencedLong = -7;
    // Floating-point rows pin 15 significant digits: 0.1f widened to double reads
    // 0.100000001490116, and 1.0 / 3 stops after fifteen threes.
    const ValueCase cases[] = {
        {"empty", Make(VT_EMPTY, [](VARIANT&) {}), "(empty)", "(unknown)"},
        {"null", Make(VT_NULL, [](VARIANT&) {}), "(null)", "(unknown)"},
        {"i2", Make(VT_I2, [](VARIANT& v) { v.iVal = -5; }), "-5", "Int16"},
        {"i4", Make(VT_I4, [](VARIANT& v) { v.lVal = -2147483647 - 1; }), "-2147483648", "Int32"},
        {"int", Make(VT_INT, [](VARIANT& v) { v.intVal = 42; }), "42", "Int32"},
        {"ui4 is unsigned", Make(VT_UI4, [](VARIANT& v) { v.ulVal = 4000000000u; }), "4000000000", "UInt32"},
        {"r4", Make(VT_R4, [](VARIANT& v) { v.fltVal = 0.1f; }), "0.100000001490116", "Single"},
        {"r8", Make(VT_R8, [](VARIANT& v) { v.dblVal = 1.5; }), "1.5", "Double"},
        {"r8 small", Make(VT_R8, [](VARIANT& v) { v.dblVal = 1e-20; }), "1e-20", "Double"},
        {"r8 digits", Make(VT_R8, [](VARIANT& v) { v.dblVal = 1.0 / 3; }), "0.333333333333333", "Double"},
        {"dispatch", Make(VT_DISPATCH, [](VARIANT& v) { v.pdispVal = nullptr; }), "(interface)", "IDispatch"},
        {"unknown", Make(VT_UNKNOWN, [](VARIANT& v) { v.punkVal = nullptr; }), "(interface)", "IUnknown"},
        {"bool true", Make(VT_BOOL, [](VARIANT& v) { v.boolVal = VARIANT_TRUE; }), "true", "Boolean"},
        {"bool 1", Make(VT_BOOL, [](VARIANT& v) { v.boolVal = 1; }), "true", "Boolean"},
        {"bool false", Make(VT_BOOL, [](VARIANT& v) { v.boolVal = VARIANT_FALSE; }), "false", "Boolean"},
        {"i1 is signed", Make(VT_I1, [](VARIANT& v) { v.cVal = -5; }), "-5", "Char"},
        {"ui1", Make(VT_UI1, [](VARIANT& v) { v.bVal = 200; }), "200", "Byte"},
        {"ui2", Make(VT_UI2, [](VARIANT& v) { v.uiVal = 65535; }), "65535", "UInt16"},
        {"i8", Make(VT_I8, [](VARIANT& v) { v.llVal = 5000000000LL; }), "5000000000", "Int64"},
        {"ui8", Make(VT_UI8, [](VARIANT& v) { v.ullVal = std::numeric_limits<ULONGLONG>::max(); }),
         "18446744073709551615", "UInt64"},
        {"currency", Make(VT_CY, [](VARIANT& v) { v.cyVal.int64 = 1; }), "(unknown)", "(unknown)"},
        {"array flag", Make(VT_ARRAY | VT_R8, [](VARIANT& v) { v.parray = nullptr; }), "(unknown)", "(unknown)"},
        {"byref r8", Make(VT_BYREF | VT_R8, [](VARIANT& v) { v.pdblVal = &referenced; }), "2.25", "Double"},
        {"byref i4", Make(VT_BYREF | VT_I4, [](VARIANT& v) { v.plVal = &referencedLong; }), "-7", "Int32"},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(GetTraceValueText(c.value), c.text);
        // The tag goes in with its flag bits. VT_BYREF | VT_R8 is expected to be named like plain
        // VT_R8, while VT_ARRAY | VT_R8 is unknown here.
        EXPECT_EQ(GetTraceTypeName(c.value.vt, false), c.type);
    }
}

TEST(TraceValue, StringsAreNarrowedAndArraysMarked)
{
    VARIANT v{};
    v.vt = VT_BSTR;
    // U+00E9 fits in one byte and becomes E9; U+20AC does not fit and becomes a question mark.
    v.bstrVal = SysAllocString(u"caf\u00e9 \u20ac");
    EXPECT_EQ(GetTraceValueText(v), "caf\xe9 ?");
    // Frees the string and resets the tag to VT_EMPTY, so the tag has to be set again for the
    // second reading.
    VariantClear(&v);
    v.vt = VT_BSTR; // a null BSTR is the empty text
    EXPECT_EQ(GetTraceValueText(v), "");

    EXPECT_EQ(GetTraceTypeName(VT_R8, true), "Double[]");
    EXPECT_EQ(GetTraceTypeName(VT_BSTR, true), "String[]");
    // A type without a name stays "(unknown)" and gets no brackets.
    EXPECT_EQ(GetTraceTypeName(VT_CY, true), "(unknown)");
}
