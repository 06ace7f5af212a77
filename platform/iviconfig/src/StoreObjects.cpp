#include "StoreObjects.h"

#include <iviconfig/object.h>

namespace iviconfig {
namespace {

VARIANT_BOOL ToVariantBool(bool value) { return value ? VARIANT_TRUE : VARIANT_FALSE; }

// Builds a collection with one object per data item; the make function creates an item's object.
template <class Collection, class Data, class Make>
HRESULT BuildCollection(const std::vector<Data>& items, Collection** out, Make make)
{
    using Item = typename Collection::ItemInterface;
    if (!out)
        return E_POINTER;
    *out = nullptr;
    auto* collection = new (std::nothrow) CCollection<Collection>();
    if (!collection)
        return E_OUTOFMEMORY;
    try {
        for (const Data& data : items) {
            Item* item = nullptr;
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
    return S_OK;
}

class CDataComponentObject final
    : public CObject<IIviString, IIviInteger, IIviReal, IIviBoolean, IIviStructure> {
public:
    CDataComponentObject(StorePtr store, const DataComponentData& data) : m_store(std::move(store)), m_data(data) {}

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
        if (riid == IIviDataComponent::iid)
            return static_cast<IIviDataComponent*>(static_cast<IIviString*>(this));
        switch (m_data.kind) {
        case DataKind::String: return MatchInterface<IIviString>(this, riid);
        case DataKind::Integer: return MatchInterface<IIviInteger>(this, riid);
        case DataKind::Real: return MatchInterface<IIviReal>(this, riid);
        case DataKind::Boolean: return MatchInterface<IIviBoolean>(this, riid);
        case DataKind::Structure: return MatchInterface<IIviStructure>(this, riid);
        case DataKind::Other: break;
        }
        return nullptr;
    }

private:
    template <class T>
    static HRESULT Put(T* out, T value)
    {
        if (!out)
            return E_POINTER;
        *out = value;
        return S_OK;
    }

    StorePtr m_store;
    const DataComponentData& m_data;
};

HRESULT CreateDataComponents(const StorePtr& store, const std::vector<DataComponentData>& items,
                             IIviDataComponentCollection** out)
{
    return BuildCollection(items, out, [&](const DataComponentData& data, IIviDataComponent** item) {
        CDataComponentObject* object = new (std::nothrow) CDataComponentObject(store, data);
        *item = object ? static_cast<IIviDataComponent*>(static_cast<IIviString*>(object)) : nullptr;
        return object ? S_OK : E_OUTOFMEMORY;
    });
}

HRESULT CDataComponentObject::get_DataComponents(IIviDataComponentCollection** components)
{
    return CreateDataComponents(m_store, m_data.children, components);
}

class CHardwareAssetObject final : public CObject<IIviHardwareAsset> {
public:
    CHardwareAssetObject(StorePtr store, const HardwareAssetData& data) : m_store(std::move(store)), m_data(data) {}
    HRESULT get_Name(BSTR* name) override { return CopyBstr(m_data.name, name); }
    HRESULT get_IOResourceDescriptor(BSTR* text) override { return CopyBstr(m_data.ioResourceDescriptor, text); }

private:
    StorePtr m_store;
    const HardwareAssetData& m_data;
};

class CVirtualRangeObject final : public CObject<IIviVirtualRange> {
public:
    CVirtualRangeObject(StorePtr store, const VirtualRangeData& data) : m_store(std::move(store)), m_data(data) {}
    HRESULT get_Min(LONG* value) override { return Put(value, m_data.min); }
    HRESULT get_Max(LONG* value) override { return Put(value, m_data.max); }
    HRESULT get_StartingPhysicalIndex(LONG* value) override { return Put(value, m_data.startingPhysicalIndex); }

private:
    static HRESULT Put(LONG* out, LONG value)
    {
        if (!out)
            return E_POINTER;
        *out = value;
        return S_OK;
    }
    StorePtr m_store;
    const VirtualRangeData& m_data;
};

// Ranges have no names; their collection answers integer indexes only.
struct NamedRange {
    std::u16string name;
    const VirtualRangeData* range;
};

class CVirtualNameObject final : public CObject<IIviVirtualName> {
public:
    CVirtualNameObject(StorePtr store, const VirtualNameData& data) : m_store(std::move(store)), m_data(data) {}
    HRESULT get_Name(BSTR* name) override { return CopyBstr(m_data.name, name); }
    HRESULT get_MapTo(BSTR* name) override { return CopyBstr(m_data.mapTo, name); }
    HRESULT get_VirtualRanges(IIviVirtualRangeCollection** ranges) override
    {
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

private:
    StorePtr m_store;
    const VirtualNameData& m_data;
};

class CQualifiedNameObject final : public CObject<IIviQualifiedName> {
public:
    CQualifiedNameObject(StorePtr store, const QualifiedNameData& data) : m_store(std::move(store)), m_data(data) {}
    HRESULT get_Name(BSTR* name) override { return CopyBstr(m_data.name, name); }
    HRESULT get_MapTo(BSTR* name) override { return CopyBstr(m_data.mapTo, name); }

private:
    StorePtr m_store;
    const QualifiedNameData& m_data;
};

class CSoftwareModuleObject final : public CObject<IIviSoftwareModule> {
public:
    CSoftwareModuleObject(StorePtr store, const SoftwareModuleData& data) : m_store(std::move(store)), m_data(data) {}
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

private:
    StorePtr m_store;
    const SoftwareModuleData& m_data;
};

class CDriverSessionObject final : public CObject<IIviDriverSession> {
public:
    CDriverSessionObject(StorePtr store, const DriverSessionData& data) : m_store(std::move(store)), m_data(data) {}
    HRESULT get_Name(BSTR* name) override { return CopyBstr(m_data.name, name); }
    HRESULT get_HardwareAsset(IIviHardwareAsset** asset) override
    {
        if (!asset)
            return E_POINTER;
        *asset = nullptr;
        const HardwareAssetData* data = m_store->FindHardwareAsset(m_data.hardwareAsset);
        return data ? CreateObject<CHardwareAssetObject>(asset, m_store, *data) : S_OK;
    }
    HRESULT get_SoftwareModule(IIviSoftwareModule** module) override
    {
        if (!module)
            return E_POINTER;
        *module = nullptr;
        const SoftwareModuleData* data = m_store->FindSoftwareModule(m_data.softwareModule);
        return data ? CreateObject<CSoftwareModuleObject>(module, m_store, *data) : S_OK;
    }
    HRESULT get_Cache(VARIANT_BOOL* value) override { return Put(value, m_data.cache); }
    HRESULT get_InterchangeCheck(VARIANT_BOOL* value) override { return Put(value, m_data.interchangeCheck); }
    HRESULT get_QueryInstrStatus(VARIANT_BOOL* value) override { return Put(value, m_data.queryInstrStatus); }
    HRESULT get_RangeCheck(VARIANT_BOOL* value) override { return Put(value, m_data.rangeCheck); }
    HRESULT get_RecordCoercions(VARIANT_BOOL* value) override { return Put(value, m_data.recordCoercions); }
    HRESULT get_Simulate(VARIANT_BOOL* value) override { return Put(value, m_data.simulate); }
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

private:
    static HRESULT Put(VARIANT_BOOL* out, bool value)
    {
        if (!out)
            return E_POINTER;
        *out = ToVariantBool(value);
        return S_OK;
    }
    StorePtr m_store;
    const DriverSessionData& m_data;
};

} // namespace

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
