// The IVI inherent interfaces of the IviDriver type library: life cycle, operation flags, identity and utility.
//
// Every interface derives from IUnknown (none is a dispatch interface). Members stand in the order of the type
// library's tables, which is the binary contract with clients: do not reorder. In IIviDriverOperation a property's
// get comes before its put.
#pragma once

#include <comrt/com.h>

struct IIviDriverOperation;
struct IIviDriverIdentity;
struct IIviDriverUtility;

// The IviDriver type library, which other type libraries import.
inline constexpr GUID LIBID_IviDriverLib = MakeGuid("{47ED5120-A398-11D4-BA58-000064657374}");
inline constexpr WORD kIviDriverLibMajorVersion = 1;
inline constexpr WORD kIviDriverLibMinorVersion = 0;

// Session life cycle and the way to the other inherent interfaces; the base of every class and driver root interface.
struct IIviDriver : IUnknown {
    static constexpr IID iid = MakeGuid("{47ED5184-A398-11D4-BA58-000064657374}");

    virtual HRESULT get_DriverOperation(IIviDriverOperation** val) = 0;
    virtual HRESULT get_Identity(IIviDriverIdentity** val) = 0;
    virtual HRESULT get_Utility(IIviDriverUtility** val) = 0;
    virtual HRESULT Initialize(BSTR ResourceName, VARIANT_BOOL IdQuery, VARIANT_BOOL Reset, BSTR OptionString) = 0;
    virtual HRESULT get_Initialized(VARIANT_BOOL* val) = 0;
    virtual HRESULT Close() = 0;
};
inline constexpr const IID& IID_IIviDriver = IIviDriver::iid;

// The inherent flags, the configuration strings of the session, the cache, interchange and coercion functions.
struct IIviDriverOperation : IUnknown {
    static constexpr IID iid = MakeGuid("{47ED5188-A398-11D4-BA58-000064657374}");

    virtual HRESULT get_LogicalName(BSTR* val) = 0;
    virtual HRESULT get_IoResourceDescriptor(BSTR* val) = 0;
    virtual HRESULT get_Cache(VARIANT_BOOL* val) = 0;
    virtual HRESULT put_Cache(VARIANT_BOOL val) = 0;
    virtual HRESULT get_InterchangeCheck(VARIANT_BOOL* val) = 0;
    virtual HRESULT put_InterchangeCheck(VARIANT_BOOL val) = 0;
    virtual HRESULT get_QueryInstrumentStatus(VARIANT_BOOL* val) = 0;
    virtual HRESULT put_QueryInstrumentStatus(VARIANT_BOOL val) = 0;
    virtual HRESULT get_RangeCheck(VARIANT_BOOL* val) = 0;
    virtual HRESULT put_RangeCheck(VARIANT_BOOL val) = 0;
    virtual HRESULT get_RecordCoercions(VARIANT_BOOL* val) = 0;
    virtual HRESULT put_RecordCoercions(VARIANT_BOOL val) = 0;
    virtual HRESULT get_Simulate(VARIANT_BOOL* val) = 0;
    virtual HRESULT put_Simulate(VARIANT_BOOL val) = 0;
    virtual HRESULT get_DriverSetup(BSTR* val) = 0;
    virtual HRESULT InvalidateAllAttributes() = 0;
    virtual HRESULT ClearInterchangeWarnings() = 0;
    virtual HRESULT GetNextInterchangeWarning(BSTR* val) = 0;
    virtual HRESULT ResetInterchangeCheck() = 0;
    virtual HRESULT GetNextCoercionRecord(BSTR* val) = 0;
};
inline constexpr const IID& IID_IIviDriverOperation = IIviDriverOperation::iid;

// The three values every IVI software component reports about itself.
struct IIviComponentIdentity : IUnknown {
    static constexpr IID iid = MakeGuid("{47ED5185-A398-11D4-BA58-000064657374}");

    virtual HRESULT get_Description(BSTR* val) = 0;
    virtual HRESULT get_Revision(BSTR* val) = 0;
    virtual HRESULT get_Vendor(BSTR* val) = 0;
};
inline constexpr const IID& IID_IIviComponentIdentity = IIviComponentIdentity::iid;

// The component identity, then the driver's and the connected instrument's.
struct IIviDriverIdentity : IIviComponentIdentity {
    static constexpr IID iid = MakeGuid("{47ED5186-A398-11D4-BA58-000064657374}");

    virtual HRESULT get_InstrumentManufacturer(BSTR* val) = 0;
    virtual HRESULT get_InstrumentModel(BSTR* val) = 0;
    virtual HRESULT get_InstrumentFirmwareRevision(BSTR* val) = 0;
    virtual HRESULT get_Identifier(BSTR* val) = 0;
    virtual HRESULT get_SupportedInstrumentModels(BSTR* val) = 0;
    virtual HRESULT get_SpecificationMajorVersion(LONG* val) = 0;
    virtual HRESULT get_SpecificationMinorVersion(LONG* val) = 0;
    virtual HRESULT get_GroupCapabilities(BSTR* val) = 0;
};
inline constexpr const IID& IID_IIviDriverIdentity = IIviDriverIdentity::iid;

// Reset, disable, self-test, error query and object locking. The two number/string pairs pass in and out.
struct IIviDriverUtility : IUnknown {
    static constexpr IID iid = MakeGuid("{47ED5189-A398-11D4-BA58-000064657374}");

    virtual HRESULT Reset() = 0;
    virtual HRESULT ResetWithDefaults() = 0;
    virtual HRESULT Disable() = 0;
    // TestMessage and ErrorMessage pass in and out: pass a string you own, or null. The callee frees the string it
    // is given when it stores another in its place (ErrorQuery always does; a SelfTest with nothing to report may
    // leave both values as they came); afterwards you own, and free, whatever the pointer holds.
    virtual HRESULT SelfTest(LONG* TestResult, BSTR* TestMessage) = 0;
    virtual HRESULT ErrorQuery(LONG* ErrorCode, BSTR* ErrorMessage) = 0;
    virtual HRESULT LockObject() = 0;
    virtual HRESULT UnlockObject() = 0;
};
inline constexpr const IID& IID_IIviDriverUtility = IIviDriverUtility::iid;
