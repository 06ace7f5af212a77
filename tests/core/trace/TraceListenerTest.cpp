// Trace listeners found through the component-category registration: one event per top-level call, four arguments.
#include "TraceTestSupport.h"

#include "core/trace/MethodTrace.h"
#include "core/trace/TraceListenerCategory.h"

#include <comrt/bstr.h>
#include <comrt/catinfo.h>
#include <comrt/com_api.h>
#include <comrt/dispatch.h>
#include <comrt/inproc.h>
#include <comrt/registry.h>
#include <comrt/win32.h>

#include <atomic>

namespace {

// Field order matters: the listener fills this struct by brace initialization. The four variant
// types are kept next to the values so that a test can check both.
struct TraceEvent {
    int instance;
    VARTYPE types[4];
    uint32_t processId;
    std::string identifier;
    LONG kind;
    std::string xml;
};

std::vector<TraceEvent> g_events;
// Counts living RecordingListener objects through their constructor and destructor. SetUp doesn't
// reset it, so a listener leaked by one test would also upset the count in a later one.
std::atomic<int> g_liveListeners{0};

// A listener object: "OnTraceEvent" takes its arguments as they come, so their types can be checked.
class RecordingListener final : public DispatchObject {
public:
    explicit RecordingListener(int instance)
    {
        ++g_liveListeners;
        Table().Add(DispatchMember{"OnTraceEvent",
                                   1,
                                   DISPATCH_METHOD,
                                   {VT_VARIANT, VT_VARIANT, VT_VARIANT, VT_VARIANT},
                                   {},
                                   [instance](const VARIANT* args, VARIANT*) {
                                       // The values are read as the expected types here, and the
                                       // test compares the recorded types afterwards. Both strings
                                       // are copied into std::string, so the event doesn't depend
                                       // on the caller's arguments once the call returns.
                                       TraceEvent e{instance,      {args[0].vt, args[1].vt, args[2].vt, args[3].vt},
                                                    args[0].ulVal, NarrowFromBstr(args[1].bstrVal),
                                                    args[2].lVal,  NarrowFromBstr(args[3].bstrVal)};
                                       g_events.push_back(e);
                                       return S_OK;
                                   }});
    }
    virtual ~RecordingListener() { --g_liveListeners; }
};

// An object without IDispatch: created, then skipped.
class PlainObject final : public IUnknown {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        *ppv = nullptr;
        // A request for IDispatch ends here with E_NOINTERFACE and a null pointer, which is what
        // makes a caller skip this object.
        if (riid != IID_IUnknown)
            return E_NOINTERFACE;
        *ppv = this;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override
    {
        // The new count is held in a local because refs must not be read after delete this.
        ULONG left = --refs;
        if (left == 0)
            delete this;
        return left;
    }
    std::atomic<ULONG> refs{1};
};

// One class serves both kinds of object, chosen by the dispatch flag. Its reference counts are
// constants, so QueryInterface needs no AddRef and Release never deletes a factory that the
// fixture owns as a member.
class ListenerFactory final : public IClassFactory {
public:
    explicit ListenerFactory(bool dispatch) : dispatch(dispatch) {}
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        *ppv = nullptr;
        if (riid != IID_IUnknown && riid != IID_IClassFactory)
            return E_NOINTERFACE;
        *ppv = static_cast<IClassFactory*>(this);
        return S_OK;
    }
    ULONG AddRef() override { return 2; } // lives on the test's stack
    ULONG Release() override { return 1; }
    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override
    {
        // The counter is static and runs on across tests, so instance numbers tell listeners apart
        // but needn't start at 1 in a given test. The casts give both branches of the conditional
        // a common type.
        IUnknown* object = dispatch ? static_cast<IUnknown*>(new RecordingListener(++created))
                                    : static_cast<IUnknown*>(new PlainObject);
        // A PlainObject starts with one reference. If the query succeeds the count goes to 2, and
        // Release brings it back to 1, which belongs to the caller. If it fails, Release takes it
        // from 1 to 0 and the object is destroyed.
        HRESULT hr = object->QueryInterface(riid, ppv);
        object->Release();
        return hr;
    }
    HRESULT LockServer(BOOL) override { return S_OK; }
    bool dispatch;
    static inline int created = 0;
};

constexpr CLSID kListenerA = MakeGuid("{6F0C2A31-3A4B-4C7E-9D21-0B7C1E5A9F01}");
constexpr CLSID kListenerB = MakeGuid("{6F0C2A31-3A4B-4C7E-9D21-0B7C1E5A9F02}");
constexpr CLSID kNoDispatch = MakeGuid("{6F0C2A31-3A4B-4C7E-9D21-0B7C1E5A9F03}");

class TraceListenerTest : public TraceTest {
protected:
    void SetUp() override
    {
        TraceTest::SetUp();
        g_events.clear();
        // Both listener classes share one factory but get separate objects, since every
        // CreateInstance makes a new one.
        Register(kListenerA, dispatchFactory);
        Register(kNoDispatch, plainFactory);
        Register(kListenerB, dispatchFactory);
        log.SetEnabled(true);
        log.SetTraceName(Path("run"));
    }
    void TearDown() override
    {
        // The classes are revoked here because the factories are fixture members and are destroyed
        // soon after; a registration left behind would point at a dead object.
        for (DWORD cookie : cookies)
            CoRevokeClassObject(cookie);
        TraceTest::TearDown();
    }
    void Register(REFCLSID clsid, ListenerFactory& factory)
    {
        DWORD cookie = 0;
        ASSERT_EQ(CoRegisterClassObject(clsid, &factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie), S_OK);
        // Stored before the category registration, so TearDown still revokes the class if that
        // next step fails.
        cookies.push_back(cookie);
        ASSERT_EQ(ComRtRegisterClassImplCategories(clsid, 1, &CATID_DorvexTraceListener), S_OK);
    }

    ListenerFactory dispatchFactory{true};
    ListenerFactory plainFactory{false};
    std::vector<DWORD> cookies;
};

void TopLevelCallWithNestedCall(CTraceLog& log, const char* name)
{
    HRESULT hr = S_OK;
    BSTR text = SysAllocString(u"a&b");
    CTraceParameter outerRecords[] = {CTraceParameter("text", text)};
    CMethodTrace outer(&log, "IDorvexTest", name, &hr, outerRecords);
    // Freed while outer is still alive, so the trace must have taken what it needs from the string
    // during construction.
    SysFreeString(text);
    HRESULT nestedHr = S_OK;
    // Locals are destroyed in reverse order, so nested ends before outer and its record falls
    // inside the outer one. Each HRESULT is declared before the trace that points to it and
    // therefore outlives it.
    CMethodTrace nested(&log, "IDorvexTest", "Nested", &nestedHr, {});
}

// The text of the n-th top-level record in the file, from its "<Method" to its end tag's CR LF.
std::string RecordText(const std::string& file, int n)
{
    size_t start = 0;
    // The single tab in the pattern selects top-level records, as nested ones are indented
    // further. Adding 3 skips CR, LF and the tab, so start lands on "<". For n = 1 the loop runs
    // twice, and the second search goes on from inside the first record.
    for (int i = 0; i <= n; ++i)
        start = file.find("\r\n\t<Method ", start) + 3;
    const std::string end = "\r\n\t</Method>\r\n";
    const size_t stop = file.find(end, start);
    return file.substr(start, stop + end.size() - start);
}

} // namespace

TEST_F(TraceListenerTest, EachListenerGetsOneEventPerTopLevelCallWithFourArguments)
{
    ASSERT_EQ(log.PrepareForInitialize("Dorvex"), S_OK);
    EXPECT_EQ(log.GetListenerCount(), 2u); // the class without IDispatch is skipped
    TopLevelCallWithNestedCall(log, "First");
    TopLevelCallWithNestedCall(log, "Second");
    log.Close();

    const std::string file = ReadFile(Path("run.xml"));
    // Two listeners times two top-level calls; the nested calls raise no events of their own.
    ASSERT_EQ(g_events.size(), 4u);
    // Grouping by instance leaves the order between listeners open, while the order of the calls
    // within each listener is still checked.
    std::map<int, std::vector<std::string>> byListener;
    for (const TraceEvent& e : g_events) {
        EXPECT_EQ(e.types[0], VT_UI4);
        EXPECT_EQ(e.types[1], VT_BSTR);
        EXPECT_EQ(e.types[2], VT_I4);
        EXPECT_EQ(e.types[3], VT_BSTR);
        EXPECT_EQ(e.processId, GetCurrentProcessId());
        EXPECT_EQ(e.identifier, "Dorvex");
        EXPECT_EQ(e.kind, 1);
        byListener[e.instance].push_back(e.xml);
    }
    ASSERT_EQ(byListener.size(), 2u);
    for (const auto& [instance, texts] : byListener) {
        ASSERT_EQ(texts.size(), 2u);
        // The whole record, nested call included, exactly as in the file.
        EXPECT_EQ(texts[0], RecordText(file, 0));
        EXPECT_EQ(texts[1], RecordText(file, 1));
        // rfind with position 0 can match only at the start, so this is a prefix test.
        EXPECT_EQ(texts[0].rfind("<Method Name=\"First\"", 0), 0u);
        EXPECT_NE(texts[0].find("<Method Name=\"Nested\""), std::string::npos);
    }
}

TEST_F(TraceListenerTest, AnotherInitializeReplacesTheListenersInsteadOfAddingToThem)
{
    {
        CTraceLog writer;
        writer.SetClock(&clock);
        writer.SetEnabled(true);
        writer.SetTraceName(Path("again"));
        ASSERT_EQ(writer.PrepareForInitialize("Dorvex"), S_OK);
        writer.Close();
        ASSERT_EQ(writer.PrepareForInitialize("Dorvex"), S_OK);
        // Had the first set of listeners been kept, this would be 4. The live count below also
        // shows that the replaced objects were really destroyed, not just dropped from the list.
        EXPECT_EQ(writer.GetListenerCount(), 2u);
        EXPECT_EQ(g_liveListeners.load(), 2);
        TopLevelCallWithNestedCall(writer, "Once");
        EXPECT_EQ(g_events.size(), 2u);
    }
    EXPECT_EQ(g_liveListeners.load(), 0); // released with the writer
}

// Built on TraceTest, so the in-process classes of TraceListenerTest are not registered and the
// one listener must come from the library path under InprocServer32.
TEST_F(TraceTest, AListenerLibraryRegisteredInTheRegistryGetsEachTopLevelCall)
{
    constexpr CLSID kFileListener = MakeGuid("{6F0C2A31-3A4B-4C7E-9D21-0B7C1E5A9F10}");
    ASSERT_EQ(ComRtRegSetString(HKEY_CLASSES_ROOT, ComRtClsidKey(kFileListener) + "\\InprocServer32", "",
                                DORVEX_FAKE_TRACE_LISTENER_PATH),
              ERROR_SUCCESS);
    ASSERT_EQ(ComRtRegisterClassImplCategories(kFileListener, 1, &CATID_DorvexTraceListener), S_OK);
    const std::string events = Path("events.txt");
    // Set before PrepareForInitialize, which is where the listeners are created.
    setenv("DORVEX_FAKE_LISTENER_LOG", events.c_str(), 1);

    log.SetEnabled(true);
    log.SetTraceName(Path("run"));
    ASSERT_EQ(log.PrepareForInitialize("Dorvex"), S_OK);
    EXPECT_EQ(log.GetListenerCount(), 1u);
    TopLevelCallWithNestedCall(log, "First");
    TopLevelCallWithNestedCall(log, "Second");
    log.Close();

    // Turns CR and LF into the visible pairs \r and \n, so a multi-line record fits on one line of
    // the events file and a real line feed can end each event.
    auto visible = [](std::string text) {
        std::string out;
        for (char c : text)
            out += c == '\r' ? std::string("\\r") : c == '\n' ? std::string("\\n") : std::string(1, c);
        return out;
    };
    const std::string file = ReadFile(Path("run.xml"));
    // 19,8,3,8 are the numeric values of VT_UI4, VT_BSTR, VT_I4 and VT_BSTR, the same argument
    // types the in-process test checks.
    const std::string prefix = std::to_string(GetCurrentProcessId()) + "|Dorvex|1|19,8,3,8|";
    // Comparing the whole file also proves that there are exactly two events, in call order, with
    // no extra line for a nested call.
    EXPECT_EQ(ReadFile(events),
              prefix + visible(RecordText(file, 0)) + "\n" + prefix + visible(RecordText(file, 1)) + "\n");
}
