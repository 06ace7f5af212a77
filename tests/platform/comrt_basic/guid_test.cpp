/*
 * Checks GUID formatting, parsing and comparison, using one sample value in binary and text form.
 * The narrow helpers and the wide COM functions are tested separately because they differ in
 * strictness: the former accept text without braces, CLSIDFromString does not. Parsing has to
 * consume a complete, correctly shaped text, and a failed narrow parse leaves its output as it
 * was.
 */
#include <comrt/com.h>

#include <gtest/gtest.h>

namespace {

// In text, the first three fields are printed as numbers and the eight bytes in order, with a dash
// after the second byte.
constexpr GUID kSample = {0x6B29FC40, 0xCA47, 0x1067, {0xB3, 0x1D, 0x00, 0xDD, 0x01, 0x06, 0x62, 0xDA}};

TEST(Guid, FormatsUpperCaseAndParsesEitherCase)
{
    EXPECT_EQ(GuidToString(kSample), "{6B29FC40-CA47-1067-B31D-00DD010662DA}");
    for (const char* text : {"{6B29FC40-CA47-1067-B31D-00DD010662DA}", "{6b29fc40-ca47-1067-b31d-00dd010662da}",
                             "6b29fc40-CA47-1067-b31d-00DD010662da"}) {
        GUID g{};
        ASSERT_TRUE(GuidFromString(text, g)) << text;
        EXPECT_EQ(g, kSample) << text;
    }
    // Evaluated by the compiler, so MakeGuid and the comparison must both stay usable in constant
    // expressions.
    static_assert(MakeGuid("{6b29fc40-ca47-1067-b31d-00dd010662da}") == kSample);
}

TEST(Guid, MalformedTextIsRefused)
{
    // The moved-dash entry keeps the normal length of 38, so a length check alone would not catch
    // it. The leading plus sign would pass a parser built on strtoul-like functions.
    const char* bad[] = {"",
                         "{}",
                         "{6B29FC40-CA47-1067-B31D-00DD010662D}",   // short
                         "{6B29FC40-CA47-1067-B31D-00DD010662DAA}", // long
                         "{6B29FC40-CA47-1067-B31D00DD010662DA0}",  // dash moved
                         "{6B29FC40-CA47-1067-B31D-00DD010662DG}",  // not hex
                         "(6B29FC40-CA47-1067-B31D-00DD010662DA)",  // wrong brackets
                         "{6B29FC40-CA47-1067-B31D-00DD010662DA",   // unclosed
                         " 6B29FC40-CA47-1067-B31D-00DD010662DA",
                         "{+B29FC40-CA47-1067-B31D-00DD010662DA}"};
    for (const char* text : bad) {
        // Starting from the sample makes a partial write by the parser visible.
        GUID g = kSample;
        EXPECT_FALSE(GuidFromString(text, g)) << text;
        EXPECT_EQ(g, kSample) << "untouched on failure: " << text;
    }
}

TEST(Guid, WideApiRoundTripAndErrors)
{
    OLECHAR buf[39];
    ASSERT_EQ(StringFromGUID2(kSample, buf, 39), 39);
    EXPECT_EQ(std::u16string_view(buf), u"{6B29FC40-CA47-1067-B31D-00DD010662DA}");
    // The text needs 38 characters plus a terminator, so 38 is one too few. buf must keep its
    // earlier text, since it is parsed next.
    EXPECT_EQ(StringFromGUID2(kSample, buf, 38), 0);

    CLSID c{};
    EXPECT_EQ(CLSIDFromString(buf, &c), S_OK);
    EXPECT_EQ(c, kSample);
    EXPECT_EQ(CLSIDFromString(u"{6b29fc40-ca47-1067-b31d-00dd010662da}", &c), S_OK);
    EXPECT_EQ(c, kSample);
    EXPECT_EQ(CLSIDFromString(u"6B29FC40-CA47-1067-B31D-00DD010662DA", &c), CO_E_CLASSSTRING); // braces required
    // A character above Latin-1 in a digit's place must be refused, not cut down to its low byte.
    EXPECT_EQ(CLSIDFromString(u"{6B29FC40-CA47-1067-B31D-00DD010662D\u0100}", &c), CO_E_CLASSSTRING);
    IID i{};
    EXPECT_EQ(IIDFromString(u"{nonsense}", &i), E_INVALIDARG);

    LPOLESTR text = nullptr;
    ASSERT_EQ(StringFromCLSID(kSample, &text), S_OK);
    EXPECT_EQ(std::u16string_view(text), std::u16string_view(buf));
    // The string was allocated for the caller, who frees it with the task allocator.
    CoTaskMemFree(text);
}

TEST(Guid, StandardInterfaceIdsAndTrait)
{
    EXPECT_EQ(GuidToString(IID_IUnknown), "{00000000-0000-0000-C000-000000000046}");
    EXPECT_EQ(GuidToString(IID_IClassFactory), "{00000001-0000-0000-C000-000000000046}");
    EXPECT_EQ(GuidToString(IID_IErrorInfo), "{1CF2B120-547D-101B-8E65-08002B2BD119}");
    EXPECT_EQ(GuidToString(IID_ICreateErrorInfo), "{22F03340-547D-101B-8E65-08002B2BD119}");
    EXPECT_EQ(GuidToString(IID_ISupportErrorInfo), "{DF0B3D60-548F-101B-8E65-08002B2BD119}");
    // Comparing addresses shows that the trait returns the constant itself and not a copy.
    EXPECT_EQ(&uuidof<IErrorInfo>(), &IID_IErrorInfo);
    EXPECT_TRUE(IsEqualGUID(GUID_NULL, GUID{}));
    EXPECT_TRUE(IID_IUnknown < IID_IClassFactory);
}

} // namespace
