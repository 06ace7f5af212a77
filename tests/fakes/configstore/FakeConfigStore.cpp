/*
 * Implements an in-memory configuration store whose COM members read plain fields that a test
 * fills in. Most members go through FAKE_MEMBER, which first looks the member's name up in that
 * object's failures and evaluates the real body only when no failing HRESULT is found. The bodies
 * pass strings through CopyBstr, plain values through Put and child objects through Hand. Tests
 * build the object tree with the helper functions, and CFakeStoreRegistration puts a class factory
 * for it in COM's class table, so code that creates the store by CLSID reaches the test's own
 * object.
 */
#include "fakes/configstore/FakeConfigStore.h"

using iviconfig::CopyBstr;

namespace {

// A null out gives E_POINTER and nothing is written. Both parameters deduce the same T, so field
// and out pointer must match exactly; get_Count casts its size to LONG for this reason.
template <class T>
HRESULT Put(T* out, T value)
{
    if (!out)
        return E_POINTER;
    *out = value;
    return S_OK;
}

// Gives out a child object with a reference of its own, which the caller must release. A null
// child is a normal answer: *out becomes null and the result is still S_OK, which is how a session
// without a hardware asset or software module looks.
template <class I, class T>
HRESULT Hand(const CComPtr<T>& object, I** out)
{
    if (!out)
        return E_POINTER;
    *out = object.p;
    if (*out)
        (*out)->AddRef();
    return S_OK;
}

// A member's body, unless the test made it fail.
#define FAKE_MEMBER(name, body)                                       \
    do {                                                              \
        if (const HRESULT injected = Failure(name); FAILED(injected)) \
            return injected;                                          \
        return body;                                                  \
    } while (false)

} // namespace

template <class Collection>
HRESULT CFakeCollection<Collection>::get_Count(LONG* count)
{
    FAKE_MEMBER("get_Count", Put(count, static_cast<LONG>(items.size())));
}

// Finds an entry by name for a VT_BSTR index, otherwise by 1-based position. Once the pointer
// check has passed, *item is null unless an entry was found.
template <class Collection>
HRESULT CFakeCollection<Collection>::get_Item(VARIANT index, Item** item)
{
    if (const HRESULT injected = Failure("get_Item"); FAILED(injected))
        return injected;
    if (!item)
        return E_POINTER;
    *item = nullptr;
    // Recorded after the injected failure and the null check but before the index is judged, so an
    // unsupported type is listed too, while a call made to fail leaves no trace.
    indexTypesSeen.push_back(index.vt);
    if (index.vt == VT_BSTR) {
        // Compares the keys stored beside the entries, not the objects' own names. With duplicate
        // keys the first in the vector wins, and the others can be reached by position only.
        for (const auto& [name, entry] : items)
            if (BstrView(index.bstrVal) == name)
                return entry.CopyTo(item);
        return E_INVALIDARG;
    }
    // Only VT_INT and VT_I4 carry a position; any other type becomes 0 and fails the range check.
    // With three items, a VT_I4 of 3 passes and reads items[2], while 0 and 4 give E_INVALIDARG.
    const long long position = index.vt == VT_INT ? index.intVal : index.vt == VT_I4 ? index.lVal : 0;
    if (position < 1 || position > static_cast<long long>(items.size()))
        return E_INVALIDARG;
    return items[static_cast<size_t>(position - 1)].second.CopyTo(item);
}

// The member templates are defined in this source file, so each collection type that tests use
// must be instantiated here; a new one left out of this list would fail to link.
template class CFakeCollection<IIviDataComponentCollection>;
template class CFakeCollection<IIviVirtualRangeCollection>;
template class CFakeCollection<IIviVirtualNameCollection>;
template class CFakeCollection<IIviQualifiedNameCollection>;
template class CFakeCollection<IIviSoftwareModuleCollection>;

// ---- data components ----
HRESULT CFakeDataComponent::get_Name(BSTR* out)
{
    FAKE_MEMBER("get_Name", CopyBstr(name, out));
}
HRESULT CFakeDataComponent::get_Type(BSTR* out)
{
    FAKE_MEMBER("get_Type", CopyBstr(type, out));
}
// The four get_Value overloads share one failure name, so a single "get_Value" entry makes them
// all fail. Each reads its own field and does not look at offers.
HRESULT CFakeDataComponent::get_Value(BSTR* out)
{
    FAKE_MEMBER("get_Value", CopyBstr(stringValue, out));
}
HRESULT CFakeDataComponent::get_Value(LONG* out)
{
    FAKE_MEMBER("get_Value", Put(out, integerValue));
}
HRESULT CFakeDataComponent::get_Value(DOUBLE* out)
{
    FAKE_MEMBER("get_Value", Put(out, realValue));
}
HRESULT CFakeDataComponent::get_Value(VARIANT_BOOL* out)
{
    FAKE_MEMBER("get_Value", Put(out, booleanValue));
}
HRESULT CFakeDataComponent::get_DataComponents(IIviDataComponentCollection** out)
{
    FAKE_MEMBER("get_DataComponents", Hand(children, out));
}

// Narrows the five typed interfaces the class inherits down to the one chosen by offers, so asking
// a FakeKind::Integer component for IIviString finds nothing. IIviDataComponent is answered for
// every kind, even None.
void* CFakeDataComponent::Find(REFIID riid)
{
    // IIviDataComponent is reachable through several bases, so a direct cast would be ambiguous.
    // Going through IIviString picks one of them, the same one AddComponents stores.
    if (riid == IIviDataComponent::iid)
        return static_cast<IIviDataComponent*>(static_cast<IIviString*>(this));
    switch (offers) {
    case FakeKind::String:
        return iviconfig::MatchInterface<IIviString>(this, riid);
    case FakeKind::Integer:
        return iviconfig::MatchInterface<IIviInteger>(this, riid);
    case FakeKind::Real:
        return iviconfig::MatchInterface<IIviReal>(this, riid);
    case FakeKind::Boolean:
        return iviconfig::MatchInterface<IIviBoolean>(this, riid);
    case FakeKind::Structure:
        return iviconfig::MatchInterface<IIviStructure>(this, riid);
    case FakeKind::None:
        break;
    }
    return nullptr;
}

namespace {
// The type string is only what get_Type reports, while kind decides which typed interface Find
// answers. A test can make the two disagree by changing either field afterwards.
CComPtr<CFakeDataComponent> Component(std::u16string name, std::u16string type, FakeKind kind)
{
    auto component = MakeFake<CFakeDataComponent>();
    component->name = std::move(name);
    component->type = std::move(type);
    component->offers = kind;
    return component;
}
} // namespace

CComPtr<CFakeDataComponent> FakeString(std::u16string name, std::u16string value)
{
    auto component = Component(std::move(name), u"String", FakeKind::String);
    component->stringValue = std::move(value);
    return component;
}

CComPtr<CFakeDataComponent> FakeInteger(std::u16string name, LONG value)
{
    auto component = Component(std::move(name), u"Integer", FakeKind::Integer);
    component->integerValue = value;
    return component;
}

CComPtr<CFakeDataComponent> FakeReal(std::u16string name, double value)
{
    auto component = Component(std::move(name), u"Real", FakeKind::Real);
    component->realValue = value;
    return component;
}

CComPtr<CFakeDataComponent> FakeBoolean(std::u16string name, bool value)
{
    auto component = Component(std::move(name), u"Boolean", FakeKind::Boolean);
    // VARIANT_TRUE is -1, not 1, so the bool is mapped explicitly instead of being converted.
    component->booleanValue = value ? VARIANT_TRUE : VARIANT_FALSE;
    return component;
}

CComPtr<CFakeDataComponent> FakeStructure(std::u16string name, std::vector<CComPtr<CFakeDataComponent>> children)
{
    auto component = Component(std::move(name), u"Structure", FakeKind::Structure);
    AddComponents(*component->children, std::move(children));
    return component;
}

// The key is a copy of the component's name at this moment: renaming the component later changes
// what get_Name returns, but not the name get_Item finds it under.
void AddComponents(CFakeDataComponents& collection, std::vector<CComPtr<CFakeDataComponent>> components)
{
    for (auto& component : components)
        collection.items.emplace_back(component->name,
                                      static_cast<IIviDataComponent*>(static_cast<IIviString*>(component.p)));
}

// ---- assets, names, modules ----
HRESULT CFakeHardwareAsset::get_Name(BSTR* out)
{
    FAKE_MEMBER("get_Name", CopyBstr(name, out));
}
HRESULT CFakeHardwareAsset::get_IOResourceDescriptor(BSTR* out)
{
    FAKE_MEMBER("get_IOResourceDescriptor", CopyBstr(ioResourceDescriptor, out));
}

HRESULT CFakeVirtualRange::get_Min(LONG* out)
{
    FAKE_MEMBER("get_Min", Put(out, min));
}
HRESULT CFakeVirtualRange::get_Max(LONG* out)
{
    // Counted ahead of the failure check, so reads that are made to fail or pass a null pointer
    // count as well.
    ++maxReads;
    FAKE_MEMBER("get_Max", Put(out, max));
}
HRESULT CFakeVirtualRange::get_StartingPhysicalIndex(LONG* out)
{
    FAKE_MEMBER("get_StartingPhysicalIndex", Put(out, startingPhysicalIndex));
}

// The range is stored under an empty key, so it is meant to be fetched by position. The returned
// pointer shares the stored object, which lets a test adjust it or read its maxReads later.
CComPtr<CFakeVirtualRange> CFakeVirtualName::AddRange(LONG min, LONG max, LONG start)
{
    auto range = MakeFake<CFakeVirtualRange>();
    range->min = min;
    range->max = max;
    range->startingPhysicalIndex = start;
    ranges->items.emplace_back(u"", range.p);
    return range;
}
HRESULT CFakeVirtualName::get_Name(BSTR* out)
{
    FAKE_MEMBER("get_Name", CopyBstr(name, out));
}
HRESULT CFakeVirtualName::get_MapTo(BSTR* out)
{
    FAKE_MEMBER("get_MapTo", CopyBstr(mapTo, out));
}
HRESULT CFakeVirtualName::get_VirtualRanges(IIviVirtualRangeCollection** out)
{
    FAKE_MEMBER("get_VirtualRanges", Hand(ranges, out));
}

HRESULT CFakeQualifiedName::get_Name(BSTR* out)
{
    FAKE_MEMBER("get_Name", CopyBstr(name, out));
}
HRESULT CFakeQualifiedName::get_MapTo(BSTR* out)
{
    FAKE_MEMBER("get_MapTo", CopyBstr(mapTo, out));
}

void CFakeSoftwareModule::AddQualifiedName(std::u16string qualified, std::u16string resolution)
{
    auto item = MakeFake<CFakeQualifiedName>();
    // Copied here because the same string is moved into the collection key below; moving it at
    // this point would leave the key without its text.
    item->name = qualified;
    item->mapTo = std::move(resolution);
    qualifiedNames->items.emplace_back(std::move(qualified), item.p);
}
HRESULT CFakeSoftwareModule::get_Name(BSTR* out)
{
    FAKE_MEMBER("get_Name", CopyBstr(name, out));
}
HRESULT CFakeSoftwareModule::get_DataComponents(IIviDataComponentCollection** out)
{
    FAKE_MEMBER("get_DataComponents", Hand(dataComponents, out));
}
HRESULT CFakeSoftwareModule::get_QualifiedNames(IIviQualifiedNameCollection** out)
{
    FAKE_MEMBER("get_QualifiedNames", Hand(qualifiedNames, out));
}

// ---- sessions ----
CComPtr<CFakeVirtualName> CFakeDriverSession::AddVirtualName(std::u16string virtualName, std::u16string physical)
{
    auto item = MakeFake<CFakeVirtualName>();
    item->name = virtualName;
    item->mapTo = std::move(physical);
    virtualNames->items.emplace_back(std::move(virtualName), item.p);
    return item;
}
HRESULT CFakeDriverSession::get_Name(BSTR* out)
{
    FAKE_MEMBER("get_Name", CopyBstr(name, out));
}
HRESULT CFakeDriverSession::get_HardwareAsset(IIviHardwareAsset** out)
{
    FAKE_MEMBER("get_HardwareAsset", Hand(hardwareAsset, out));
}
HRESULT CFakeDriverSession::get_SoftwareModule(IIviSoftwareModule** out)
{
    FAKE_MEMBER("get_SoftwareModule", Hand(softwareModule, out));
}
HRESULT CFakeDriverSession::get_Cache(VARIANT_BOOL* out)
{
    FAKE_MEMBER("get_Cache", Put(out, cache));
}
HRESULT CFakeDriverSession::get_InterchangeCheck(VARIANT_BOOL* out)
{
    FAKE_MEMBER("get_InterchangeCheck", Put(out, interchangeCheck));
}
HRESULT CFakeDriverSession::get_QueryInstrStatus(VARIANT_BOOL* out)
{
    FAKE_MEMBER("get_QueryInstrStatus", Put(out, queryInstrStatus));
}
HRESULT CFakeDriverSession::get_RangeCheck(VARIANT_BOOL* out)
{
    FAKE_MEMBER("get_RangeCheck", Put(out, rangeCheck));
}
HRESULT CFakeDriverSession::get_RecordCoercions(VARIANT_BOOL* out)
{
    FAKE_MEMBER("get_RecordCoercions", Put(out, recordCoercions));
}
HRESULT CFakeDriverSession::get_Simulate(VARIANT_BOOL* out)
{
    FAKE_MEMBER("get_Simulate", Put(out, simulate));
}
HRESULT CFakeDriverSession::get_DriverSetup(BSTR* out)
{
    FAKE_MEMBER("get_DriverSetup", CopyBstr(driverSetup, out));
}
HRESULT CFakeDriverSession::get_DataComponents(IIviDataComponentCollection** out)
{
    FAKE_MEMBER("get_DataComponents", Hand(dataComponents, out));
}
HRESULT CFakeDriverSession::get_VirtualNames(IIviVirtualNameCollection** out)
{
    FAKE_MEMBER("get_VirtualNames", Hand(virtualNames, out));
}

// ---- store ----
void CFakeConfigStore::AddModule(const CComPtr<CFakeSoftwareModule>& module)
{
    modules->items.emplace_back(module->name, module.p);
}
HRESULT CFakeConfigStore::get_ProcessDefaultLocation(BSTR* out)
{
    FAKE_MEMBER("get_ProcessDefaultLocation", CopyBstr(processDefaultLocation, out));
}
HRESULT CFakeConfigStore::get_MasterLocation(BSTR* out)
{
    FAKE_MEMBER("get_MasterLocation", CopyBstr(masterLocation, out));
}
// Only records the location; nothing is loaded, and the fake's contents are the same before and
// after. The answer comes from deserializeResult, not from the failures map.
HRESULT CFakeConfigStore::Deserialize(BSTR location)
{
    deserialized.emplace_back(BstrView(location));
    return deserializeResult;
}
HRESULT CFakeConfigStore::GetDriverSession(BSTR name, IIviDriverSession** out)
{
    if (const HRESULT injected = Failure("GetDriverSession"); FAILED(injected))
        return injected;
    if (!out)
        return E_POINTER;
    *out = nullptr;
    // Compares the session's current name, so a session renamed after being added is found under
    // its new name. The first match wins, and an unknown name gives E_INVALIDARG with *out null.
    for (const auto& session : sessions)
        if (session->name == BstrView(name))
            return Hand(session, out);
    return E_INVALIDARG;
}
HRESULT CFakeConfigStore::get_DriverSessions(IIviDriverSessionCollection** out)
{
    return E_NOTIMPL;
}
HRESULT CFakeConfigStore::get_SoftwareModules(IIviSoftwareModuleCollection** out)
{
    FAKE_MEMBER("get_SoftwareModules", Hand(modules, out));
}
HRESULT CFakeConfigStore::get_HardwareAssets(IIviHardwareAssetCollection** out)
{
    return E_NOTIMPL;
}

// ---- registration ----
namespace {
// Class factory that hands out one existing object instead of creating new ones, so everything the
// code under test does to the store shows up in the test's own instance. It holds a reference to
// that store for as long as it lives.
class CFakeStoreFactory final : public iviconfig::CObject<IClassFactory> {
public:
    CFakeStoreFactory(CFakeConfigStore* store, HRESULT failure) : m_store(store), m_failure(failure) {}
    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        // QueryInterface adds the caller's reference. Without a store the configured failure is
        // returned and *ppv stays null.
        return m_store ? m_store->QueryInterface(riid, ppv) : m_failure;
    }
    HRESULT LockServer(BOOL) override { return S_OK; }

private:
    CComPtr<CFakeConfigStore> m_store;
    HRESULT m_failure;
};
} // namespace

CFakeStoreRegistration::CFakeStoreRegistration(CFakeConfigStore* store, HRESULT failure)
{
    IClassFactory* factory = new CFakeStoreFactory(store, failure);
    CoRegisterClassObject(CLSID_IviConfigStore, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &m_cookie);
    // The class table keeps its own reference to the factory, so the one from new is dropped here;
    // revoking the cookie then lets the factory go, and its reference to the store with it.
    factory->Release();
}

CFakeStoreRegistration::~CFakeStoreRegistration()
{
    CoRevokeClassObject(m_cookie);
}
