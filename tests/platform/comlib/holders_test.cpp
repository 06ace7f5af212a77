/*
 * Checks that the owning wrappers for interface pointers, strings, variants, safe arrays and locks
 * take and give back exactly what they hold. A stack object with a visible reference count stands
 * behind the pointer and variant tests: the wrappers live in an inner block, and the count has to
 * be back at one after it. The string and array tests compare contents and lengths, and they leave
 * freed memory to the leak checker.
 */
#include <comlib/comlib.h>

#include <gtest/gtest.h>

namespace {

struct IProbe : IUnknown {
    static constexpr IID iid = MakeGuid("{5B8C2E10-7A44-4C1D-9F3E-0C6A1D2B3E01}");
};
// Probe does not answer this id, which gives the tests a query that fails.
struct IOther : IUnknown {
    static constexpr IID iid = MakeGuid("{5B8C2E10-7A44-4C1D-9F3E-0C6A1D2B3E02}");
};

// Answers IUnknown and IProbe; counts references.
struct Probe : IProbe {
    // The out pointer is cleared before the id is compared, so a refused query leaves null, and a
    // granted one carries its own reference.
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        *ppv = nullptr;
        if (riid != IID_IUnknown && riid != IProbe::iid)
            return E_NOINTERFACE;
        *ppv = static_cast<IProbe*>(this);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++refs; }
    // Reaching zero deletes nothing, because the probe lives on the stack. The initial count of
    // one stands for the test itself.
    ULONG Release() override { return --refs; }
    ULONG refs = 1;
};

TEST(CComPtr, CountsAcrossCopyMoveAssignAndOutParameter)
{
    Probe probe;
    {
        CComPtr<IProbe> a(&probe);
        EXPECT_EQ(probe.refs, 2u);
        CComPtr<IProbe> b = a;
        // The copy above raised the count to three. The move hands b's reference to c, so the
        // count stays at three and b becomes null.
        CComPtr<IProbe> c = std::move(b);
        EXPECT_EQ(b, nullptr);
        EXPECT_EQ(probe.refs, 3u);
        a = a; // self-assignment keeps the reference
        EXPECT_EQ(probe.refs, 3u);
        IProbe** out = &c; // an out-parameter slot drops what was held
        EXPECT_EQ(*out, nullptr);
        EXPECT_EQ(probe.refs, 2u);
        IProbe* copy = nullptr;
        a.CopyTo(&copy);
        EXPECT_EQ(probe.refs, 3u);
        copy->Release();
        // Detach gives up the pointer without releasing it and Attach takes it over without adding
        // a reference, so the count stays at two until a is destroyed.
        IProbe* raw = a.Detach();
        EXPECT_EQ(probe.refs, 2u);
        a.Attach(raw);
    }
    EXPECT_EQ(probe.refs, 1u);
}

TEST(CComQIPtr, QueriesThroughTheInterfaceId)
{
    Probe probe;
    {
        CComQIPtr<IProbe> p(static_cast<IUnknown*>(&probe));
        EXPECT_EQ(p, static_cast<IProbe*>(&probe));
        // A refused query leaves the holder null instead of raising an error.
        CComQIPtr<IOther> none(static_cast<IUnknown*>(&probe));
        EXPECT_TRUE(!none);
        CComPtr<IUnknown> unk;
        EXPECT_EQ(p.QueryInterface(&unk), S_OK);
        EXPECT_TRUE(p.IsEqualObject(unk));
        // The three are the test's own reference, p and unk; the empty holder adds none.
        EXPECT_EQ(probe.refs, 3u);
    }
    EXPECT_EQ(probe.refs, 1u);
}

TEST(CComBSTR, NarrowConversionsAndNullVersusEmpty)
{
    CComBSTR null;
    EXPECT_TRUE(!null);
    EXPECT_EQ(null.Length(), 0u);
    CComBSTR empty("");
    EXPECT_FALSE(!empty);
    EXPECT_FALSE(null == empty);
    // A length of zero gives a null string, three gives three NUL characters, and a negative
    // length throws.
    EXPECT_TRUE(!CComBSTR(0));
    EXPECT_EQ(CComBSTR(3).View(), std::u16string(3, u'\0'));
    EXPECT_THROW(CComBSTR(-1), std::invalid_argument);

    // Five bytes become five characters of the same value, so bytes above 0x7F and control bytes
    // survive the way back.
    std::string bytes = "\xB5V \xFF\x01";
    CComBSTR b(bytes);
    EXPECT_EQ(b.Length(), 5u);
    EXPECT_EQ(b.m_str[0], u'\u00B5');
    EXPECT_EQ(b.ToNarrow(), bytes);
    EXPECT_EQ(b.Append(u"!"), S_OK);
    EXPECT_EQ(b.Append(std::string("\xE9").c_str()), S_OK);
    EXPECT_EQ(b.ToNarrow(), bytes + "!\xE9");

    CComBSTR copy(b);
    EXPECT_NE(copy.m_str, b.m_str);
    EXPECT_TRUE(copy == b);
    BSTR* slot = &copy; // frees the old string
    EXPECT_EQ(*slot, nullptr);
    *slot = SysAllocString(u"new");
    EXPECT_TRUE(copy == u"new");

    CComBSTR oddBytes;
    // Three bytes are one and a half characters. A copy made by character count would keep only
    // two of them.
    oddBytes.Attach(SysAllocStringByteLen("abc", 3));
    CComBSTR oddCopy(oddBytes);
    EXPECT_EQ(oddCopy.ByteLength(), 3u) << "copies keep the byte length";
}

TEST(CComVariant, OwnsWhatItHoldsAndConverts)
{
    Probe probe;
    {
        CComVariant v(static_cast<IUnknown*>(&probe));
        EXPECT_EQ(probe.refs, 2u);
        CComVariant w(v);
        EXPECT_EQ(probe.refs, 3u);
        // Assigning a number first releases the interface the variant held, which takes the count
        // from three to two.
        w = 5;
        EXPECT_EQ(probe.refs, 2u);
        EXPECT_EQ(w.vt, VT_I4);
        EXPECT_EQ(w.ChangeType(VT_BSTR), S_OK);
        EXPECT_EQ(BstrView(w.bstrVal), u"5");
        CComVariant text("\xE9t\xE9");
        EXPECT_EQ(NarrowFromBstr(text.bstrVal), "\xE9t\xE9");
        CComVariant flag(true);
        EXPECT_EQ(flag.boolVal, VARIANT_TRUE);
        CComVariant moved(std::move(text));
        EXPECT_EQ(text.vt, VT_EMPTY);
        EXPECT_EQ(moved.vt, VT_BSTR);
        EXPECT_TRUE(CComVariant(int64_t(7)) == CComVariant(7LL));
        // Equality looks at the type as well as the value, so signed 7 and unsigned 7 differ.
        EXPECT_FALSE(CComVariant(7) == CComVariant(7u));
    }
    EXPECT_EQ(probe.refs, 1u);
}

TEST(SafeArrayHolder, DestroysAndAccessesInScope)
{
    CComSafeArrayHolder holder;
    ASSERT_TRUE(holder.CreateVector(VT_BSTR, 0, 2));
    {
        CComSafeArrayAccess<BSTR> access(holder);
        ASSERT_TRUE(access.Succeeded());
        access[1] = SysAllocString(u"freed with the array");
        // The access object keeps the array locked until its block ends, so Destroy is refused
        // here and the array stays intact.
        EXPECT_EQ(holder.Destroy(), DISP_E_ARRAYISLOCKED) << "still accessed";
    }
    SAFEARRAY** slot = &holder; // destroys the array it held (LeakSanitizer checks the BSTR)
    EXPECT_EQ(*slot, nullptr);
    *slot = SafeArrayCreateVector(VT_I4, 0, 1);
    CComSafeArrayHolder other(std::move(holder));
    EXPECT_EQ(holder.Get(), nullptr);
    EXPECT_NE(other.Get(), nullptr);
}

TEST(CComCritSecLock, ScopesTheLock)
{
    CComAutoCriticalSection cs;
    {
        CComCritSecLock<CComAutoCriticalSection> lock(cs);
        CComCritSecLock<CComAutoCriticalSection> nested(cs); // recursive
        // The thread holds the lock twice at this point. The first Unlock drops the nested hold,
        // the second does nothing, and the outer holder drops the last one at the end of the
        // block.
        nested.Unlock();
        nested.Unlock(); // only once
    }
    EXPECT_TRUE(TryEnterCriticalSection(&cs.m_sec));
    LeaveCriticalSection(&cs.m_sec);
}

} // namespace
