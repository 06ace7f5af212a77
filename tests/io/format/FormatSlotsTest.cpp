// What a format takes from its argument list, as the compile-time check of the member rows reads it. The cases are
// worked out at compile time, as the rows use them.
#include "io/format/FormatSlots.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using A = FormatArg;

struct SlotCase {
    const char* format;
    bool reply;
    bool valid;
    std::vector<A> args;
    const char* enumName = ""; // of the last slot
};

FormatSlots SlotsOf(const SlotCase& c)
{
    return c.reply ? ReadFormatSlots(c.format) : WriteFormatSlots(c.format);
}

TEST(FormatSlots, EachConversionTakesWhatTheEngineReads)
{
    const SlotCase cases[] = {
        {"READ?", false, true, {}},
        {"100%% %0.15lg", false, true, {A::Double}},
        {"%*.*d", false, true, {A::Int, A::Int, A::Int}}, // a '*' takes an int of its own
        {"%hd %bd %Id", false, true, {A::Int, A::Int, A::Int64}},
        {"%c %s %$Bs %$Cs", false, true, {A::Int, A::Text, A::Bstr, A::StdString}},
        {"%{ DorvexRangeEnum }s", false, true, {A::Int}, "DorvexRangeEnum"},
        {"%,5ld", false, true, {A::Pointer}},
        {"%q", false, false, {}},
        {"%lg", true, true, {A::DoublePtr}},
        {"%g %hd %bd %Id %d", true, true, {A::FloatPtr, A::ShortPtr, A::BytePtr, A::Int64Ptr, A::LongPtr}},
        {"%*d,%lf", true, true, {A::DoublePtr}}, // suppressed: nothing taken
        {"%#s", true, true, {A::LongPtr, A::Pointer}},
        {"%{VARIANT_BOOL}s", true, true, {A::ShortPtr}, "VARIANT_BOOL"},
        {"%{DorvexRangeEnum}s", true, true, {A::LongPtr}, "DorvexRangeEnum"},
    };
    for (const SlotCase& c : cases) {
        const FormatSlots slots = SlotsOf(c);
        EXPECT_EQ(slots.valid, c.valid) << c.format;
        ASSERT_EQ(slots.count, c.args.size()) << c.format;
        for (std::size_t i = 0; i < slots.count; ++i)
            EXPECT_EQ(slots.slots[i].arg, c.args[i]) << c.format << " slot " << i;
        if (slots.count > 0) {
            EXPECT_EQ(std::string(slots.slots[slots.count - 1].enumName), c.enumName) << c.format;
        }
    }
}

TEST(FormatSlots, AnArgumentFitsOnlyItsOwnKind)
{
    static_assert(FormatArgOf<double>() == A::Double && FormatArgOf<short>() == A::Int &&
                  FormatArgOf<long long>() == A::Int64 && FormatArgOf<BSTR>() == A::Bstr &&
                  FormatArgOf<const char*>() == A::Text && FormatArgOf<double*>() == A::DoublePtr &&
                  FormatArgOf<int16_t*>() == A::ShortPtr && FormatArgOf<SAFEARRAY**>() == A::Pointer);
    EXPECT_FALSE(FormatArgFits(A::Int, A::Double)); // "WATTS %d" on a DOUBLE
    EXPECT_FALSE(FormatArgFits(A::Double, A::Int));
    EXPECT_FALSE(FormatArgFits(A::DoublePtr, A::FloatPtr));
    EXPECT_FALSE(FormatArgFits(A::Pointer, A::Double));
    EXPECT_TRUE(FormatArgFits(A::Pointer, A::Bstr));
    EXPECT_TRUE(FormatArgFits(A::Int, A::Int));
    EXPECT_FALSE(FormatArgFits(A::Unknown, A::Unknown));
    // The rows' check runs at compile time: the tokenizer is constexpr.
    static_assert(WriteFormatSlots("SPEED %{DorvexReadingRateEnum}s").count == 1);
}

} // namespace
