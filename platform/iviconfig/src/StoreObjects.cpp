/*
 * Wraps a loaded StoreData in COM objects that read straight from it without copying the whole
 * store. The four functions at the end are the way in: each passes a StorePtr and a reference to
 * one data item to a view object, and getters that lead to further objects pass the same StorePtr
 * on. A client can therefore drop a collection or session and still use an object it got from
 * there. Objects are made at each call and not cached, so asking twice for a session's hardware
 * asset gives two objects over the same data.
 */
#include "StoreObjects.h"

#include <iviconfig/object.h>

namespace iviconfig {
namespace {

// VARIANT_TRUE is -1 (all bits set), so a plain cast of true, which gives 1, would fail a client's
// comparison with VARIANT_TRUE.
VARIANT_BOOL ToVariantBool(bool value)
{
    return value ? VARIANT_TRUE : VARIANT_FALSE;
}

// Builds a collection with one object per data item; the make function creates an item's object.
template <class Collection, class Data, class Make>
HRESULT BuildCollection(const std::vector<Data>& items, Collection** out, Make make)
{
    using Item = typename Collection::ItemInterface;
    // The output is cleared before anything can fail, so a caller sees either null or a finished
    // collection.
    if (!out)
        return E_POINTER;
    *out = nullptr;
    auto* collection = new (std::nothrow) CCollection<Collection>();
    if (!collection)
        return E_OUTOFMEMORY;
    // Growing the collection can throw, and an exception must not leave a COM method, so it
    // becomes an HRESULT here.
    try {
        for (const Data& data : items) {
            Item* item = nullptr;
            // One failing item discards the whole collection; a partly filled one never gets out.
            // An empty list is no failure and gives an empty collection with S_OK.
            const HRESULT hr = make(data, &item);
            if (FAILED(hr)) {
                collection->Release();
                return hr;
            }
            collection->Add(data.name, item);
        }
    } catch (const std::bad_alloc&) {
        collection->Release();
        return E_OUTOFMEMORY;
    }
    *out = collection;
    // No AddRef here: the reference from creating the collection passes to the caller, just as the
    // error paths above give it up with Release.
    return S_OK;
}

// An object over one part of the loaded store; holding the store keeps `m_data` alive.
template <class Data, class... Interfaces>
class CStoreView : public CObject<Interfaces...> {
public:
    // The data must be a part of *store. A reference to a local copy would dangle once the
    // creating function returns, since only the store is kept alive.
    CStoreView(StorePtr store, const Data& data) : m_store(std::move(store)), m_data(data) {}

protected:
    // T is deduced from both arguments and must agree, so no silent conversion happens: a bool has
    // to pass through ToVariantBool before it fits a VARIANT_BOOL*.
    template <class T>
    static HRESULT Put(T* out, T value)
    {
        if (!out)
            return E_POINTER;
        *out = value;
        return S_OK;
    }

    StorePtr m_store;
    // Stays valid because the store is const through StorePtr: its vectors do not grow or move
    // their elements while views point into them.
    const Data& m_data;
};

// One class implements the interfaces of all value types, with get_Value overloaded by pointer
// type. Find decides which of them a client can reach, so the getters themselves do not check the
// kind.
class CDataComponentObject final
    : public CStoreView<DataComponentData, IIviString, IIviInteger, IIviReal, IIviBoolean, IIviStructure> {
public:
    using CStoreView::CStoreView;

    HRESULT get_Name(BSTR* name) override { return CopyBstr(m_data.name, name); }
    HRESULT get_Type(BSTR* type) override { return CopyBstr(m_data.type, type); }
    HRESULT get_Value(BSTR* value) override { return CopyBstr(m_data.stringValue, value); }
    HRESULT get_Value(LONG* value) override { return Put(value, m_data.integerValue); }
    HRESULT get_Value(DOUBLE* value) override { return Put(value, m_data.realValue); }
    HRESULT get_Value(VARIANT_BOOL* value) override { return Put(value, ToVariantBool(m_data.booleanValue)); }
    HRESULT get_DataComponents(IIviDataComponentCollection** components) override;

protected:
    // Only the interface of the component's own type, besides the common one.
    void* Find(REFIID riid) override
    {
        // The cast names IIviString as the way to the common base. CreateDataComponents takes the
        // same way, so a client gets the same IIviDataComponent pointer from the collection and
        // from a query.
        if (riid == IIviDataComponent::iid)
            return static_cast<IIviDataComponent*>(static_cast<IIviString*>(this));
        // An Integer component asked for IIviReal is only compared with IIviInteger, so the client
        // cannot read a real value that was never set.
        switch (m_data.kind) {
        case DataKind::String:
            return MatchInterface<IIviString>(this, riid);
        case DataKind::Integer:
            return MatchInterface<IIviInteger>(this, riid);
        case DataKind::Real:
            return MatchInterface<IIviReal>(this, riid);
        case DataKind::Boolean:
            return MatchInterface<IIviBoolean>(this, riid);
        case DataKind::Structure:
            return MatchInterface<IIviStructure>(this, riid);
        // A type the reader does not know offers just the common interface; its type text can
        // still be read through get_Type.
        case DataKind::Other:
            break;
        }
        return nullptr;
    }
};

// Serves top-level lists and the children of a Structure alike. The lambda may capture by
// reference because BuildCollection calls it before returning and does not keep it.
HRESULT CreateDataComponents(const StorePtr& store, const std::vector<DataComponentData>& items,
                             IIviDataComponentCollection** out)
{
    return BuildCollection(items, out, [&](const DataComponentData& data, IIviDataComponent** item) {
        CDataComponentObject* object = new (std::nothrow) CDataComponentObject(store, data);
        *item = object ? static_cast<IIviDataComponent*>(static_cast<IIviString*>(object)) : nullptr;
        return object ? S_OK : E_OUTOFMEMORY;
    });
}

// Defined after CreateDataComponents, which needs the complete class. Only one level of objects is
// built per call; deeper ones follow when a child is asked for its own components.
HRESULT CDataComponentObject::get_DataComponents(IIviDataComponentCollection** components)
{
    return CreateDataComponents(m_store, m_data.children, components);
}

class CHardwareAssetObject final : public CStoreView<HardwareAssetData, IIviHardwareAsset> {
public:
    using CStoreView::CStoreView;
    HRESULT get_Name(BSTR* name) override { return CopyBstr(m_data.name, name); }
    HRESULT get_IOResourceDescriptor(BSTR* text) override { return CopyBstr(m_data.ioResourceDescriptor, text); }
};

class CVirtualRangeObject final : public CStoreView<VirtualRangeData, IIviVirtualRange> {
public:
    using CStoreView::CStoreView;
    HRESULT get_Min(LONG* value) override { return Put(value, m_data.min); }
    HRESULT get_Max(LONG* value) override { return Put(value, m_data.max); }
    HRESULT get_StartingPhysicalIndex(LONG* value) override { return Put(value, m_data.startingPhysicalIndex); }
};

// Ranges have no names; their collection answers integer indexes only.
struct NamedRange {
    // Left empty; it exists because BuildCollection reads a name from each item.
    std::u16string name;
    // Points at the range inside the store. The view must refer to that one, since the NamedRange
    // list is gone when get_VirtualRanges returns.
    const VirtualRangeData* range;
};

class CVirtualNameObject final : public CStoreView<VirtualNameData, IIviVirtualName> {
public:
    using CStoreView::CStoreView;
    HRESULT get_Name(BSTR* name) override { return CopyBstr(m_data.name, name); }
    HRESULT get_MapTo(BSTR* name) override { return CopyBstr(m_data.mapTo, name); }
    HRESULT get_VirtualRanges(IIviVirtualRangeCollection** ranges) override
    {
        // Filling the temporary list can throw before BuildCollection's own handler is in place.
        try {
            std::vector<NamedRange> items;
            for (const VirtualRangeData& range : m_data.ranges)
                items.push_back({u"", &range});
            return BuildCollection(items, ranges, [&](const NamedRange& data, IIviVirtualRange** item) {
                return CreateObject<CVirtualRangeObject>(item, m_store, *data.range);
            });
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
    }
};

class CQualifiedNameObject final : public CStoreView<QualifiedNameData, IIviQualifiedName> {
public:
    using CStoreView::CStoreView;
    HRESULT get_Name(BSTR* name) override { return CopyBstr(m_data.name, name); }
    HRESULT get_MapTo(BSTR* name) override { return CopyBstr(m_data.mapTo, name); }
};

class CSoftwareModuleObject final : public CStoreView<SoftwareModuleData, IIviSoftwareModule> {
public:
    using CStoreView::CStoreView;
    HRESULT get_Name(BSTR* name) override { return CopyBstr(m_data.name, name); }
    HRESULT get_DataComponents(IIviDataComponentCollection** components) override
    {
        return CreateDataComponents(m_store, m_data.dataComponents, components);
    }
    HRESULT get_QualifiedNames(IIviQualifiedNameCollection** names) override
    {
        const auto make = [&](const QualifiedNameData& data, IIviQualifiedName** item) {
            return CreateObject<CQualifiedNameObject>(item, m_store, data);
        };
        return BuildCollection(m_data.qualifiedNames, names, make);
    }
};

class CDriverSessionObject final : public CStoreView<DriverSessionData, IIviDriverSession> {
public:
    using CStoreView::CStoreView;
    HRESULT get_Name(BSTR* name) override { return CopyBstr(m_data.name, name); }
    // A session without a hardware asset gives S_OK and a null pointer, so callers must test the
    // pointer as well as the result. The reader refuses references to assets the store does not
    // hold, so for a store it read, null means that none was named.
    HRESULT get_HardwareAsset(IIviHardwareAsset** asset) override
    {
        if (!asset)
            return E_POINTER;
        *asset = nullptr;
        const HardwareAssetData* data = m_store->FindHardwareAsset(m_data.hardwareAsset);
        return data ? CreateObject<CHardwareAssetObject>(asset, m_store, *data) : S_OK;
    }
    // Follows the same rule as get_HardwareAsset: null with S_OK when the session names no module.
    HRESULT get_SoftwareModule(IIviSoftwareModule** module) override
    {
        if (!module)
            return E_POINTER;
        *module = nullptr;
        const SoftwareModuleData* data = m_store->FindSoftwareModule(m_data.softwareModule);
        return data ? CreateObject<CSoftwareModuleObject>(module, m_store, *data) : S_OK;
    }
    HRESULT get_Cache(VARIANT_BOOL* value) override { return Put(value, ToVariantBool(m_data.cache)); }
    HRESULT get_InterchangeCheck(VARIANT_BOOL* value) override
    {
        return Put(value, ToVariantBool(m_data.interchangeCheck));
    }
    HRESULT get_QueryInstrStatus(VARIANT_BOOL* value) override
    {
        return Put(value, ToVariantBool(m_data.queryInstrStatus));
    }
    HRESULT get_RangeCheck(VARIANT_BOOL* value) override { return Put(value, ToVariantBool(m_data.rangeCheck)); }
    HRESULT get_RecordCoercions(VARIANT_BOOL* value) override
    {
        return Put(value, ToVariantBool(m_data.recordCoercions));
    }
    HRESULT get_Simulate(VARIANT_BOOL* value) override { return Put(value, ToVariantBool(m_data.simulate)); }
    HRESULT get_DriverSetup(BSTR* text) override { return CopyBstr(m_data.driverSetup, text); }
    HRESULT get_DataComponents(IIviDataComponentCollection** components) override
    {
        return CreateDataComponents(m_store, m_data.dataComponents, components);
    }
    HRESULT get_VirtualNames(IIviVirtualNameCollection** names) override
    {
        return BuildCollection(m_data.virtualNames, names, [&](const VirtualNameData& data, IIviVirtualName** item) {
            return CreateObject<CVirtualNameObject>(item, m_store, data);
        });
    }
};

} // namespace

// The data must be an element of this store, for instance one found by
// StoreData::FindDriverSession, because the object keeps a reference to it.
HRESULT CreateDriverSessionObject(const StorePtr& store, const DriverSessionData& data, IIviDriverSession** out)
{
    return CreateObject<CDriverSessionObject>(out, store, data);
}

HRESULT CreateDriverSessionCollection(const StorePtr& store, IIviDriverSessionCollection** out)
{
    return BuildCollection(store->driverSessions, out, [&](const DriverSessionData& data, IIviDriverSession** item) {
        return CreateObject<CDriverSessionObject>(item, store, data);
    });
}

HRESULT CreateSoftwareModuleCollection(const StorePtr& store, IIviSoftwareModuleCollection** out)
{
    return BuildCollection(store->softwareModules, out, [&](const SoftwareModuleData& data, IIviSoftwareModule** item) {
        return CreateObject<CSoftwareModuleObject>(item, store, data);
    });
}

HRESULT CreateHardwareAssetCollection(const StorePtr& store, IIviHardwareAssetCollection** out)
{
    return BuildCollection(store->hardwareAssets, out, [&](const HardwareAssetData& data, IIviHardwareAsset** item) {
        return CreateObject<CHardwareAssetObject>(item, store, data);
    });
}

} // namespace iviconfig
