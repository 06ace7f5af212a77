/*
 * Tests SAFEARRAY creation, element access, locking, resizing and copying. Most arrays are held by
 * a unique_ptr whose deleter also asserts that destruction succeeds, so each lock taken on them
 * has to be undone before scope end. Elements that own something, such as strings, interfaces and
 * variants, are copied on the way in and out, and the caller keeps and frees its own value. Some
 * releases have no assertion of their own and show up only under a leak checker; interface
 * elements are checked through CountedUnknown's count.
 */
#include "counted_unknown.h"

#include <comrt/com.h>

#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

namespace {

struct Destroy {
    // Runs for non-null pointers only, so a failed creation is reported by the test's own check
    // and not here.
    void operator()(SAFEARRAY* p) const { EXPECT_EQ(SafeArrayDestroy(p), S_OK); }
};
using Array = std::unique_ptr<SAFEARRAY, Destroy>;

TEST(SafeArray, VectorDescribesItself)
{
    // Five elements from lower bound -2 end at -2 + 5 - 1 = 2.
    Array a(SafeArrayCreateVector(VT_R8, -2, 5));
    ASSERT_TRUE(a);
    EXPECT_EQ(SafeArrayGetDim(a.get()), 1u);
    EXPECT_EQ(SafeArrayGetElemsize(a.get()), 8u);
    LONG lo = 0, hi = 0;
    EXPECT_EQ(SafeArrayGetLBound(a.get(), 1, &lo), S_OK);
    EXPECT_EQ(SafeArrayGetUBound(a.get(), 1, &hi), S_OK);
    EXPECT_EQ(lo, -2);
    EXPECT_EQ(hi, 2);
    // Dimensions are numbered from 1, so both 0 and 2 are out of range for a vector.
    EXPECT_EQ(SafeArrayGetLBound(a.get(), 2, &lo), DISP_E_BADINDEX);
    EXPECT_EQ(SafeArrayGetLBound(a.get(), 0, &lo), DISP_E_BADINDEX);
    VARTYPE vt = VT_EMPTY;
    EXPECT_EQ(SafeArrayGetVartype(a.get(), &vt), S_OK);
    EXPECT_EQ(vt, VT_R8);

    double* data = nullptr;
    ASSERT_EQ(SafeArrayAccessData(a.get(), reinterpret_cast<void**>(&data)), S_OK);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(data[i], 0.0) << "zero-initialised";
    // Raw position 4 is index -2 + 4 = 2, which is how the element is read back below.
    data[4] = 7.5;
    EXPECT_EQ(SafeArrayUnaccessData(a.get()), S_OK);
    LONG idx = 2;
    double v = 0;
    EXPECT_EQ(SafeArrayGetElement(a.get(), &idx, &v), S_OK);
    EXPECT_EQ(v, 7.5);
    idx = 3;
    EXPECT_EQ(SafeArrayGetElement(a.get(), &idx, &v), DISP_E_BADINDEX);
    idx = -3;
    EXPECT_EQ(SafeArrayPutElement(a.get(), &idx, &v), DISP_E_BADINDEX);
}

TEST(SafeArray, ElementSizesPerType)
{
    // The size of 8 for strings and interfaces is that of a pointer on a 64-bit build.
    const struct {
        VARTYPE vt;
        UINT size;
    } cases[] = {{VT_UI1, 1},
                 {VT_I1, 1},
                 {VT_I2, 2},
                 {VT_UI2, 2},
                 {VT_BOOL, 2},
                 {VT_I4, 4},
                 {VT_UI4, 4},
                 {VT_INT, 4},
                 {VT_UINT, 4},
                 {VT_R4, 4},
                 {VT_I8, 8},
                 {VT_UI8, 8},
                 {VT_R8, 8},
                 {VT_BSTR, 8},
                 {VT_UNKNOWN, 8},
                 {VT_DISPATCH, 8},
                 {VT_VARIANT, sizeof(VARIANT)}};
    for (const auto& c : cases) {
        Array a(SafeArrayCreateVector(c.vt, 0, 1));
        ASSERT_TRUE(a) << c.vt;
        EXPECT_EQ(SafeArrayGetElemsize(a.get()), c.size) << c.vt;
        VARTYPE vt = VT_EMPTY;
        SafeArrayGetVartype(a.get(), &vt);
        EXPECT_EQ(vt, c.vt);
    }
    // These types have no value to store, so no array is created for them.
    EXPECT_EQ(SafeArrayCreateVector(VT_EMPTY, 0, 1), nullptr);
    EXPECT_EQ(SafeArrayCreateVector(VT_NULL, 0, 1), nullptr);
}

TEST(SafeArray, HugeCountsFailWithoutWrapping)
{
    EXPECT_EQ(SafeArrayCreateVector(VT_VARIANT, 0, 0xFFFFFFFFu), nullptr);
    // In 32 bits the product 0x10000 * 0x10001 would wrap to 65536, a small allocation that would
    // succeed for an array claiming far more elements.
    SAFEARRAYBOUND bounds[2] = {{0x10000, 0}, {0x10001, 0}}; // 2^32 + 2^16 elements
    EXPECT_EQ(SafeArrayCreate(VT_UI1, 2, bounds), nullptr);

    Array a(SafeArrayCreateVector(VT_I4, 0, 4));
    // At four bytes each this asks for almost 16 GiB, and the refusal must come before the bounds
    // are changed.
    SAFEARRAYBOUND huge{0xFFFFFFFFu, 0};
    EXPECT_EQ(SafeArrayRedim(a.get(), &huge), E_OUTOFMEMORY);
    LONG ub = 0;
    SafeArrayGetUBound(a.get(), 1, &ub);
    EXPECT_EQ(ub, 3) << "bounds unchanged after a refused Redim";
    // Index arithmetic stays in range even at the extremes of LONG.
    Array wide(SafeArrayCreateVector(VT_UI1, INT32_MIN, 2));
    // The offset from the lower bound is 4294967295, which does not fit a signed 32-bit LONG;
    // wrapped, it would be -1.
    LONG idx = INT32_MAX;
    BYTE b = 0;
    EXPECT_EQ(SafeArrayGetElement(wide.get(), &idx, &b), DISP_E_BADINDEX);
    // Offset 1 is the last of the two elements, so it must still be accepted.
    idx = INT32_MIN + 1;
    EXPECT_EQ(SafeArrayGetElement(wide.get(), &idx, &b), S_OK);
}

TEST(SafeArray, LockedArraysCannotBeDestroyedOrResized)
{
    // Held as a raw pointer because the test itself calls SafeArrayDestroy, first expecting
    // refusal and then success.
    SAFEARRAY* a = SafeArrayCreateVector(VT_BSTR, 0, 2);
    ASSERT_NE(a, nullptr);
    void* data = nullptr;
    ASSERT_EQ(SafeArrayAccessData(a, &data), S_OK);
    EXPECT_EQ(SafeArrayDestroy(a), DISP_E_ARRAYISLOCKED);
    SAFEARRAYBOUND b{4, 0};
    EXPECT_EQ(SafeArrayRedim(a, &b), DISP_E_ARRAYISLOCKED);
    EXPECT_EQ(SafeArrayLock(a), S_OK); // locks nest
    EXPECT_EQ(SafeArrayUnlock(a), S_OK);
    EXPECT_EQ(SafeArrayUnaccessData(a), S_OK);
    // Access and Lock each added one lock and both are undone by now. One unlock too many is an
    // error and must leave the count at zero, or the destroy below would fail.
    EXPECT_EQ(SafeArrayUnlock(a), E_UNEXPECTED);
    EXPECT_EQ(SafeArrayDestroy(a), S_OK);
}

TEST(SafeArray, RedimKeepsDataAndFreesDroppedStrings)
{
    Array a(SafeArrayCreateVector(VT_BSTR, 1, 4));
    const char16_t* texts[] = {u"one", u"two", u"three", u"four"};
    for (LONG i = 1; i <= 4; ++i) {
        BSTR s = SysAllocString(texts[i - 1]);
        // A BSTR is passed as the string itself, not as a pointer to it; SafeArrayGetElement takes
        // the address of a BSTR variable instead.
        ASSERT_EQ(SafeArrayPutElement(a.get(), &i, s), S_OK);
        SysFreeString(s); // the array keeps its own copy
    }
    // A bound is written as count, then lower bound: two elements from index 1 keep "one" and
    // "two".
    SAFEARRAYBOUND shrink{2, 1};
    ASSERT_EQ(SafeArrayRedim(a.get(), &shrink), S_OK); // "three" and "four" freed (LeakSanitizer watches)
    // The third cell once held "three", so growing again must give a null there and not the old
    // freed pointer.
    SAFEARRAYBOUND grow{3, 1};
    ASSERT_EQ(SafeArrayRedim(a.get(), &grow), S_OK);
    BSTR* data = nullptr;
    ASSERT_EQ(SafeArrayAccessData(a.get(), reinterpret_cast<void**>(&data)), S_OK);
    EXPECT_EQ(BstrView(data[0]), u"one");
    EXPECT_EQ(BstrView(data[1]), u"two");
    EXPECT_EQ(data[2], nullptr) << "new cells start empty";
    SafeArrayUnaccessData(a.get());
    // Zero elements is a valid size: with lower bound 1 the upper bound becomes 1 + 0 - 1 = 0.
    SAFEARRAYBOUND none{0, 1};
    ASSERT_EQ(SafeArrayRedim(a.get(), &none), S_OK);
    LONG lo = 0, hi = 0;
    SafeArrayGetLBound(a.get(), 1, &lo);
    SafeArrayGetUBound(a.get(), 1, &hi);
    EXPECT_EQ(hi, lo - 1);
}

TEST(SafeArray, ByteVectorTakesOverReceivedBytes)
{
    // The block comes from malloc because the array takes it over; after a successful creation the
    // test must not free it.
    char* bytes = static_cast<char*>(std::malloc(5));
    std::memcpy(bytes, "hello", 5);
    Array a(SafeArrayCreateVectorFromBytes(VT_UI1, 0, bytes, 5));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->pvData, bytes) << "no copy";
    EXPECT_EQ(a->rgsabound[0].cElements, 5u);
    VARTYPE vt = VT_EMPTY;
    EXPECT_EQ(SafeArrayGetVartype(a.get(), &vt), S_OK);
    EXPECT_EQ(vt, VT_UI1);
    SAFEARRAYBOUND grow{8, 0};
    EXPECT_EQ(SafeArrayRedim(a.get(), &grow), S_OK) << "the block is the array's own";

    // Null input with length 0 is valid and still gives an array with a data pointer, while null
    // with a non-zero length is refused below.
    Array empty(SafeArrayCreateVectorFromBytes(VT_I1, 0, nullptr, 0));
    ASSERT_NE(empty, nullptr);
    EXPECT_NE(empty->pvData, nullptr);

    EXPECT_EQ(SafeArrayCreateVectorFromBytes(VT_BSTR, 0, bytes, 0), nullptr) << "bytes only";
    EXPECT_EQ(SafeArrayCreateVectorFromBytes(VT_UI1, 0, nullptr, 4), nullptr);
}

TEST(SafeArray, RedimOfVariantsClearsDroppedOnes)
{
    Array a(SafeArrayCreateVector(VT_VARIANT, 0, 3));
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocString(u"dropped");
    LONG i = 2;
    ASSERT_EQ(SafeArrayPutElement(a.get(), &i, &v), S_OK);
    // Clears only the test's own string; the array holds a separate copy.
    VariantClear(&v);
    // Keeping one element drops index 2, whose string has to be freed by the resize. Nothing here
    // asserts that, so only a leak checker would notice.
    SAFEARRAYBOUND b{1, 0};
    EXPECT_EQ(SafeArrayRedim(a.get(), &b), S_OK);
}

TEST(SafeArray, ElementsAreCopiedInAndOut)
{
    // Declared outside the block so that it outlives the array and its count can be read after
    // destruction.
    CountedUnknown unk;
    {
        Array units(SafeArrayCreateVector(VT_UNKNOWN, 0, 2));
        LONG i = 0;
        // The count goes from 1 to 2 when stored, is back at 2 after the replacement, and reaches
        // 3 when read out. The release of out and the array's destruction bring it back to 1.
        ASSERT_EQ(SafeArrayPutElement(units.get(), &i, &unk), S_OK);
        EXPECT_EQ(unk.refs, 2u);
        ASSERT_EQ(SafeArrayPutElement(units.get(), &i, &unk), S_OK); // replacing releases the old one
        EXPECT_EQ(unk.refs, 2u);
        IUnknown* out = nullptr;
        ASSERT_EQ(SafeArrayGetElement(units.get(), &i, &out), S_OK);
        EXPECT_EQ(out, &unk);
        EXPECT_EQ(unk.refs, 3u);
        out->Release();
    }
    EXPECT_EQ(unk.refs, 1u) << "destroying the array released its element";

    Array strings(SafeArrayCreateVector(VT_BSTR, 0, 1));
    BSTR in = SysAllocString(u"text");
    LONG i = 0;
    ASSERT_EQ(SafeArrayPutElement(strings.get(), &i, in), S_OK);
    BSTR out = nullptr;
    ASSERT_EQ(SafeArrayGetElement(strings.get(), &i, &out), S_OK);
    EXPECT_NE(out, in);
    EXPECT_EQ(BstrView(out), u"text");
    SysFreeString(in);
    SysFreeString(out);
    // Replacing the stored text with null also has to free the array's copy of it.
    ASSERT_EQ(SafeArrayPutElement(strings.get(), &i, nullptr), S_OK); // a null BSTR is a value too
    ASSERT_EQ(SafeArrayGetElement(strings.get(), &i, &out), S_OK);
    EXPECT_EQ(out, nullptr);
}

TEST(SafeArray, MultiDimensionalIndexingLeftMostFastest)
{
    SAFEARRAYBOUND bounds[2] = {{2, 0}, {3, 10}}; // [0..1][10..12]
    Array a(SafeArrayCreate(VT_I4, 2, bounds));
    ASSERT_TRUE(a);
    LONG lo = 0, hi = 0;
    SafeArrayGetLBound(a.get(), 2, &lo);
    SafeArrayGetUBound(a.get(), 2, &hi);
    EXPECT_EQ(lo, 10);
    EXPECT_EQ(hi, 12);
    LONG idx[2] = {1, 11};
    LONG value = 42;
    ASSERT_EQ(SafeArrayPutElement(a.get(), idx, &value), S_OK);
    LONG* data = nullptr;
    SafeArrayAccessData(a.get(), reinterpret_cast<void**>(&data));
    // The first index varies fastest: offset 1 plus (11 - 10) times the first dimension's 2
    // elements gives position 3.
    EXPECT_EQ(data[1 + 1 * 2], 42);
    SafeArrayUnaccessData(a.get());
    void* p = nullptr;
    ASSERT_EQ(SafeArrayPtrOfIndex(a.get(), idx, &p), S_OK);
    EXPECT_EQ(*static_cast<LONG*>(p), 42);
}

TEST(SafeArray, CopyIsDeep)
{
    Array a(SafeArrayCreateVector(VT_BSTR, 5, 2));
    // With lower bound 5, index 6 is raw position 1, the cell compared below. Position 0 stays
    // null.
    LONG i = 6;
    BSTR s = SysAllocString(u"deep");
    SafeArrayPutElement(a.get(), &i, s);
    SysFreeString(s);
    SAFEARRAY* raw = nullptr;
    ASSERT_EQ(SafeArrayCopy(a.get(), &raw), S_OK);
    Array copy(raw);
    LONG lo = 0;
    SafeArrayGetLBound(copy.get(), 1, &lo);
    EXPECT_EQ(lo, 5);
    BSTR* original = nullptr;
    BSTR* copied = nullptr;
    SafeArrayAccessData(a.get(), reinterpret_cast<void**>(&original));
    SafeArrayAccessData(copy.get(), reinterpret_cast<void**>(&copied));
    EXPECT_NE(original[1], copied[1]);
    EXPECT_EQ(BstrView(copied[1]), u"deep");
    // Both arrays must be unlocked before their deleters run, or SafeArrayDestroy would report
    // them as locked.
    SafeArrayUnaccessData(a.get());
    SafeArrayUnaccessData(copy.get());
}

} // namespace
