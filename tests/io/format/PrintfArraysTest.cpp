// Arrays with separators and counts, definite and indefinite blocks, raw binary data.
#include "FakeFormatIo.h"

#include "io/format/FormattedIo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// Lets unique_ptr free a SAFEARRAY through SafeArrayDestroy instead of delete. The destroy result
// is dropped here, so tests that care about leftover locks call SafeArrayDestroy themselves.
struct ArrayDeleter {
    void operator()(SAFEARRAY* a) const { SafeArrayDestroy(a); }
};
using Array = std::unique_ptr<SAFEARRAY, ArrayDeleter>;

// Copies the values bytewise into a new one-dimensional array. T must have exactly the element
// size of the given VARTYPE, such as short for VT_I2, because the memcpy counts in sizeof(T) and
// nothing checks the pairing. A non-zero lower bound changes only the index base, not the data.
template <typename T>
Array MakeVector(VARTYPE type, const std::vector<T>& values, LONG lower = 0)
{
    Array array(SafeArrayCreateVector(type, lower, static_cast<ULONG>(values.size())));
    void* data = nullptr;
    // EXPECT is used because ASSERT returns without a value and cannot stand in a function that
    // returns an Array.
    EXPECT_EQ(SafeArrayAccessData(array.get(), &data), S_OK);
    // data() of an empty vector may be null, which memcpy must not receive even for zero bytes.
    if (!values.empty())
        std::memcpy(data, values.data(), values.size() * sizeof(T));
    // Balances the access above. An array whose data is still locked cannot be destroyed, and
    // later tests rely on that to detect a lock the engine kept.
    SafeArrayUnaccessData(array.get());
    return array;
}

// Runs the engine over a memory buffer (byte swap on, as the session's buffer).
template <typename... A>
HRESULT Print(CMemoryBuffer& buffer, IEnumFormatter* formatter, const char* format, A... args)
{
    // va_start works only inside a function with a real ellipsis, so the parameter pack is passed
    // on through this variadic lambda. The usual promotions apply on the way: arrays arrive as
    // pointers, float as double, and short or char as int.
    auto run = [&](const char* f, ...) {
        va_list list;
        va_start(list, f);
        HRESULT hr = CFormattedIo::Printf(&buffer, formatter, f, &list);
        va_end(list);
        return hr;
    };
    return run(format, args...);
}

// Each call gets its own buffer and formatter, so no output or recorded call carries over. The
// text is returned on failure too, which lets a test check what was written before the error.
template <typename... A>
std::string Text(HRESULT expected, const char* format, A... args)
{
    CMemoryBuffer buffer;
    CFakeEnumFormatter formatter;
    EXPECT_EQ(Print(buffer, &formatter, format, args...), expected) << format;
    return buffer.data;
}

// Takes ints so that values above 127, such as 0x80, need no cast at the call site. Zeros are kept
// as ordinary bytes, so expected blocks can contain them.
std::string Bytes(std::initializer_list<int> bytes)
{
    std::string s;
    for (int b : bytes)
        s.push_back(static_cast<char>(b));
    return s;
}

TEST(PrintfArrays, NumberArraysWithSeparatorsAndCounts)
{
    // Four elements, while most counts below are smaller, so reading past the count would show up
    // in the text.
    const LONG longs[] = {1, 2, 3, 4};
    const float floats[] = {1.0f, 2.0f};
    const double doubles[] = {0.5, -1e-20};
    const BYTE bytes[] = {255, 7};
    const short shorts[] = {-1, 300};
    const int64_t wide[] = {int64_t{1} << 40, -1};
    EXPECT_EQ(Text(S_OK, "%,3d", longs), "1,2,3");
    EXPECT_EQ(Text(S_OK, "%(;)3d", longs), "1;2;3");
    EXPECT_EQ(Text(S_OK, "%(s)3d", longs), "1 2 3");
    EXPECT_EQ(Text(S_OK, "%(t)2d", longs), "1\t2");
    EXPECT_EQ(Text(S_OK, "%(:)2d", longs), "1:2");
    EXPECT_EQ(Text(S_OK, "%(r)2d", longs), "1\r2");
    // With '*' the count comes from the argument list, ahead of the array pointer.
    EXPECT_EQ(Text(S_OK, "%,*d", 4, longs), "1,2,3,4");
    // Digits before the separator are the width of one element and digits after it are the count:
    // width 3 with zero fill, two elements.
    EXPECT_EQ(Text(S_OK, "%03,2d", longs), "001,002");
    // The base prefix is repeated for each element, not written once for the list.
    EXPECT_EQ(Text(S_OK, "%@H,2d", longs), "#H1,#H2");
    // Without 'l' the elements are read as 4-byte floats. They are reached through a pointer, so
    // the promotion to double that single float arguments undergo does not happen here.
    EXPECT_EQ(Text(S_OK, "%5.1,2f", floats), "  1.0,  2.0");
    EXPECT_EQ(Text(S_OK, "%,2lg", doubles), "0.5,-1e-020");
    EXPECT_EQ(Text(S_OK, "%,2Le", doubles), "5.000000e-001,-1.000000e-020");
    EXPECT_EQ(Text(S_OK, "%,2bd", bytes), "255,7");
    EXPECT_EQ(Text(S_OK, "%,2hd", shorts), "-1,300");
    EXPECT_EQ(Text(S_OK, "%,2Id", wide), "1099511627776,-1");
    // For a plain pointer an explicit count of 0 is valid and writes nothing, unlike a missing
    // count, which is an error.
    EXPECT_EQ(Text(S_OK, "[%,0d]", longs), "[]");

    // Newline separators are data, not the end of the message.
    CMemoryBuffer buffer;
    // No formatter is needed as long as the format names no enumeration.
    ASSERT_EQ(Print(buffer, nullptr, "%(n)3d", longs), S_OK);
    EXPECT_EQ(buffer.data, "1\n2\n3");
    EXPECT_TRUE(buffer.endsAt.empty());
}

TEST(PrintfArrays, ArgumentErrors)
{
    const LONG longs[] = {1, 2};
    // The format itself cuts correctly, so the literal "A" is already out when the conversion
    // finds that it has no count.
    EXPECT_EQ(Text(E_UNEXPECTED, "A%,d", longs), "A"); // a plain pointer needs a count
    EXPECT_EQ(Text(E_INVALIDARG, "%,2d", static_cast<LONG*>(nullptr)), "");
    EXPECT_EQ(Text(E_INVALIDARG, "%,*d", -1, longs), ""); // a negative count is refused
    EXPECT_EQ(Text(E_INVALIDARG, "%,$Sd", static_cast<SAFEARRAY*>(nullptr)), "");
    // The missing $B is reported before the null array is looked at, hence a different code from
    // the number case above.
    EXPECT_EQ(Text(E_UNEXPECTED, "%,$Ss", static_cast<SAFEARRAY*>(nullptr)), "");
}

TEST(PrintfArrays, SafeArraysOfNumbers)
{
    Array four = MakeVector<LONG>(VT_I4, {1, 2, 3, 4});
    EXPECT_EQ(Text(S_OK, "%,$Sd", four.get()), "1,2,3,4");
    // For a SAFEARRAY a count of 0 means the whole array, and a count beyond its end is cut to the
    // elements present, so 9 yields four. Smaller counts are taken as given.
    EXPECT_EQ(Text(S_OK, "%,0$Sd", four.get()), "1,2,3,4");
    EXPECT_EQ(Text(S_OK, "%,2$Sd", four.get()), "1,2");
    EXPECT_EQ(Text(S_OK, "%,9$Sd", four.get()), "1,2,3,4");
    EXPECT_EQ(Text(S_OK, "%(;)*$Sd", 3, four.get()), "1;2;3");

    Array shorts = MakeVector<short>(VT_I2, {1, 2});
    EXPECT_EQ(Text(E_INVALIDARG, "%,$Sd", shorts.get()), ""); // element type must match
    EXPECT_EQ(Text(S_OK, "%,$Shd", shorts.get()), "1,2");
    Array based = MakeVector<LONG>(VT_I4, {1, 2}, 1);
    EXPECT_EQ(Text(E_INVALIDARG, "%,$Sd", based.get()), ""); // lower bound must be 0
    // Each bound is an element count followed by a lower bound, so this is a 2 by 2 matrix with
    // zero-based indexes. Only the number of dimensions can cause the refusal.
    SAFEARRAYBOUND bounds[2] = {{2, 0}, {2, 0}};
    Array matrix(SafeArrayCreate(VT_I4, 2, bounds));
    EXPECT_EQ(Text(E_INVALIDARG, "%,$Sd", matrix.get()), ""); // one dimension only

    std::vector<int64_t> hundred(100);
    for (int i = 0; i < 100; ++i)
        hundred[i] = i;
    Array wide = MakeVector<int64_t>(VT_I8, hundred);
    // The full text is 289 characters, 190 digits and 99 commas. Checking both ends shows that
    // long output is neither cut nor reordered.
    std::string all = Text(S_OK, "%,$SId", wide.get());
    EXPECT_EQ(all.substr(0, 6), "0,1,2,");
    EXPECT_EQ(all.substr(all.size() - 6), ",98,99");

    Array reals = MakeVector<double>(VT_R8, {1.5, 2.5});
    EXPECT_EQ(Text(S_OK, "%,$Slf", reals.get()), "1.500000,2.500000");
    EXPECT_EQ(Text(E_INVALIDARG, "%,$Sf", reals.get()), ""); // %f elements are floats (VT_R4)
    // Destroying succeeds only when no data access is outstanding, so this covers both the
    // successful conversion and the refused one before it.
    EXPECT_EQ(SafeArrayDestroy(reals.get()), S_OK) << "data access must be released";
    // The array is already gone. Giving up the pointer keeps the deleter from destroying it a
    // second time.
    reals.release();
}

TEST(PrintfArrays, StringArrays)
{
    const char* plain[] = {"a", "bc"};
    EXPECT_EQ(Text(S_OK, "%,2s", plain), "a,bc");
    // The width includes the quotes: 'a' already fills three characters and 'bc' exceeds them, so
    // no padding appears.
    EXPECT_EQ(Text(S_OK, "%-3(;)2qs", plain), "'a';'bc'");
    const char* withNull[] = {"a", nullptr};
    // Elements are checked one at a time as they are written, so the first element and its
    // separator remain in the output.
    EXPECT_EQ(Text(E_INVALIDARG, "%,2s", withNull), "a,"); // a null element is refused, never read

    const std::string objects[] = {"x", "yz"};
    // $C reads consecutive std::string objects rather than char pointers. The 2 before it is the
    // count.
    EXPECT_EQ(Text(S_OK, "%(s)2$CQs", objects), "\"x\" \"yz\"");

    BSTR texts[] = {SysAllocStringFromNarrow("u"), nullptr};
    EXPECT_EQ(Text(S_OK, "%,2$Bs", texts), "u,"); // a null BSTR element is empty text
    Array array(SafeArrayCreateVector(VT_BSTR, 0, 2));
    // SafeArrayPutElement stores its own copy of the BSTR. The array frees its copies, and the
    // test still has to free texts[0] at the end.
    for (LONG i = 0; i < 2; ++i)
        SafeArrayPutElement(array.get(), &i, texts[0]);
    EXPECT_EQ(Text(S_OK, "%,$S$Bqs", array.get()), "'u','u'");
    EXPECT_EQ(Text(E_UNEXPECTED, "%,$Ss", array.get()), "");
    SysFreeString(texts[0]);
}

TEST(PrintfArrays, EnumerationArrays)
{
    const short bools[] = {VARIANT_TRUE, VARIANT_FALSE};
    const LONG ranges[] = {1, 2};
    CFakeEnumFormatter formatter;
    CMemoryBuffer buffer;
    // A local formatter is passed instead of going through Text, because its recorded calls are
    // inspected afterwards.
    ASSERT_EQ(Print(buffer, &formatter, "%{VARIANT_BOOL},2s", bools), S_OK);
    EXPECT_EQ(buffer.data, "ON,OFF");
    ASSERT_EQ(formatter.calls.size(), 2u);
    EXPECT_EQ(formatter.calls[0].second, -1);
    EXPECT_EQ(formatter.calls[1].second, 0);

    EXPECT_EQ(Text(S_OK, "%{DorvexRangeEnum}(;)2s", ranges), "R1;R2");
    // VARIANT_BOOL elements are 16 bits wide, so VT_I2 matches, and the name is compared without
    // regard to case. The other enumeration takes 32-bit elements and therefore refuses this same
    // array below.
    Array boolArray = MakeVector<short>(VT_I2, {VARIANT_FALSE, VARIANT_TRUE});
    EXPECT_EQ(Text(S_OK, "%{Variant_Bool},$Ss", boolArray.get()), "OFF,ON");
    EXPECT_EQ(Text(E_INVALIDARG, "%{DorvexRangeEnum},$Ss", boolArray.get()), "");
    // The formatter's own error code is returned unchanged, and nothing is written for the
    // element.
    EXPECT_EQ(Text(CFakeEnumFormatter::kUnknownName, "%{Other},2s", ranges), "");

    // Naming an enumeration without supplying a formatter is an argument error, for an array and
    // for a single value alike.
    CMemoryBuffer none;
    EXPECT_EQ(Print(none, nullptr, "%{DorvexRangeEnum},2s", ranges), E_INVALIDARG);
    EXPECT_EQ(Print(none, nullptr, "%{DorvexRangeEnum}s", 1), E_INVALIDARG);
}

TEST(PrintfArrays, DefiniteAndIndefiniteBlocks)
{
    const short shorts[] = {1, 2, 3};
    // A definite block starts with '#', the number of digits in the length, then the length in
    // bytes: three shorts are 6 bytes, so "#16". The buffer swaps bytes, which puts the high byte
    // of each short first.
    EXPECT_EQ(Text(S_OK, "%3hb", shorts), "#16" + Bytes({0, 1, 0, 2, 0, 3}));
    std::string little;
    ASSERT_EQ(CFormattedIo::FormatToString(little, nullptr, "%3hb", shorts), S_OK);
    EXPECT_EQ(little, "#16" + Bytes({1, 0, 2, 0, 3, 0})); // a string gets little-endian data, NULs kept
    // Three header characters plus six data bytes. The size check shows that the embedded zeros
    // did not end the string.
    EXPECT_EQ(little.size(), 9u);

    const LONG longs[] = {0x01020304};
    const float floats[] = {1.0f};
    const double doubles[] = {1.0};
    const int64_t wide[] = {1};
    // An empty definite block still has its header, with length 0 in one digit. The indefinite
    // form keeps both its "#0" and the closing newline.
    EXPECT_EQ(Text(S_OK, "%0b", shorts), "#10");
    EXPECT_EQ(Text(S_OK, "%0B", shorts), "#0\n");
    EXPECT_EQ(Text(S_OK, "%1lb", longs), "#14" + Bytes({1, 2, 3, 4}));
    // 'z' takes floats and 'Z' doubles. The values are 1.0 in IEEE 754 form, 0x3F800000 and
    // 0x3FF0000000000000, sent high byte first.
    EXPECT_EQ(Text(S_OK, "%1zb", floats), "#14" + Bytes({0x3F, 0x80, 0, 0}));
    EXPECT_EQ(Text(S_OK, "%1Zb", doubles), "#18" + Bytes({0x3F, 0xF0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Text(S_OK, "%1Ib", wide), "#18" + Bytes({0, 0, 0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(Text(S_OK, "%*B", 2, "ab"), "#0ab\n");
    std::string thousand(1000, 'x');
    // The length needs four digits here, so the header becomes "#4" followed by "1000".
    EXPECT_EQ(Text(S_OK, "%1000b", thousand.c_str()), "#41000" + thousand);

    // The arguments are checked before the header goes out, so a refused block leaves no partial
    // header behind.
    EXPECT_EQ(Text(E_UNEXPECTED, "%b", "ab"), ""); // no count for a plain pointer
    EXPECT_EQ(Text(E_INVALIDARG, "%2b", static_cast<char*>(nullptr)), "");
    EXPECT_EQ(Text(E_INVALIDARG, "%*b", -2, "ab"), "");
}

TEST(PrintfArrays, BlocksFromSafeArraysCountWithTheRealElementSize)
{
    Array bytes = MakeVector<BYTE>(VT_UI1, {1, 2, 3, 4, 5});
    EXPECT_EQ(Text(S_OK, "%$Sb", bytes.get()), "#15" + Bytes({1, 2, 3, 4, 5}));
    // The count is in elements of the conversion's size and is limited to what the array holds: 2
    // gives two bytes, 9 gives all five.
    EXPECT_EQ(Text(S_OK, "%2$Sb", bytes.get()), "#12" + Bytes({1, 2}));
    EXPECT_EQ(Text(S_OK, "%9$Sb", bytes.get()), "#15" + Bytes({1, 2, 3, 4, 5}));
    EXPECT_EQ(Text(S_OK, "%$Shb", bytes.get()), "#14" + Bytes({2, 1, 4, 3})); // 5 bytes hold 2 shorts
    Array longs = MakeVector<LONG>(VT_I4, {0x01020304, 0x05060708});
    // Without a size letter the longs go out as single bytes in memory order, and nothing is
    // swapped. 0x01020304 is stored as 4, 3, 2, 1.
    EXPECT_EQ(Text(S_OK, "%$SB", longs.get()), "#0" + Bytes({4, 3, 2, 1, 8, 7, 6, 5}) + "\n");
    // Two longs make one 8-byte unit, which is reversed as a whole. The second long therefore
    // comes first.
    EXPECT_EQ(Text(S_OK, "%$SZb", longs.get()), "#18" + Bytes({5, 6, 7, 8, 1, 2, 3, 4}));
    EXPECT_EQ(Text(E_INVALIDARG, "%$Sb", static_cast<SAFEARRAY*>(nullptr)), "");
}

TEST(PrintfArrays, RawBinaryByteOrder)
{
    const short shorts[] = {0x0102, 0x0304};
    // Raw data has no header. High byte first is the default here, the same result as "!ob", while
    // "!ol" sends the low byte first.
    EXPECT_EQ(Text(S_OK, "%2hy", shorts), Bytes({1, 2, 3, 4}));
    EXPECT_EQ(Text(S_OK, "%2!obhy", shorts), Bytes({1, 2, 3, 4}));
    EXPECT_EQ(Text(S_OK, "%2!olhy", shorts), Bytes({2, 1, 4, 3}));
    EXPECT_EQ(Text(S_OK, "%2!oly", "ab"), "ab"); // "!ol" is no size modifier
    const LONG longs[] = {0x01020304};
    EXPECT_EQ(Text(S_OK, "%1ly", longs), Bytes({1, 2, 3, 4}));
    const int64_t wide[] = {0x0102};
    EXPECT_EQ(Text(S_OK, "%1!olIy", wide), Bytes({2, 1, 0, 0, 0, 0, 0, 0}));

    Array array = MakeVector<short>(VT_I2, {0x0102, 0x0304, 0x0506});
    EXPECT_EQ(Text(S_OK, "%$Shy", array.get()), Bytes({1, 2, 3, 4, 5, 6}));
    // Here an explicit 0 writes nothing even for a SAFEARRAY, whereas a separated number list
    // treats 0 as the whole array.
    EXPECT_EQ(Text(S_OK, "%0$Shy", array.get()), "");
    EXPECT_EQ(Text(S_OK, "%$Sy", array.get()), Bytes({2, 1, 4, 3, 6, 5})); // six single bytes
    // Six bytes hold one 4-byte unit and the last two are left out. The stored bytes 2, 1, 4, 3
    // are reversed as one long.
    EXPECT_EQ(Text(S_OK, "%$Sly", array.get()), Bytes({3, 4, 1, 2}));      // one whole long fits

    EXPECT_EQ(Text(E_UNEXPECTED, "%hy", shorts), "");
    EXPECT_EQ(Text(E_INVALIDARG, "%2hy", static_cast<short*>(nullptr)), "");
}

TEST(PrintfArrays, BufferFailuresStopTheConversion)
{
    const short shorts[] = {1, 2, 3};
    CMemoryBuffer failing;
    // Calls count from 0, and call 0 is the "#0" header.
    failing.failAtCall = 1; // the first element after the header
    // A code distinct from the fake's E_FAIL, so the comparison shows that the buffer's own error
    // passes through unchanged.
    failing.failure = static_cast<HRESULT>(0x80047077);
    EXPECT_EQ(Print(failing, nullptr, "%3hB", shorts), failing.failure);
    EXPECT_EQ(failing.data, "#0"); // no closing newline

    CMemoryBuffer shortWrite;
    // A write that accepts fewer bytes than it was given is an error in its own right, reported as
    // E_UNEXPECTED.
    shortWrite.shortAtCall = 1;
    EXPECT_EQ(Print(shortWrite, nullptr, "%3hb", shorts), E_UNEXPECTED);

    const LONG longs[] = {1, 2, 3};
    CMemoryBuffer separator;
    separator.failAtCall = 1; // the first separator
    EXPECT_EQ(Print(separator, nullptr, "%,3d", longs), E_FAIL);
    EXPECT_EQ(separator.data, "1");

    Array array = MakeVector<LONG>(VT_I4, {1, 2});
    CMemoryBuffer element;
    element.failAtCall = 0;
    EXPECT_EQ(Print(element, nullptr, "%,$Sd", array.get()), E_FAIL);
    // release() hands the array over so that it is destroyed once. The call would fail if the
    // engine had returned early with the data still locked.
    EXPECT_EQ(SafeArrayDestroy(array.release()), S_OK) << "data access must be released on failure";
}

} // namespace
