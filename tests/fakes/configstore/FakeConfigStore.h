/*
 * Declares the fakes a test assembles into a configuration store: the store holds sessions and
 * software modules, and these hold their assets, names and data components. Each fake joins an
 * iviconfig::CObject over the real interface with CFakeFailures, so failures are set per object
 * and not for a whole class. Getters read the public fields at the time of the call, so a test can
 * change a value after the object has been handed out. CFakeStoreRegistration comes last, once
 * there is a store to offer.
 */
#pragma once
// An in-memory IVI Configuration Store for tests of the driver's store access:
// plain fields to fill, and any member can be made to fail.
//
//     auto session = MakeFake<CFakeDriverSession>();
//     session->name = u"Dmm";
//     session->failures["get_DriverSetup"] = E_FAIL;
//     auto store = MakeFake<CFakeConfigStore>();
//     store->sessions.push_back(session);
//     CFakeStoreRegistration registered(store);   // CoCreateInstance now finds it

#include <iviconfig/object.h>

#include <comlib/comlib.h>

#include <map>
#include <string>
#include <vector>

// A fresh fake with its one reference held by the returned pointer.
template <class T>
CComPtr<T> MakeFake()
{
    CComPtr<T> object;
    // A new object already counts one reference, and Attach takes that one over. Assigning the raw
    // pointer would add a second that nobody releases.
    object.Attach(new T());
    return object;
}

// Members answer the HRESULT set here under their name instead of working.
struct CFakeFailures {
    std::map<std::string, HRESULT> failures;
    // Returns S_OK for a member without an entry. Names must match exactly, so a misspelt key has
    // no effect, and since callers test the result with FAILED, a success code such as S_FALSE
    // stored here is ignored.
    HRESULT Failure(const char* member) const
    {
        const auto it = failures.find(member);
        return it == failures.end() ? S_OK : it->second;
    }
};

template <class Collection>
class CFakeCollection final : public iviconfig::CObject<Collection>, public CFakeFailures {
public:
    using Item = typename Collection::ItemInterface;
    // Vector order gives the 1-based positions of get_Item, and the string is the key for lookup
    // by name. The key is separate from any name the object itself reports.
    std::vector<std::pair<std::u16string, CComPtr<Item>>> items;
    std::vector<VARTYPE> indexTypesSeen; // the VARIANT type of every Item index

    HRESULT get_Count(LONG* count) override;
    HRESULT get_Item(VARIANT index, Item** item) override;
};

// Selects the typed interface a data component admits to; None leaves just the common
// IIviDataComponent, as for a component of an unsupported type.
enum class FakeKind {
    String,
    Integer,
    Real,
    Boolean,
    Structure,
    None
};

// One class implements all five typed interfaces and keeps a field for each value type, so a
// single object can pose as any kind. Find hides the interfaces that do not fit offers.
class CFakeDataComponent final
    : public iviconfig::CObject<IIviString, IIviInteger, IIviReal, IIviBoolean, IIviStructure>,
      public CFakeFailures {
public:
    std::u16string name;
    std::u16string type;
    FakeKind offers = FakeKind::None; // the typed interface answered, whatever `type` says
    std::u16string stringValue;
    LONG integerValue = 0;
    double realValue = 0;
    VARIANT_BOOL booleanValue = VARIANT_FALSE;
    // Created with the component, so it is never null unless a test resets it; a component without
    // children gives out an empty collection. The same holds for the other collections made with
    // MakeFake in this header.
    CComPtr<CFakeCollection<IIviDataComponentCollection>> children =
        MakeFake<CFakeCollection<IIviDataComponentCollection>>();

    HRESULT get_Name(BSTR* out) override;
    HRESULT get_Type(BSTR* out) override;
    HRESULT get_Value(BSTR* out) override;
    HRESULT get_Value(LONG* out) override;
    HRESULT get_Value(DOUBLE* out) override;
    HRESULT get_Value(VARIANT_BOOL* out) override;
    HRESULT get_DataComponents(IIviDataComponentCollection** out) override;

protected:
    void* Find(REFIID riid) override;
};

using CFakeDataComponents = CFakeCollection<IIviDataComponentCollection>;

// Data components of the four value types and structures.
CComPtr<CFakeDataComponent> FakeString(std::u16string name, std::u16string value);
CComPtr<CFakeDataComponent> FakeInteger(std::u16string name, LONG value);
CComPtr<CFakeDataComponent> FakeReal(std::u16string name, double value);
CComPtr<CFakeDataComponent> FakeBoolean(std::u16string name, bool value);
CComPtr<CFakeDataComponent> FakeStructure(std::u16string name, std::vector<CComPtr<CFakeDataComponent>> children);
// Adds components to a collection under their names.
void AddComponents(CFakeDataComponents& collection, std::vector<CComPtr<CFakeDataComponent>> components);

class CFakeHardwareAsset final : public iviconfig::CObject<IIviHardwareAsset>, public CFakeFailures {
public:
    std::u16string name;
    std::u16string ioResourceDescriptor;
    HRESULT get_Name(BSTR* out) override;
    HRESULT get_IOResourceDescriptor(BSTR* out) override;
};

class CFakeVirtualRange final : public iviconfig::CObject<IIviVirtualRange>, public CFakeFailures {
public:
    LONG min = 0;
    LONG max = 0;
    LONG startingPhysicalIndex = 0;
    // Number of get_Max calls so far, which lets a test tell whether values are read again or kept
    // by the caller.
    int maxReads = 0;
    HRESULT get_Min(LONG* out) override;
    HRESULT get_Max(LONG* out) override;
    HRESULT get_StartingPhysicalIndex(LONG* out) override;
};

class CFakeVirtualName final : public iviconfig::CObject<IIviVirtualName>, public CFakeFailures {
public:
    std::u16string name;
    std::u16string mapTo;
    CComPtr<CFakeCollection<IIviVirtualRangeCollection>> ranges =
        MakeFake<CFakeCollection<IIviVirtualRangeCollection>>();
    // Adds a range (min..max, physical indexes from start).
    CComPtr<CFakeVirtualRange> AddRange(LONG min, LONG max, LONG start);
    HRESULT get_Name(BSTR* out) override;
    HRESULT get_MapTo(BSTR* out) override;
    HRESULT get_VirtualRanges(IIviVirtualRangeCollection** out) override;
};

class CFakeQualifiedName final : public iviconfig::CObject<IIviQualifiedName>, public CFakeFailures {
public:
    std::u16string name;
    std::u16string mapTo;
    HRESULT get_Name(BSTR* out) override;
    HRESULT get_MapTo(BSTR* out) override;
};

class CFakeSoftwareModule final : public iviconfig::CObject<IIviSoftwareModule>, public CFakeFailures {
public:
    std::u16string name;
    CComPtr<CFakeDataComponents> dataComponents = MakeFake<CFakeDataComponents>();
    CComPtr<CFakeCollection<IIviQualifiedNameCollection>> qualifiedNames =
        MakeFake<CFakeCollection<IIviQualifiedNameCollection>>();
    // Adds an entry whose MapTo answers resolution; the qualified name serves as both its Name and
    // its key.
    void AddQualifiedName(std::u16string qualified, std::u16string resolution);
    HRESULT get_Name(BSTR* out) override;
    HRESULT get_DataComponents(IIviDataComponentCollection** out) override;
    HRESULT get_QualifiedNames(IIviQualifiedNameCollection** out) override;
};

class CFakeDriverSession final : public iviconfig::CObject<IIviDriverSession>, public CFakeFailures {
public:
    std::u16string name;
    CComPtr<CFakeHardwareAsset> hardwareAsset;   // null: none
    CComPtr<CFakeSoftwareModule> softwareModule; // null: none
    // A session that sets nothing reports cache and range check as on, and the other four flags as
    // off.
    VARIANT_BOOL cache = VARIANT_TRUE;
    VARIANT_BOOL interchangeCheck = VARIANT_FALSE;
    VARIANT_BOOL queryInstrStatus = VARIANT_FALSE;
    VARIANT_BOOL rangeCheck = VARIANT_TRUE;
    VARIANT_BOOL recordCoercions = VARIANT_FALSE;
    VARIANT_BOOL simulate = VARIANT_FALSE;
    std::u16string driverSetup;
    CComPtr<CFakeDataComponents> dataComponents = MakeFake<CFakeDataComponents>();
    CComPtr<CFakeCollection<IIviVirtualNameCollection>> virtualNames =
        MakeFake<CFakeCollection<IIviVirtualNameCollection>>();
    CComPtr<CFakeVirtualName> AddVirtualName(std::u16string name, std::u16string mapTo);

    HRESULT get_Name(BSTR* out) override;
    HRESULT get_HardwareAsset(IIviHardwareAsset** out) override;
    HRESULT get_SoftwareModule(IIviSoftwareModule** out) override;
    HRESULT get_Cache(VARIANT_BOOL* out) override;
    HRESULT get_InterchangeCheck(VARIANT_BOOL* out) override;
    HRESULT get_QueryInstrStatus(VARIANT_BOOL* out) override;
    HRESULT get_RangeCheck(VARIANT_BOOL* out) override;
    HRESULT get_RecordCoercions(VARIANT_BOOL* out) override;
    HRESULT get_Simulate(VARIANT_BOOL* out) override;
    HRESULT get_DriverSetup(BSTR* out) override;
    HRESULT get_DataComponents(IIviDataComponentCollection** out) override;
    HRESULT get_VirtualNames(IIviVirtualNameCollection** out) override;
};

// The root of the tree. Modules sit in a collection that callers can walk, while sessions are a
// plain vector searched by GetDriverSession; get_DriverSessions and get_HardwareAssets answer
// E_NOTIMPL.
class CFakeConfigStore final : public iviconfig::CObject<IIviConfigStore>, public CFakeFailures {
public:
    std::u16string processDefaultLocation;
    std::u16string masterLocation;
    // What Deserialize returns. The location is recorded even when this is a failure.
    HRESULT deserializeResult = S_OK;
    std::vector<std::u16string> deserialized; // every location handed to Deserialize
    std::vector<CComPtr<CFakeDriverSession>> sessions;
    CComPtr<CFakeCollection<IIviSoftwareModuleCollection>> modules =
        MakeFake<CFakeCollection<IIviSoftwareModuleCollection>>();
    // Takes the module's name as its key when called, so the name must be set first.
    void AddModule(const CComPtr<CFakeSoftwareModule>& module);

    HRESULT get_ProcessDefaultLocation(BSTR* out) override;
    HRESULT get_MasterLocation(BSTR* out) override;
    HRESULT Deserialize(BSTR location) override;
    HRESULT GetDriverSession(BSTR name, IIviDriverSession** out) override;
    HRESULT get_DriverSessions(IIviDriverSessionCollection** out) override;
    HRESULT get_SoftwareModules(IIviSoftwareModuleCollection** out) override;
    HRESULT get_HardwareAssets(IIviHardwareAssetCollection** out) override;
};

// Makes CoCreateInstance of the store's class hand out `store` (or fail with
// `failure` when store is null) for the lifetime of this object.
class CFakeStoreRegistration {
public:
    // With a null store and the default failure, creation answers as if the class were not
    // registered. The factory takes its own reference, so the store outlives the test's pointer
    // while registered.
    explicit CFakeStoreRegistration(CFakeConfigStore* store, HRESULT failure = REGDB_E_CLASSNOTREG);
    ~CFakeStoreRegistration();
    // Not copyable, because two objects with the same cookie would both revoke one registration.
    CFakeStoreRegistration(const CFakeStoreRegistration&) = delete;
    CFakeStoreRegistration& operator=(const CFakeStoreRegistration&) = delete;

private:
    // Identifies the class table entry; filled in by the constructor and needed by the destructor
    // to revoke it.
    DWORD m_cookie = 0;
};
