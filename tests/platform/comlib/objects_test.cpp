/*
 * Checks how COM objects are created, queried, aggregated and destroyed, using a plain widget, a
 * class that refuses aggregation and an outer object that wraps a widget. Creation runs the
 * constructor, sets up the lock and calls FinalConstruct before the caller gets a pointer; the
 * last Release runs FinalRelease and the destructor. A global journal counts these steps for the
 * widget and also supplies the result its FinalConstruct returns. The fixture resets the journal
 * before each test and afterwards demands that no widget is alive and that the module lock count
 * is unchanged.
 */
#include <comlib/comlib.h>

#include <gtest/gtest.h>

namespace {

struct IWidget : IUnknown {
    static constexpr IID iid = MakeGuid("{3F1A9C20-5B7E-4D21-8A6C-7E2F4B9D1C01}");
    virtual HRESULT Poke() = 0;
};
struct IOuter : IUnknown {
    static constexpr IID iid = MakeGuid("{3F1A9C20-5B7E-4D21-8A6C-7E2F4B9D1C02}");
};
constexpr CLSID CLSID_Widget = MakeGuid("{3F1A9C20-5B7E-4D21-8A6C-7E2F4B9D1C10}");
constexpr CLSID CLSID_Solo = MakeGuid("{3F1A9C20-5B7E-4D21-8A6C-7E2F4B9D1C11}");

// What the widgets did, for the tests to read.
struct Journal {
    // Constructions minus destructions, so a leaked widget leaves it above zero and a double
    // destruction below.
    int live = 0;
    int finalConstructs = 0;
    int finalReleases = 0;
    // This one is an input: a test sets it to a failure code to make the next widget's
    // FinalConstruct fail.
    HRESULT finalConstructResult = S_OK;
};
Journal g_journal;

// The widget can stand alone or be aggregated. Its error support names IWidget only, so
// InterfaceSupportsErrorInfo answers S_FALSE for other ids.
class CWidget : public CComObjectRootEx<CComMultiThreadModel>,
                public CComCoClass<CWidget, &CLSID_Widget>,
                public IWidget,
                public ISupportErrorInfoImpl<&IWidget::iid> {
public:
    CWidget() { ++g_journal.live; }
    ~CWidget() { --g_journal.live; }

    BEGIN_COM_MAP(CWidget)
    COM_INTERFACE_ENTRY(IWidget)
    COM_INTERFACE_ENTRY(ISupportErrorInfo)
    END_COM_MAP()

    HRESULT FinalConstruct()
    {
        ++g_journal.finalConstructs;
        EXPECT_TRUE(IsLockInitialized()) << "the lock comes first";
        // A reference taken and dropped here must not destroy the half-made object.
        IWidget* self = nullptr;
        // The query adds a reference and the Release below drops it. Creation has to hold the
        // count up meanwhile, or it would go from one to zero and delete the object inside its own
        // FinalConstruct.
        QueryMapInterface(IWidget::iid, reinterpret_cast<void**>(&self));
        self->Release();
        m_name = "allocated during construction"; // freed on failure too (LeakSanitizer)
        return g_journal.finalConstructResult;
    }
    void FinalRelease() { ++g_journal.finalReleases; }

    HRESULT Poke() override
    {
        // Both holders lock the same object on one thread, so a lock that is not recursive would
        // hang here.
        ObjectLock outer(this);
        ObjectLock nested(this); // recursive for the holder
        return S_OK;
    }

    CComBSTR m_name;
};

// Differs from the widget in refusing an outer object, whatever interface is requested.
class CSolo : public CComObjectRootEx<CComMultiThreadModel>, public CComCoClass<CSolo, &CLSID_Solo>, public IWidget {
public:
    DECLARE_NOT_AGGREGATABLE(CSolo)
    BEGIN_COM_MAP(CSolo)
    COM_INTERFACE_ENTRY(IWidget)
    END_COM_MAP()
    HRESULT Poke() override { return S_OK; }
};

// Aggregates a widget and exposes IWidget through it.
class COuter : public CComObjectRootEx<CComMultiThreadModel>, public IOuter {
public:
    // IOuter is answered by the object itself, while a query for IWidget is passed on to the inner
    // object's IUnknown in m_inner.
    BEGIN_COM_MAP(COuter)
    COM_INTERFACE_ENTRY(IOuter)
    COM_INTERFACE_ENTRY_AGGREGATE(IWidget::iid, m_inner)
    END_COM_MAP()
    DECLARE_GET_CONTROLLING_UNKNOWN()

    HRESULT FinalConstruct()
    {
        // An aggregated object must be created through IID_IUnknown. The pointer that comes back
        // is the inner object's own IUnknown, whose references keep the inner object alive
        // separately from the outer one.
        return CWidget::_CreatorClass::CreateInstance(GetControllingUnknown(), IID_IUnknown,
                                                      reinterpret_cast<void**>(&m_inner));
    }
    // The outer object owns one reference to the inner one and drops it here. The pointer is null
    // when the inner creation failed.
    void FinalRelease()
    {
        if (m_inner)
            m_inner->Release();
    }
    IUnknown* m_inner = nullptr;
};

class ComObjects : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_journal = Journal{};
        // Tests compare against this starting value, so locks already held on the module do not
        // disturb them.
        m_moduleLocks = _pAtlModule->GetLockCount();
    }
    void TearDown() override
    {
        // Cancels a lock failure that a test requested but did not use up, so it cannot hit the
        // next test.
        ComRtFailNextCriticalSectionInits(0);
        EXPECT_EQ(g_journal.live, 0) << "every object was destroyed";
        EXPECT_EQ(_pAtlModule->GetLockCount(), m_moduleLocks) << "module lock count back where it was";
    }
    LONG m_moduleLocks = 0;
};

TEST_F(ComObjects, CreatorHandsOutInterfacesFromTheMap)
{
    IWidget* w = nullptr;
    ASSERT_EQ(CComCreator<CComObject<CWidget>>::CreateInstance(nullptr, IWidget::iid, reinterpret_cast<void**>(&w)),
              S_OK);
    EXPECT_EQ(_pAtlModule->GetLockCount(), m_moduleLocks + 1) << "a live object holds the module";
    EXPECT_EQ(w->Poke(), S_OK);

    CComPtr<IUnknown> id1, id2;
    ASSERT_EQ(w->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&id1)), S_OK);
    CComPtr<ISupportErrorInfo> sei;
    ASSERT_EQ(w->QueryInterface(IID_ISupportErrorInfo, reinterpret_cast<void**>(&sei)), S_OK);
    ASSERT_EQ(sei->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&id2)), S_OK);
    EXPECT_EQ(id1, id2) << "one identity whatever the interface asked";
    EXPECT_EQ(sei->InterfaceSupportsErrorInfo(IWidget::iid), S_OK);
    EXPECT_EQ(sei->InterfaceSupportsErrorInfo(IOuter::iid), S_FALSE);

    // Starting from a pointer that is not null shows that the failed query really clears it.
    void* none = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(w->QueryInterface(IOuter::iid, &none), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(w->QueryInterface(IID_IUnknown, nullptr), E_POINTER);

    // The other references go first, so the Release of w is the last one and returns zero, after
    // which FinalRelease has run once.
    id1.Release();
    id2.Release();
    sei.Release();
    EXPECT_EQ(w->Release(), 0u);
    EXPECT_EQ(g_journal.finalReleases, 1);
}

TEST_F(ComObjects, FinalConstructFailureDestroysTheObject)
{
    g_journal.finalConstructResult = E_ACCESSDENIED;
    void* p = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(CComCreator<CComObject<CWidget>>::CreateInstance(nullptr, IWidget::iid, &p), E_ACCESSDENIED);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(g_journal.finalConstructs, 1);

    // The second way to create an object has to clean up too: the error comes through, the pointer
    // is null, and the fixture finds no widget alive.
    CComObject<CWidget>* raw = nullptr;
    EXPECT_EQ(CComObject<CWidget>::CreateInstance(&raw), E_ACCESSDENIED);
    EXPECT_EQ(raw, nullptr);
}

TEST_F(ComObjects, LockCreationFailureIsOutOfMemoryAndSkipsFinalConstruct)
{
    // Only one lock setup fails. The first creation stops before FinalConstruct, and the second
    // one goes through.
    ComRtFailNextCriticalSectionInits(1);
    void* p = nullptr;
    EXPECT_EQ(CComCreator<CComObject<CWidget>>::CreateInstance(nullptr, IWidget::iid, &p), E_OUTOFMEMORY);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(g_journal.finalConstructs, 0);

    ASSERT_EQ(CComCreator<CComObject<CWidget>>::CreateInstance(nullptr, IWidget::iid, &p), S_OK) << "next one works";
    static_cast<IWidget*>(p)->Release();
}

TEST_F(ComObjects, CComObjectCreateInstanceStartsAtZero)
{
    CComObject<CWidget>* obj = nullptr;
    ASSERT_EQ(CComObject<CWidget>::CreateInstance(&obj), S_OK);
    // This creation route hands out an object with no references, so the caller must add one
    // before using it. The matching Release returns to zero and destroys it.
    EXPECT_EQ(obj->AddRef(), 1u);
    EXPECT_EQ(obj->Release(), 0u);
}

TEST_F(ComObjects, AggregatedInnerKeepsItsOwnUnknownAndDelegatesTheRest)
{
    CComPtr<IOuter> outer;
    ASSERT_EQ(CComCreator<CComObject<COuter>>::CreateInstance(nullptr, IOuter::iid, reinterpret_cast<void**>(&outer)),
              S_OK);
    auto* outerObj = static_cast<CComObject<COuter>*>(outer.p);
    // Borrowed from the outer object without a reference, so it is valid only while the outer
    // object lives.
    IUnknown* innerUnknown = outerObj->m_inner;
    ASSERT_NE(innerUnknown, nullptr);
    EXPECT_EQ(g_journal.live, 1);

    // The inner object's own IUnknown answers IUnknown with itself.
    IUnknown* self = nullptr;
    ASSERT_EQ(innerUnknown->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&self)), S_OK);
    EXPECT_EQ(self, innerUnknown);
    self->Release();

    // Any other interface of the inner object delegates its IUnknown calls to the outer object.
    CComPtr<IWidget> widget;
    ASSERT_EQ(outer->QueryInterface(IWidget::iid, reinterpret_cast<void**>(&widget)), S_OK);
    // The count already includes the references held by outer and widget, so the test looks at the
    // change and not at a fixed number.
    const LONG before = outerObj->m_dwRef;
    widget->AddRef();
    EXPECT_EQ(outerObj->m_dwRef, before + 1);
    widget->Release();
    CComPtr<IOuter> back;
    // The widget does not implement IOuter itself; the query succeeds because it goes to the outer
    // object.
    ASSERT_EQ(widget->QueryInterface(IOuter::iid, reinterpret_cast<void**>(&back)), S_OK);
    EXPECT_EQ(back, outer);
    CComPtr<IUnknown> identity;
    widget->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity));
    EXPECT_EQ(identity, static_cast<IUnknown*>(outer.p)) << "the outer object is the identity";
    EXPECT_EQ(widget->Poke(), S_OK);

    // Every reference taken through the widget counts on the outer object, so all of them have to
    // go before outer.Release can be the last.
    identity.Release();
    back.Release();
    widget.Release();
    outer.Release(); // releases the inner object too
    EXPECT_EQ(g_journal.live, 0);
}

TEST_F(ComObjects, OuterMayAskOnlyForIUnknown)
{
    CComObject<COuter>* outer = nullptr;
    ASSERT_EQ(CComObject<COuter>::CreateInstance(&outer), S_OK);
    // The object starts without references. Holding one keeps it alive while it serves as the
    // controlling object for the factory calls.
    outer->AddRef();
    void* p = reinterpret_cast<void*>(0x1);
    CComPtr<IClassFactory> factory;
    ASSERT_EQ(CWidget::GetClassObject(IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
    // With an outer object, asking for anything but IUnknown is refused and the out pointer is
    // cleared. The same call with IID_IUnknown then succeeds.
    EXPECT_EQ(factory->CreateInstance(outer, IWidget::iid, &p), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(p, nullptr);
    ASSERT_EQ(factory->CreateInstance(outer, IID_IUnknown, &p), S_OK);
    static_cast<IUnknown*>(p)->Release();

    CComPtr<IClassFactory> solo;
    ASSERT_EQ(CSolo::GetClassObject(IID_IClassFactory, reinterpret_cast<void**>(&solo)), S_OK);
    // Even IID_IUnknown is refused here, whereas creation without an outer object works.
    EXPECT_EQ(solo->CreateInstance(outer, IID_IUnknown, &p), CLASS_E_NOAGGREGATION);
    ASSERT_EQ(solo->CreateInstance(nullptr, IWidget::iid, &p), S_OK);
    static_cast<IWidget*>(p)->Release();
    outer->Release();
}

TEST_F(ComObjects, ClassFactoryThroughTheRuntimeAndLockServer)
{
    CComPtr<IClassFactory> factory;
    ASSERT_EQ(CWidget::GetClassObject(IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
    EXPECT_EQ(_pAtlModule->GetLockCount(), m_moduleLocks) << "a class object does not hold the module";
    DWORD cookie = 0;
    // Registration makes the factory reachable by its class id, so the CoCreateInstance below goes
    // through the runtime. The cookie is needed to take it out again.
    ASSERT_EQ(CoRegisterClassObject(CLSID_Widget, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie), S_OK);
    CComPtr<IWidget> w;
    ASSERT_EQ(w.CoCreateInstance(CLSID_Widget), S_OK);
    EXPECT_EQ(w->Poke(), S_OK);
    w.Release();
    EXPECT_EQ(CoRevokeClassObject(cookie), S_OK);

    // Each TRUE needs a matching FALSE; without it the module lock count would stay one too high
    // and the fixture would fail.
    factory->LockServer(TRUE);
    EXPECT_EQ(_pAtlModule->GetLockCount(), m_moduleLocks + 1);
    factory->LockServer(FALSE);
}

TEST_F(ComObjects, ErrorHelperSetsTheThreadsErrorObject)
{
    // Without an explicit result the helper returns DISP_E_EXCEPTION. The next call replaces this
    // error object, so only its text and id are read back.
    EXPECT_EQ(CWidget::Error("bad \xB5value", IWidget::iid), DISP_E_EXCEPTION);
    EXPECT_EQ(CWidget::Error(u"explicit", IWidget::iid, E_INVALIDARG), E_INVALIDARG);
    IErrorInfo* info = nullptr;
    // GetErrorInfo takes the error object off the thread and passes the reference to the caller,
    // which is why info is released at the end.
    ASSERT_EQ(GetErrorInfo(0, &info), S_OK);
    BSTR text = nullptr;
    info->GetDescription(&text);
    EXPECT_EQ(BstrView(text), u"explicit");
    GUID g{};
    info->GetGUID(&g);
    EXPECT_EQ(g, IWidget::iid);
    SysFreeString(text);
    info->Release();
}

} // namespace
