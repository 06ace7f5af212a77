#pragma once
// The IVI driver core: inherent attributes, identity, configuration, life
// cycle, instrument-status polling and the call-context list. The driver
// object is the root of its own node tree.
//
// The order of the virtual operations continues CNode's: do not reorder.

#include "core/driver/DriverIdentity.h"
#include "contracts/ICallContextProvider.h"
#include "contracts/IEnumFormatter.h"
#include "core/driver/InherentFlags.h"
#include "core/driver/Node.h"
#include "io/session/ReplyParser.h"

#include <comlib/comlib.h>
#include <comrt/com.h>

#include <vector>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

class IEnumCommandConverter;
struct IIviDriverSession;
struct IIviSoftwareModule;
struct IIviStructure;

class CDriver : public CNode, public IEnumFormatter {
public:
    using CNameMap = std::unordered_map<std::string, std::string>;
    using CSettingMap = std::unordered_map<std::string, CComVariant>;

    // Fails (raises the Win32 error as an HRESULT) when the call-context lock
    // cannot be initialised.
    CDriver();
    ~CDriver() override;

    // CNode operations that the driver defines.
    HRESULT FinalConstruct() override;
    void FinalRelease() override;
    CDriver* GetDriver() override { return this; }
    CNode* GetDriverNode() override { return this; }
    CTraceLog* GetTraceLog() override;
    std::string GetInstrumentModel() override;
    std::string GetIoResourceDescriptor() override;
    std::string GetInitOption(const std::string& name) override;
    std::string GetDriverSetupOption(const std::string& name) override;
    bool GetInitialSettingBool(const std::string& name, bool& value) override;
    bool GetInitialSettingDouble(const std::string& name, double& value) override;
    bool GetInitialSettingLong(const std::string& name, LONG& value) override;
    bool GetInitialSettingString(const std::string& name, std::string& value) override;
    bool GetInitialSetting(const std::string& name, VARIANT* value) override;
    std::string GetPhysicalName(const std::string& virtualName) override;
    std::string GetVirtualName(const std::string& physicalName) override;
    std::string ResolveQualifiedName(const std::string& first, const std::string& second) override;
    bool IsInitialized() override { return m_initialized; }
    bool GetCache() override { return m_flags.cache; }
    bool GetInterchangeCheck() override { return m_flags.interchangeCheck; }
    bool GetQueryInstrumentStatus() override { return m_flags.queryInstrumentStatus; }
    bool GetRangeCheck() override { return m_flags.rangeCheck; }
    bool GetRecordCoercions() override { return m_flags.recordCoercions; }
    bool GetSimulate() override { return m_flags.simulate; }
    CCoercionRecordList* GetCoercionRecords() override { return m_coercionRecords.get(); }

    // Operations that CDriver adds.
    virtual HRESULT OnFinalConstruct() = 0;
    virtual void OnFinalRelease() = 0;
    virtual HRESULT Close();
    virtual HRESULT Initialize(BSTR resourceName, VARIANT_BOOL idQuery, VARIANT_BOOL reset, BSTR optionString);
    virtual HRESULT get_Initialized(VARIANT_BOOL* val);
    virtual HRESULT Disable();
    virtual HRESULT ErrorQuery(LONG* errorCode, BSTR* errorMessage);
    virtual HRESULT LockObject();
    virtual HRESULT Reset();
    virtual HRESULT ResetWithDefaults();
    virtual HRESULT SelfTest(LONG* testResult, BSTR* testMessage);
    virtual HRESULT UnlockObject();
    virtual HRESULT get_Description(BSTR* val);
    virtual HRESULT get_Revision(BSTR* val);
    virtual HRESULT get_Vendor(BSTR* val);
    virtual HRESULT get_GroupCapabilities(BSTR* val);
    virtual HRESULT get_Identifier(BSTR* val);
    virtual HRESULT get_InstrumentFirmwareRevision(BSTR* val);
    virtual HRESULT get_InstrumentManufacturer(BSTR* val);
    virtual HRESULT get_InstrumentModel(BSTR* val);
    virtual HRESULT get_SpecificationMajorVersion(LONG* val);
    virtual HRESULT get_SpecificationMinorVersion(LONG* val);
    virtual HRESULT get_SupportedInstrumentModels(BSTR* val);
    virtual HRESULT get_LogicalName(BSTR* val);
    virtual HRESULT get_IoResourceDescriptor(BSTR* val);
    virtual HRESULT get_Cache(VARIANT_BOOL* val);
    virtual HRESULT put_Cache(VARIANT_BOOL val);
    virtual HRESULT get_InterchangeCheck(VARIANT_BOOL* val);
    virtual HRESULT put_InterchangeCheck(VARIANT_BOOL val);
    virtual HRESULT get_QueryInstrumentStatus(VARIANT_BOOL* val);
    virtual HRESULT put_QueryInstrumentStatus(VARIANT_BOOL val);
    virtual HRESULT get_RangeCheck(VARIANT_BOOL* val);
    virtual HRESULT put_RangeCheck(VARIANT_BOOL val);
    virtual HRESULT get_RecordCoercions(VARIANT_BOOL* val);
    virtual HRESULT put_RecordCoercions(VARIANT_BOOL val);
    virtual HRESULT get_Simulate(VARIANT_BOOL* val);
    virtual HRESULT put_Simulate(VARIANT_BOOL val);
    virtual HRESULT get_DriverSetup(BSTR* val);
    virtual HRESULT InvalidateAllAttributes();
    virtual HRESULT ClearInterchangeWarnings();
    virtual HRESULT GetNextInterchangeWarning(BSTR* val);
    virtual HRESULT ResetInterchangeCheck();
    virtual HRESULT GetNextCoercionRecord(BSTR* val);
    virtual HRESULT AttachToExistingCSession();
    virtual HRESULT get_NativeCHandle(LONG* val);
    virtual HRESULT QueryIdentity();
    virtual HRESULT OpenIo();
    virtual HRESULT ClearStatus();
    virtual HRESULT CloseIo();
    virtual HRESULT ApplyInitialSettings();
    virtual std::string GetSerialNumber();
    virtual void SetQueryInstrumentStatusFlag(bool value);
    virtual bool GetResetOnInitialize();
    virtual bool GetIdQueryOnInitialize();

    // The driver class's command converter of an enumeration for a member
    // (qualified name such as "IDorvex.Configure"); "VARIANT_BOOL" names the
    // Boolean tables. Null when there is none. Owns nothing new.
    virtual IEnumCommandConverter* GetEnumCommandConverter(const std::string& enumName,
                                                           const std::string& qualifiedMember);

    // IInstrErrorPoller
    HRESULT CheckInstrumentStatus() override;

    // ICallContextProvider: head of the call-context list; E_FAIL when empty.
    const CCallContext* GetCallContext() override;

    // IEnumFormatter
    HRESULT FormatEnum(const std::string& enumName, LONG value, std::string& text) override;
    HRESULT ParseEnum(const std::string& enumName, const std::string& text, LONG& value) override;
    LONG GetEnumMaxLength(const std::string& enumName) override;

    // Call-context list; each guarded by the call-context lock only while the list is touched.
    void PushCallContext(const CCallContext* context);
    // Raises E_FAIL on an empty list; TryPopCallContext says false instead and never throws.
    void PopCallContext();
    bool TryPopCallContext() noexcept;
    bool HasCallContext();

    // Node tree set-up at the end of Initialize.
    HRESULT PostInitialize();

    const CDriverIdentity& GetIdentity() const { return m_identity; }

    // Initialize's argument processing and option handling.
    HRESULT ProcessInitializeArguments(BSTR resourceName, BSTR optionString);
    HRESULT ParseOptionString(const std::string& optionString);
    HRESULT ParseDriverSetup(const std::string& driverSetup);
    HRESULT ProcessDriverSetupOption(const std::string& name, const std::string& value);
    HRESULT ProcessInitOption(const std::string& strNameIn, const std::string& strValueIn);
    HRESULT ApplyModelInitialSetting();

    // Configuration-store loaders of Initialize's argument processing.
    // A session's virtual names, I/O resource descriptor, six flags and DriverSetup.
    HRESULT LoadDriverConfiguration(IIviDriverSession* pDriverSession);
    // The "Configurable Initial Settings" of a session, or of the software module (optional: S_OK when absent).
    HRESULT LoadDriverSessionInitialSettings(IIviDriverSession* spDriverSession);
    HRESULT LoadConfigurableInitialSettings(IIviSoftwareModule* spSoftwareModule);
    // Reads the settings structure into the initial-settings map, then applies "model".
    HRESULT LoadInitialSettingsStructure(IIviStructure* spConfigSettings);
    HRESULT LoadVirtualNames(IIviDriverSession* pDriverSession);
    HRESULT LoadQualifiedNames(IIviSoftwareModule* spSoftwareModule);

protected:
    CDriverIdentity& Identity() { return m_identity; }
    // "Unrecognized model: %s." and, when "*IDN?" was asked, its reply and what to do.
    std::string UnrecognizedModelText() const;
    // The failure of Initialize's "*IDN?" (hr, with what kept it from a usable reply and what was read of the reply):
    // the ID query's own text where the reply, or its absence, tells what the resource may be; hr otherwise.
    HRESULT IdentityQueryFailure(HRESULT hr, const ReplyFailure& failure, const std::string& reply);
    // While Initialize opens a session: the ID query's failure for a resource that sent `line` (shown safely) where
    // a meter of this driver sends its identity or its status.
    HRESULT NoMeterFailure(const std::string& line);

    // The inherent flags; first set by Initialize.
    SInherentFlags m_flags = InherentFlagsOff();
    // The flags as Initialize's argument processing left them.
    SInherentFlags m_initialFlags = InherentFlagsOff();
    bool m_resetOnInitialize = false;
    bool m_idQueryOnInitialize = false;
    bool m_initialized = false;

    std::string m_optionString;
    std::string m_logicalName;
    std::string m_ioResourceDescriptor;
    // Why a store file that is present could not be read at the last Initialize (empty: read, or none there).
    std::string m_storeProblem;
    std::string m_driverSetup;
    std::string m_instrumentManufacturer;
    std::string m_instrumentModel;
    // The "*IDN?" reply quoted by the one rule for quoted replies (ReplyQuote), for the failure text; none when no
    // query was sent (simulation).
    std::optional<std::string> m_identityQuote;
    std::string m_serialNumber;
    std::string m_instrumentFirmwareRevision;

    CNameMap m_initOptions;        // by lower-case option name
    CNameMap m_driverSetupOptions; // by lower-case name
    CSettingMap m_initialSettings; // configurable initial settings, lower-case name
    CNameMap m_virtualToPhysical;
    CNameMap m_physicalToVirtual;
    CNameMap m_qualifiedNames;

    CDriverIdentity m_identity;
    std::unique_ptr<CCoercionRecordList> m_coercionRecords; // created by FinalConstruct
    std::unique_ptr<CTraceLog> m_traceLog;                  // created by the constructor

private:
    // back = innermost call; not owned. A vector keeps its room, so a call pushes without allocating.
    std::vector<const CCallContext*> m_callContexts;
    CComSafeDeleteCriticalSection m_callContextLock;
};

// Pushes a member's descriptor on the driver's call-context list for one call
// and pops it on every exit, exceptions included. The pop never throws: the
// interface boundary calls End() and returns its E_FAIL for a broken call
// discipline; a destructor has nobody to tell and only pops.
class CCallContextScope {
public:
    CCallContextScope(CDriver& driver, const CCallContext& context) : m_driver(driver)
    {
        m_driver.PushCallContext(&context);
    }
    ~CCallContextScope() { End(); }
    CCallContextScope(const CCallContextScope&) = delete;
    CCallContextScope& operator=(const CCallContextScope&) = delete;

    // Pops once; later calls repeat the first result.
    HRESULT End() noexcept
    {
        if (!m_ended) {
            m_ended = true;
            m_result = m_driver.TryPopCallContext() ? S_OK : E_FAIL;
        }
        return m_result;
    }

private:
    CDriver& m_driver;
    bool m_ended = false;
    HRESULT m_result = S_OK;
};
