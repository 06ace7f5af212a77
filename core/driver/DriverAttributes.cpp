// The IVI inherent attributes: the six flags with their put rules, the
// identity properties and the operation properties.

#include "core/driver/Driver.h"
#include "contracts/IErrorReporter.h"

namespace {

// The parameter name given in the reports for a null output and for a refused
// put_InterchangeCheck.
constexpr const char* kValueParameter = "val";

} // namespace

// Shared by every getter: a null output is reported with the member's name.
#define DORVEX_CHECK_OUT(ptr, member)                                                               \
    do {                                                                                            \
        if ((ptr) == nullptr)                                                                       \
            return GetErrorReporter()->ReportNullPointer((member), kValueParameter, std::string()); \
    } while (0)

// Copies the text into a new BSTR that the caller must free. The output is written only once the
// allocation has succeeded, so on E_OUTOFMEMORY it keeps its old value. The pointer is not tested
// here: DORVEX_CHECK_OUT has to come first.
static HRESULT TextOut(const std::string& text, BSTR* out)
{
    BSTR copy = SysAllocStringFromNarrow(text);
    if (copy == nullptr)
        return E_OUTOFMEMORY;
    *out = copy;
    return S_OK;
}

// VARIANT_TRUE is -1, not 1, so a bool must be mapped and cannot simply be assigned. Like TextOut,
// this relies on the caller's null check.
static HRESULT FlagOut(bool flag, VARIANT_BOOL* out)
{
    *out = flag ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

// --- internal accessors ---

std::string CDriver::GetInstrumentModel()
{
    // Internal callers get an empty model until the driver is initialised, even if
    // m_instrumentModel is already filled; get_InstrumentModel returns the field without that
    // test.
    return m_initialized ? m_instrumentModel : std::string();
}

std::string CDriver::GetIoResourceDescriptor()
{
    return m_ioResourceDescriptor;
}

std::string CDriver::GetSerialNumber()
{
    return m_serialNumber;
}

void CDriver::SetQueryInstrumentStatusFlag(bool value)
{
    // Changes the flag alone. put_QueryInstrumentStatus may also call ClearStatus, so the two are
    // not interchangeable.
    m_flags.queryInstrumentStatus = value;
}

bool CDriver::GetResetOnInitialize()
{
    return m_resetOnInitialize;
}

bool CDriver::GetIdQueryOnInitialize()
{
    return m_idQueryOnInitialize;
}

// --- identity ---

HRESULT CDriver::get_Initialized(VARIANT_BOOL* val)
{
    DORVEX_CHECK_OUT(val, "get_Initialized");
    return FlagOut(m_initialized, val);
}

HRESULT CDriver::get_Description(BSTR* val)
{
    DORVEX_CHECK_OUT(val, "get_Description");
    // The suffix is added to a temporary on each read; m_identity.description itself stays
    // unchanged.
    return TextOut(m_identity.description + " [Compiled for 64-bit.]", val);
}

HRESULT CDriver::get_Revision(BSTR* val)
{
    DORVEX_CHECK_OUT(val, "get_Revision");
    return TextOut(m_identity.revision, val);
}

HRESULT CDriver::get_Vendor(BSTR* val)
{
    DORVEX_CHECK_OUT(val, "get_Vendor");
    return TextOut(m_identity.vendor, val);
}

HRESULT CDriver::get_GroupCapabilities(BSTR* val)
{
    DORVEX_CHECK_OUT(val, "get_GroupCapabilities");
    return TextOut(m_identity.groupCapabilities, val);
}

HRESULT CDriver::get_Identifier(BSTR* val)
{
    DORVEX_CHECK_OUT(val, "get_Identifier");
    return TextOut(m_identity.identifier, val);
}

HRESULT CDriver::get_InstrumentFirmwareRevision(BSTR* val)
{
    DORVEX_CHECK_OUT(val, "get_InstrumentFirmwareRevision");
    // In simulation the answer is built from the driver's own revision: "1.2" is returned as
    // "Sim1.2". The current flag decides, so a successful put_Simulate changes the answer at the
    // next read.
    return TextOut(m_flags.simulate ? "Sim" + m_identity.revision : m_instrumentFirmwareRevision, val);
}

HRESULT CDriver::get_InstrumentManufacturer(BSTR* val)
{
    DORVEX_CHECK_OUT(val, "get_InstrumentManufacturer");
    // In simulation the driver's vendor stands in for the manufacturer; otherwise the stored
    // manufacturer is returned.
    return TextOut(m_flags.simulate ? m_identity.vendor : m_instrumentManufacturer, val);
}

HRESULT CDriver::get_InstrumentModel(BSTR* val)
{
    DORVEX_CHECK_OUT(val, "get_InstrumentModel");
    // Unlike the firmware revision and the manufacturer, the model has no simulated substitute:
    // the stored text is returned in both modes.
    return TextOut(m_instrumentModel, val);
}

HRESULT CDriver::get_SpecificationMajorVersion(LONG* val)
{
    DORVEX_CHECK_OUT(val, "get_SpecificationMajorVersion");
    *val = m_identity.specificationMajorVersion;
    return S_OK;
}

HRESULT CDriver::get_SpecificationMinorVersion(LONG* val)
{
    DORVEX_CHECK_OUT(val, "get_SpecificationMinorVersion");
    *val = m_identity.specificationMinorVersion;
    return S_OK;
}

HRESULT CDriver::get_SupportedInstrumentModels(BSTR* val)
{
    DORVEX_CHECK_OUT(val, "get_SupportedInstrumentModels");
    return TextOut(m_identity.supportedInstrumentModels, val);
}

// --- operation properties ---

HRESULT CDriver::get_LogicalName(BSTR* val)
{
    DORVEX_CHECK_OUT(val, "get_LogicalName");
    return TextOut(m_logicalName, val);
}

HRESULT CDriver::get_IoResourceDescriptor(BSTR* val)
{
    DORVEX_CHECK_OUT(val, "get_IoResourceDescriptor");
    return TextOut(m_ioResourceDescriptor, val);
}

HRESULT CDriver::get_DriverSetup(BSTR* val)
{
    DORVEX_CHECK_OUT(val, "get_DriverSetup");
    return TextOut(m_driverSetup, val);
}

HRESULT CDriver::get_NativeCHandle(LONG* val)
{
    DORVEX_CHECK_OUT(val, "get_NativeCHandle");
    *val = 0;
    // The output has been set to 0 before this report, so the caller finds a defined value
    // although the property is refused.
    return GetErrorReporter()->ReportPropertyNotSupported("get_NativeCHandle", std::string());
}

// --- inherent flags ---

HRESULT CDriver::get_Cache(VARIANT_BOOL* val)
{
    DORVEX_CHECK_OUT(val, "get_Cache");
    return FlagOut(m_flags.cache, val);
}

HRESULT CDriver::put_Cache(VARIANT_BOOL val)
{
    // Comparing with VARIANT_FALSE accepts any nonzero value as true, so a caller passing 1
    // instead of -1 is understood. The other flag setters use the same test.
    m_flags.cache = val != VARIANT_FALSE;
    // Runs on each put that leaves the cache off, also when it was off before. The flag has
    // already changed, so code reached from the call sees the cache as off.
    if (!m_flags.cache)
        InvalidateAllAttributes();
    return S_OK;
}

HRESULT CDriver::get_InterchangeCheck(VARIANT_BOOL* val)
{
    DORVEX_CHECK_OUT(val, "get_InterchangeCheck");
    return FlagOut(m_flags.interchangeCheck, val);
}

HRESULT CDriver::put_InterchangeCheck(VARIANT_BOOL val)
{
    // Tested before the flag is touched, so a refused put leaves the old value in place.
    // VARIANT_FALSE is accepted whether or not the identity supports the check.
    if (val != VARIANT_FALSE && !m_identity.interchangeCheckSupported)
        return GetErrorReporter()->ReportEnumNotSupported("VARIANT_TRUE", kValueParameter, "put_InterchangeCheck",
                                                          std::string());
    m_flags.interchangeCheck = val != VARIANT_FALSE;
    return S_OK;
}

HRESULT CDriver::get_QueryInstrumentStatus(VARIANT_BOOL* val)
{
    DORVEX_CHECK_OUT(val, "get_QueryInstrumentStatus");
    return FlagOut(m_flags.queryInstrumentStatus, val);
}

HRESULT CDriver::put_QueryInstrumentStatus(VARIANT_BOOL val)
{
    // The flag is set before the register is cleared: if ClearStatus fails, its error is returned
    // and the flag stays on. In simulation only the flag changes.
    m_flags.queryInstrumentStatus = val != VARIANT_FALSE;
    // Start from a clean status register, also when the flag was already on.
    if (m_flags.queryInstrumentStatus && !m_flags.simulate)
        return ClearStatus();
    return S_OK;
}

HRESULT CDriver::get_RangeCheck(VARIANT_BOOL* val)
{
    DORVEX_CHECK_OUT(val, "get_RangeCheck");
    return FlagOut(m_flags.rangeCheck, val);
}

HRESULT CDriver::put_RangeCheck(VARIANT_BOOL val)
{
    // Only the current flags change; m_initialFlags keeps what Initialize left there.
    m_flags.rangeCheck = val != VARIANT_FALSE;
    return S_OK;
}

HRESULT CDriver::get_RecordCoercions(VARIANT_BOOL* val)
{
    DORVEX_CHECK_OUT(val, "get_RecordCoercions");
    return FlagOut(m_flags.recordCoercions, val);
}

HRESULT CDriver::put_RecordCoercions(VARIANT_BOOL val)
{
    // Switching the flag off leaves the list in m_coercionRecords as it is.
    m_flags.recordCoercions = val != VARIANT_FALSE;
    return S_OK;
}

HRESULT CDriver::get_Simulate(VARIANT_BOOL* val)
{
    DORVEX_CHECK_OUT(val, "get_Simulate");
    return FlagOut(m_flags.simulate, val);
}

// The refusal depends on m_initialFlags, not on the current flag. A driver initialised with
// simulation off can switch it on and off again; one initialised with it on accepts only a true
// value, and a refusal leaves m_flags unchanged.
HRESULT CDriver::put_Simulate(VARIANT_BOOL val)
{
    // A driver initialised in simulation has no session to fall back on.
    if (val == VARIANT_FALSE && m_initialFlags.simulate)
        return GetErrorReporter()->ReportCannotChangeSimulation(std::string());
    m_flags.simulate = val != VARIANT_FALSE;
    return S_OK;
}
