// The object model of the IVI Configuration Store as the driver reads it: the store, driver sessions, software
// modules, hardware assets, virtual names with their ranges, qualified names, and data components of the four value
// types and structures. Every collection is 1-based and answers Item by a VT_I4 / VT_INT / VT_I2 index or by a
// VT_BSTR name (exact case); an absent item fails with E_INVALIDARG.
#pragma once

#include <comrt/com.h>

// The store's class (the IVI Configuration Server's own identifier).
inline constexpr CLSID CLSID_IviConfigStore = MakeGuid("{EBC90D48-10D2-4E40-AE35-C993E127B815}");

// Collections of one item interface share this shape.
template <class Item, const IID& Iid>
struct IIviCollection : IUnknown {
    static constexpr IID iid = Iid;
    using ItemInterface = Item;
    virtual HRESULT get_Count(LONG* count) = 0;
    virtual HRESULT get_Item(VARIANT index, Item** item) = 0;
};

// ---- data components -----------------------------------------------------------------------------------------
struct IIviDataComponent : IUnknown {
    static constexpr IID iid = MakeGuid("{0D5F1A01-7452-4C0F-9A3E-1C0F16000001}");
    virtual HRESULT get_Name(BSTR* name) = 0;
    // "String", "Integer", "Real", "Boolean", "Structure", "APIReference" or any other text of the file.
    virtual HRESULT get_Type(BSTR* type) = 0;
};

struct IIviString : IIviDataComponent {
    static constexpr IID iid = MakeGuid("{E15B3F72-90FA-11D5-8F90-0060B0FC9326}");
    using BaseInterface = IIviDataComponent;
    virtual HRESULT get_Value(BSTR* value) = 0;
};
struct IIviInteger : IIviDataComponent {
    static constexpr IID iid = MakeGuid("{E15B3F70-90FA-11D5-8F90-0060B0FC9326}");
    using BaseInterface = IIviDataComponent;
    virtual HRESULT get_Value(LONG* value) = 0;
};
struct IIviReal : IIviDataComponent {
    static constexpr IID iid = MakeGuid("{E15B3F6E-90FA-11D5-8F90-0060B0FC9326}");
    using BaseInterface = IIviDataComponent;
    virtual HRESULT get_Value(DOUBLE* value) = 0;
};
struct IIviBoolean : IIviDataComponent {
    static constexpr IID iid = MakeGuid("{E15B3F6A-90FA-11D5-8F90-0060B0FC9326}");
    using BaseInterface = IIviDataComponent;
    virtual HRESULT get_Value(VARIANT_BOOL* value) = 0;
};

inline constexpr IID IID_IIviDataComponentCollection = MakeGuid("{0D5F1A01-7452-4C0F-9A3E-1C0F16000002}");
using IIviDataComponentCollection = IIviCollection<IIviDataComponent, IID_IIviDataComponentCollection>;

struct IIviStructure : IIviDataComponent {
    static constexpr IID iid = MakeGuid("{52272C89-903E-11D5-8F90-0060B0FC9326}");
    using BaseInterface = IIviDataComponent;
    virtual HRESULT get_DataComponents(IIviDataComponentCollection** components) = 0;
};

// ---- hardware assets ---------------------------------------------------------------------------------------
struct IIviHardwareAsset : IUnknown {
    static constexpr IID iid = MakeGuid("{0D5F1A01-7452-4C0F-9A3E-1C0F16000003}");
    virtual HRESULT get_Name(BSTR* name) = 0;
    virtual HRESULT get_IOResourceDescriptor(BSTR* descriptor) = 0;
};
inline constexpr IID IID_IIviHardwareAssetCollection = MakeGuid("{0D5F1A01-7452-4C0F-9A3E-1C0F16000004}");
using IIviHardwareAssetCollection = IIviCollection<IIviHardwareAsset, IID_IIviHardwareAssetCollection>;

// ---- virtual names -----------------------------------------------------------------------------------------
struct IIviVirtualRange : IUnknown {
    static constexpr IID iid = MakeGuid("{0D5F1A01-7452-4C0F-9A3E-1C0F16000005}");
    virtual HRESULT get_Min(LONG* value) = 0;
    virtual HRESULT get_Max(LONG* value) = 0;
    virtual HRESULT get_StartingPhysicalIndex(LONG* value) = 0;
};
inline constexpr IID IID_IIviVirtualRangeCollection = MakeGuid("{0D5F1A01-7452-4C0F-9A3E-1C0F16000006}");
using IIviVirtualRangeCollection = IIviCollection<IIviVirtualRange, IID_IIviVirtualRangeCollection>;

struct IIviVirtualName : IUnknown {
    static constexpr IID iid = MakeGuid("{0D5F1A01-7452-4C0F-9A3E-1C0F16000007}");
    virtual HRESULT get_Name(BSTR* name) = 0;
    virtual HRESULT get_MapTo(BSTR* physicalName) = 0;
    virtual HRESULT get_VirtualRanges(IIviVirtualRangeCollection** ranges) = 0;
};
inline constexpr IID IID_IIviVirtualNameCollection = MakeGuid("{0D5F1A01-7452-4C0F-9A3E-1C0F16000008}");
using IIviVirtualNameCollection = IIviCollection<IIviVirtualName, IID_IIviVirtualNameCollection>;

// ---- software modules --------------------------------------------------------------------------------------
// A qualified name ("Channel!!1") and the name it resolves to.
struct IIviQualifiedName : IUnknown {
    static constexpr IID iid = MakeGuid("{0D5F1A01-7452-4C0F-9A3E-1C0F16000009}");
    virtual HRESULT get_Name(BSTR* qualifiedName) = 0;
    virtual HRESULT get_MapTo(BSTR* resolution) = 0;
};
inline constexpr IID IID_IIviQualifiedNameCollection = MakeGuid("{0D5F1A01-7452-4C0F-9A3E-1C0F1600000A}");
using IIviQualifiedNameCollection = IIviCollection<IIviQualifiedName, IID_IIviQualifiedNameCollection>;

struct IIviSoftwareModule : IUnknown {
    static constexpr IID iid = MakeGuid("{0D5F1A01-7452-4C0F-9A3E-1C0F1600000B}");
    virtual HRESULT get_Name(BSTR* name) = 0;
    virtual HRESULT get_DataComponents(IIviDataComponentCollection** components) = 0;
    virtual HRESULT get_QualifiedNames(IIviQualifiedNameCollection** names) = 0;
};
inline constexpr IID IID_IIviSoftwareModuleCollection = MakeGuid("{0D5F1A01-7452-4C0F-9A3E-1C0F1600000C}");
using IIviSoftwareModuleCollection = IIviCollection<IIviSoftwareModule, IID_IIviSoftwareModuleCollection>;

// ---- driver sessions ---------------------------------------------------------------------------------------
struct IIviDriverSession : IUnknown {
    static constexpr IID iid = MakeGuid("{0D5F1A01-7452-4C0F-9A3E-1C0F1600000D}");
    virtual HRESULT get_Name(BSTR* name) = 0;
    virtual HRESULT get_HardwareAsset(IIviHardwareAsset** asset) = 0;    // S_OK and null when none is set
    virtual HRESULT get_SoftwareModule(IIviSoftwareModule** module) = 0; // S_OK and null when none is set
    virtual HRESULT get_Cache(VARIANT_BOOL* value) = 0;
    virtual HRESULT get_InterchangeCheck(VARIANT_BOOL* value) = 0;
    virtual HRESULT get_QueryInstrStatus(VARIANT_BOOL* value) = 0;
    virtual HRESULT get_RangeCheck(VARIANT_BOOL* value) = 0;
    virtual HRESULT get_RecordCoercions(VARIANT_BOOL* value) = 0;
    virtual HRESULT get_Simulate(VARIANT_BOOL* value) = 0;
    virtual HRESULT get_DriverSetup(BSTR* text) = 0;
    virtual HRESULT get_DataComponents(IIviDataComponentCollection** components) = 0;
    virtual HRESULT get_VirtualNames(IIviVirtualNameCollection** names) = 0;
};
inline constexpr IID IID_IIviDriverSessionCollection = MakeGuid("{0D5F1A01-7452-4C0F-9A3E-1C0F1600000E}");
using IIviDriverSessionCollection = IIviCollection<IIviDriverSession, IID_IIviDriverSessionCollection>;

// ---- the store ---------------------------------------------------------------------------------------------
struct IIviConfigStore : IUnknown {
    static constexpr IID iid = MakeGuid("{CB1A5E7B-AEE1-4967-B8B8-F490CACAC91E}");
    // The file named by the environment variable IVI_CONFIG_STORE (empty when unset).
    virtual HRESULT get_ProcessDefaultLocation(BSTR* location) = 0;
    // <IviStandardRootDir>/Data/IviConfigurationStore.xml (empty when the root folder is not registered).
    virtual HRESULT get_MasterLocation(BSTR* location) = 0;
    // Loads the file; on failure the store keeps what it held and the thread's error information says why.
    virtual HRESULT Deserialize(BSTR location) = 0;
    // Fails with E_INVALIDARG when no session has that name.
    virtual HRESULT GetDriverSession(BSTR name, IIviDriverSession** session) = 0;
    virtual HRESULT get_DriverSessions(IIviDriverSessionCollection** sessions) = 0;
    virtual HRESULT get_SoftwareModules(IIviSoftwareModuleCollection** modules) = 0;
    virtual HRESULT get_HardwareAssets(IIviHardwareAssetCollection** assets) = 0;
};
inline constexpr const IID& IID_IIviConfigStore = IIviConfigStore::iid;
