/*
 * Exercises COM error objects from creation to their hand-over through a per-thread slot.
 * MakeError fills an object through its writing interface and returns the reading one, which the
 * tests query directly or pass through SetErrorInfo and GetErrorInfo. Setting gives the slot its
 * own reference; getting moves that reference to the caller and empties the slot. A test therefore
 * releases once after setting and once more after a successful get.
 */
#include <comrt/com.h>

#include <gtest/gtest.h>

#include <thread>

namespace {

// The caller owns the one reference returned: creation gives the first, QueryInterface adds a
// second, and releasing the creating pointer drops the first again.
IErrorInfo* MakeError(const char16_t* description)
{
    ICreateErrorInfo* create = nullptr;
    EXPECT_EQ(CreateErrorInfo(&create), S_OK);
    create->SetDescription(const_cast<LPOLESTR>(description));
    create->SetSource(const_cast<LPOLESTR>(u"Source"));
    create->SetGUID(IID_IClassFactory);
    create->SetHelpContext(7);
    IErrorInfo* info = nullptr;
    EXPECT_EQ(create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info)), S_OK);
    create->Release();
    return info;
}

TEST(ErrorInfo, FieldsRoundTripAndUnsetTextsAreNull)
{
    IErrorInfo* info = MakeError(u"broken");
    BSTR text = nullptr;
    ASSERT_EQ(info->GetDescription(&text), S_OK);
    EXPECT_EQ(BstrView(text), u"broken");
    SysFreeString(text);
    ASSERT_EQ(info->GetSource(&text), S_OK);
    EXPECT_EQ(BstrView(text), u"Source");
    SysFreeString(text);
    // MakeError sets no help file, so the getter succeeds with a null BSTR.
    ASSERT_EQ(info->GetHelpFile(&text), S_OK);
    EXPECT_EQ(text, nullptr);
    GUID g{};
    info->GetGUID(&g);
    EXPECT_EQ(g, IID_IClassFactory);
    DWORD ctx = 0;
    info->GetHelpContext(&ctx);
    EXPECT_EQ(ctx, 7u);
    EXPECT_EQ(info->GetDescription(nullptr), E_INVALIDARG);
    info->Release();
}

TEST(ErrorInfo, GetConsumesTheThreadsObject)
{
    IErrorInfo* info = MakeError(u"once");
    ASSERT_EQ(SetErrorInfo(0, info), S_OK);
    info->Release(); // the slot holds its own reference

    IErrorInfo* got = nullptr;
    ASSERT_EQ(GetErrorInfo(0, &got), S_OK);
    ASSERT_NE(got, nullptr);
    BSTR text = nullptr;
    got->GetDescription(&text);
    EXPECT_EQ(BstrView(text), u"once");
    SysFreeString(text);
    got->Release();

    // A junk pointer shows that an empty slot still writes null to the output.
    got = reinterpret_cast<IErrorInfo*>(0x1);
    EXPECT_EQ(GetErrorInfo(0, &got), S_FALSE);
    EXPECT_EQ(got, nullptr);
}

TEST(ErrorInfo, SlotIsPerThreadAndReplacedOrClearedBySet)
{
    IErrorInfo* first = MakeError(u"first");
    IErrorInfo* second = MakeError(u"second");
    SetErrorInfo(0, first);
    SetErrorInfo(0, second); // replaces (and releases) the first
    first->Release();
    second->Release();

    std::thread other([] {
        IErrorInfo* got = nullptr;
        EXPECT_EQ(GetErrorInfo(0, &got), S_FALSE) << "another thread sees nothing";
        IErrorInfo* mine = MakeError(u"thread");
        SetErrorInfo(0, mine); // left behind at thread exit: released there (LeakSanitizer)
        mine->Release();
    });
    // The join comes before the read below, so finding "second" there proves that the other
    // thread's set did not touch this slot.
    other.join();

    IErrorInfo* got = nullptr;
    ASSERT_EQ(GetErrorInfo(0, &got), S_OK);
    BSTR text = nullptr;
    got->GetDescription(&text);
    EXPECT_EQ(BstrView(text), u"second");
    SysFreeString(text);
    got->Release();

    IErrorInfo* again = MakeError(u"cleared");
    SetErrorInfo(0, again);
    again->Release();
    SetErrorInfo(0, nullptr);
    EXPECT_EQ(GetErrorInfo(0, &got), S_FALSE);
}

} // namespace
