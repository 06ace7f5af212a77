// Fuzz target: a configuration-store file loaded and its whole object model walked, as
// Initialize reads it. A failed load must leave the store as it was; a loaded one must answer
// every item its collections count.
#include "FuzzInput.h"

#include <comlib/comlib.h>
#include <comrt/com.h>
#include <iviconfig/iviconfig.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// Set once in LLVMFuzzerInitialize and then rewritten by each Load. The process id in the name
// keeps parallel fuzzing processes from overwriting each other's file.
std::string g_path;

VARIANT IndexVariant(LONG index)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = index;
    return v;
}

// Calls get(&text), which must succeed, and frees the text.
template <class Get>
void TakeBstr(Get get)
{
    // SysFreeString accepts null, so a getter that succeeds with a null text passes too.
    BSTR text = nullptr;
    FUZZ_CHECK(get(&text) == S_OK);
    SysFreeString(text);
}

// Indexes are one-based: with a count of 3, items 1, 2 and 3 must be handed out, while 0 and 4
// must give E_INVALIDARG. The count is returned so that WalkStore can record it.
template <class Collection, class Visit>
LONG Walk(Collection* collection, Visit visit)
{
    FUZZ_CHECK(collection);
    // Starting at -1 catches a get_Count that returns S_OK without writing a count.
    LONG count = -1;
    FUZZ_CHECK(collection->get_Count(&count) == S_OK && count >= 0);
    for (LONG i = 1; i <= count; ++i) {
        CComPtr<typename Collection::ItemInterface> item;
        FUZZ_CHECK(collection->get_Item(IndexVariant(i), &item) == S_OK && item);
        // The visitor only borrows the pointer; item releases its reference at the end of this
        // pass.
        visit(item.p);
    }
    // An empty collection is asked for 0 and 1. LONG{0} keeps both list elements of one type,
    // which the braced list needs.
    for (LONG outside : {LONG{0}, count + 1}) {
        CComPtr<typename Collection::ItemInterface> item;
        FUZZ_CHECK(collection->get_Item(IndexVariant(outside), &item) == E_INVALIDARG);
    }
    return count;
}

// The first value interface the component answers decides how it is read; one that answers none
// has just its name and type checked. Structures lead back here through Walk, one level deeper.
void VisitComponent(IIviDataComponent* component, int depth)
{
    TakeBstr([&](BSTR* t) { return component->get_Name(t); });
    TakeBstr([&](BSTR* t) { return component->get_Type(t); });
    if (CComQIPtr<IIviString> s{component}) {
        TakeBstr([&](BSTR* t) { return s->get_Value(t); });
    } else if (CComQIPtr<IIviInteger> i{component}) {
        LONG value;
        FUZZ_CHECK(i->get_Value(&value) == S_OK);
    } else if (CComQIPtr<IIviReal> r{component}) {
        DOUBLE value;
        FUZZ_CHECK(r->get_Value(&value) == S_OK);
    } else if (CComQIPtr<IIviBoolean> b{component}) {
        VARIANT_BOOL value;
        // The true value is -1, not 1, so a getter that stores a plain C++ true fails here.
        FUZZ_CHECK(b->get_Value(&value) == S_OK && (value == VARIANT_TRUE || value == VARIANT_FALSE));
    } else if (CComQIPtr<IIviStructure> structure{component}) {
        CComPtr<IIviDataComponentCollection> children;
        FUZZ_CHECK(structure->get_DataComponents(&children) == S_OK);
        // Bounds the recursion, since the input decides the nesting. Top components have depth 0,
        // so children are walked for structures at depths 0 to 63; at 64 the collection is fetched
        // but not entered.
        if (depth < 64)
            Walk(children.p, [&](IIviDataComponent* child) { VisitComponent(child, depth + 1); });
    }
}

void VisitComponents(IIviDataComponentCollection* components)
{
    Walk(components, [](IIviDataComponent* c) { VisitComponent(c, 0); });
}

// Reached both from the store's own module list and from each session that refers to a module, so
// one module can be walked several times per load.
void VisitModule(IIviSoftwareModule* module)
{
    TakeBstr([&](BSTR* t) { return module->get_Name(t); });
    CComPtr<IIviDataComponentCollection> components;
    FUZZ_CHECK(module->get_DataComponents(&components) == S_OK);
    VisitComponents(components);
    CComPtr<IIviQualifiedNameCollection> names;
    FUZZ_CHECK(module->get_QualifiedNames(&names) == S_OK);
    Walk(names.p, [](IIviQualifiedName* name) {
        TakeBstr([&](BSTR* t) { return name->get_Name(t); });
        TakeBstr([&](BSTR* t) { return name->get_MapTo(t); });
    });
}

void VisitSession(IIviConfigStore* store, IIviDriverSession* session)
{
    BSTR name = nullptr;
    FUZZ_CHECK(session->get_Name(&name) == S_OK);
    CComPtr<IIviDriverSession> byName;
    // The lookup must find a session for each listed name. It isn't compared with the session at
    // hand, so duplicate names pass. The name is freed only after this call has used it.
    FUZZ_CHECK(store->GetDriverSession(name, &byName) == S_OK && byName);
    SysFreeString(name);

    CComPtr<IIviHardwareAsset> asset;
    FUZZ_CHECK(session->get_HardwareAsset(&asset) == S_OK);
    CComPtr<IIviSoftwareModule> module;
    FUZZ_CHECK(session->get_SoftwareModule(&module) == S_OK);
    // A session may succeed with a null module, which is then skipped.
    if (module)
        VisitModule(module);
    VARIANT_BOOL flag;
    // The six getters share one signature, so a single loop over member pointers can check them
    // all.
    for (auto get : {&IIviDriverSession::get_Cache, &IIviDriverSession::get_InterchangeCheck,
                     &IIviDriverSession::get_QueryInstrStatus, &IIviDriverSession::get_RangeCheck,
                     &IIviDriverSession::get_RecordCoercions, &IIviDriverSession::get_Simulate})
        FUZZ_CHECK((session->*get)(&flag) == S_OK && (flag == VARIANT_TRUE || flag == VARIANT_FALSE));
    TakeBstr([&](BSTR* t) { return session->get_DriverSetup(t); });
    CComPtr<IIviDataComponentCollection> components;
    FUZZ_CHECK(session->get_DataComponents(&components) == S_OK);
    VisitComponents(components);
    CComPtr<IIviVirtualNameCollection> virtualNames;
    FUZZ_CHECK(session->get_VirtualNames(&virtualNames) == S_OK);
    Walk(virtualNames.p, [](IIviVirtualName* name) {
        CComPtr<IIviVirtualRangeCollection> ranges;
        FUZZ_CHECK(name->get_VirtualRanges(&ranges) == S_OK);
        Walk(ranges.p, [](IIviVirtualRange* range) {
            LONG low = 0, high = 0, start = 0;
            FUZZ_CHECK(range->get_Min(&low) == S_OK && range->get_Max(&high) == S_OK &&
                       range->get_StartingPhysicalIndex(&start) == S_OK);
            // A range of one element, with equal ends, is valid.
            FUZZ_CHECK(low <= high);
        });
    });
}

// Counts of the three lists, to see that a failed load changed nothing.
struct Shape {
    LONG sessions = 0, modules = 0, assets = 0;
    // Compares the counts alone: a store whose two sessions were merely renamed would still
    // compare equal.
    bool operator==(const Shape&) const = default;
};

// Runs after failed loads as well as good ones, so whatever the store then holds must still answer
// every query.
Shape WalkStore(IIviConfigStore* store)
{
    Shape shape;
    CComPtr<IIviDriverSessionCollection> sessions;
    FUZZ_CHECK(store->get_DriverSessions(&sessions) == S_OK);
    shape.sessions = Walk(sessions.p, [&](IIviDriverSession* s) { VisitSession(store, s); });
    CComPtr<IIviSoftwareModuleCollection> modules;
    FUZZ_CHECK(store->get_SoftwareModules(&modules) == S_OK);
    shape.modules = Walk(modules.p, VisitModule);
    CComPtr<IIviHardwareAssetCollection> assets;
    FUZZ_CHECK(store->get_HardwareAssets(&assets) == S_OK);
    shape.assets = Walk(assets.p, [](IIviHardwareAsset* asset) {
        TakeBstr([&](BSTR* t) { return asset->get_Name(t); });
        TakeBstr([&](BSTR* t) { return asset->get_IOResourceDescriptor(t); });
    });
    return shape;
}

// Returns the result of Deserialize unjudged, as a refused file is a normal outcome; only failing
// to write the file stops the run.
HRESULT Load(IIviConfigStore* store, const uint8_t* data, std::size_t size)
{
    {
        // Truncation matters because the second load of an input is shorter than the first, whose
        // tail would otherwise remain. The enclosing block closes the stream, so buffered bytes
        // reach the file before Deserialize reads it.
        std::ofstream file(g_path, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        FUZZ_CHECK(file.good());
    }
    CComBSTR location(g_path.c_str());
    const HRESULT hr = store->Deserialize(location);
    // Drops the thread's error object, so that one left by a refused file isn't carried into the
    // next load.
    SetErrorInfo(0, nullptr);
    return hr;
}

} // namespace

// libFuzzer calls this once, before the first input. COM must be initialized before any store is
// created.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    // The store's class registers itself when its library loads; naming it here keeps that library in the link.
    FUZZ_CHECK(IviConfigServerRegister() == S_OK);
    g_path = "/tmp/dorvex-fuzz-store-" + std::to_string(getpid()) + ".xml";
    // g_path was constructed before this registration, so it is still alive when the handler runs.
    // A failed FUZZ_CHECK ends in abort, which skips the handler and leaves the file behind.
    std::atexit([] { std::remove(g_path.c_str()); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    CComPtr<IIviConfigStore> store;
    FUZZ_CHECK(CoCreateInstance(CLSID_IviConfigStore, nullptr, CLSCTX_INPROC_SERVER, IID_IIviConfigStore,
                                reinterpret_cast<void**>(&store)) == S_OK);
    // Twice into the same store: the second load replaces the first, or fails and keeps it.
    const HRESULT first = Load(store, data, size);
    const Shape loaded = WalkStore(store);
    // Shape{} is all zeros: a new store whose first load failed must still be empty.
    if (FAILED(first))
        FUZZ_CHECK(loaded == Shape{});
    // Half the input is often a document cut short, which exercises the failure path on a filled
    // store. Sizes 0 and 1 give an empty file.
    const std::size_t half = size / 2;
    const HRESULT second = Load(store, data, half);
    const Shape after = WalkStore(store);
    // After a successful second load the counts may differ freely; the walk alone judges it.
    if (FAILED(second))
        FUZZ_CHECK(after == loaded);
    return 0;
}
