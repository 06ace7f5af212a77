/*
 * Checks the BSTR functions and the Latin-1 conversions around them: allocation, lengths,
 * reallocation and failure. A string carries its byte length in front of its characters and a
 * terminator behind them, and the tests read both directly. Most strings sit in an owning pointer,
 * while the reallocation tests use raw ones because the call replaces the pointer in place.
 */
#include <comrt/com.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

struct BstrFree {
    void operator()(BSTR b) const { SysFreeString(b); }
};
using Bstr = std::unique_ptr<OLECHAR, BstrFree>;

TEST(Latin1, EveryByteSurvivesNarrowToBstrAndBack)
{
    std::string all;
    for (int i = 0; i < 256; ++i)
        all.push_back(static_cast<char>(i));
    Bstr b(SysAllocStringFromNarrow(all));
    ASSERT_TRUE(b);
    ASSERT_EQ(SysStringLen(b.get()), 256u);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(b.get()[i], char16_t(i)) << i;
    EXPECT_EQ(NarrowFromBstr(b.get()), all);
    EXPECT_EQ(NarrowLatin1(WidenLatin1(all)), all);
}

TEST(Latin1, UnitsAboveByteRangeBecomeQuestionMarks)
{
    // The units 0x0100 and 0x20AC do not fit in a byte and become question marks, while 0x00FF
    // still fits and is kept.
    EXPECT_EQ(NarrowLatin1(u"a\u0100b\u20AC\u00FF"), "a?b?\xFF");
    EXPECT_EQ(NarrowFromBstr(nullptr), "");
    // A plain wide string has no stored length, so conversion ends at the first NUL.
    EXPECT_EQ(NarrowFromOleStr(u"ab\0cd"), "ab");
}

TEST(Bstr, NullAndEmptyDiffer)
{
    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    Bstr empty(SysAllocString(u""));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(SysStringLen(empty.get()), 0u);
    EXPECT_EQ(empty.get()[0], u'\0');
    Bstr fromNarrow(SysAllocStringFromNarrow(""));
    EXPECT_NE(fromNarrow, nullptr);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    EXPECT_EQ(SysStringByteLen(nullptr), 0u);
}

TEST(Bstr, LengthPrefixSitsBeforeTheCharactersAndEmbeddedNulsCount)
{
    const OLECHAR text[] = u"ab\0cd";
    Bstr b(SysAllocStringLen(text, 5));
    ASSERT_TRUE(b);
    uint32_t prefix;
    std::memcpy(&prefix, reinterpret_cast<char*>(b.get()) - 4, 4);
    // The prefix counts bytes without the terminator: five characters of two bytes make 10.
    EXPECT_EQ(prefix, 10u);
    EXPECT_EQ(SysStringLen(b.get()), 5u);
    EXPECT_EQ(b.get()[5], u'\0');
    EXPECT_EQ(NarrowFromBstr(b.get()), std::string("ab\0cd", 5));
}

TEST(Bstr, ByteLenKeepsOddLengthsAndZeroesWithoutSource)
{
    Bstr odd(SysAllocStringByteLen("abc", 3));
    ASSERT_TRUE(odd);
    EXPECT_EQ(SysStringByteLen(odd.get()), 3u);
    // The character count is the byte count halved and rounded down, so 3 bytes give 1.
    EXPECT_EQ(SysStringLen(odd.get()), 1u);
    EXPECT_EQ(std::memcmp(odd.get(), "abc\0\0", 5), 0); // terminated after the odd byte

    Bstr zeroed(SysAllocStringByteLen(nullptr, 7));
    ASSERT_TRUE(zeroed);
    EXPECT_EQ(SysStringByteLen(zeroed.get()), 7u);
    const char* bytes = reinterpret_cast<const char*>(zeroed.get());
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(bytes[i], 0);

    Bstr units(SysAllocStringLen(nullptr, 4));
    ASSERT_TRUE(units);
    EXPECT_EQ(BstrView(units.get()), std::u16string(4, u'\0'));
}

TEST(Bstr, ReAllocFromItsOwnContentAndNullSource)
{
    BSTR b = SysAllocString(u"hello world");
    // The source lies inside the string being replaced, so its characters must be copied before
    // the old memory is freed.
    ASSERT_TRUE(SysReAllocStringLen(&b, b + 6, 5));
    EXPECT_EQ(BstrView(b), u"world");
    ASSERT_TRUE(SysReAllocString(&b, b));
    EXPECT_EQ(BstrView(b), u"world");
    ASSERT_TRUE(SysReAllocString(&b, nullptr));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(SysStringLen(b), 0u);
    SysFreeString(b);
    SysFreeString(nullptr);
}

TEST(Bstr, ReAllocOverItsOwnCharactersResizesInPlaceKeepingThem)
{
    BSTR b = SysAllocString(u"abc");
    // Source and target are the same string, and only three characters exist to keep. Copying
    // 100000 from the source would read far past its end.
    ASSERT_TRUE(SysReAllocStringLen(&b, b, 100000));
    ASSERT_EQ(SysStringLen(b), 100000u);
    EXPECT_EQ(BstrView(b).substr(0, 3), u"abc");
    EXPECT_EQ(b[100000], u'\0');
    for (UINT i = 3; i < 100000; ++i)
        b[i] = u'x';
    ASSERT_TRUE(SysReAllocStringLen(&b, b, 5));
    EXPECT_EQ(BstrView(b), u"abcxx");
    EXPECT_EQ(b[5], u'\0');
    // The failed call leaves both the pointer and the contents as they were.
    EXPECT_FALSE(SysReAllocStringLen(&b, b, 0xFFFFFFFFu));
    EXPECT_EQ(BstrView(b), u"abcxx");
    SysFreeString(b);
}

TEST(Bstr, ImpossibleLengthsFailInsteadOfWrapping)
{
    // 0x80000000 characters take 2^32 bytes, which wraps to zero in 32 bits. The request must fail
    // and not return a tiny block.
    EXPECT_EQ(SysAllocStringLen(nullptr, 0x80000000u), nullptr);
    EXPECT_EQ(SysAllocStringByteLen(nullptr, 0xFFFFFFFFu), nullptr);
    BSTR b = SysAllocString(u"keep");
    EXPECT_FALSE(SysReAllocStringLen(&b, nullptr, 0xFFFFFFFFu));
    EXPECT_EQ(BstrView(b), u"keep");
    SysFreeString(b);
}

} // namespace
