/*
 * Drives a meter through the driver core for the demo: it opens a session, resets, identifies,
 * configures, reads, queries errors and closes. The public operations hand a lambda to Call
 * together with the descriptor of the matching driver member, so errors are reported as if that
 * member had run. Open comes first: reset, configure, read and error query test IsInitialized and
 * report an error without it. The remaining overrides are what the core calls back for:
 * construction, teardown, session settings and the meter's own error query.
 */
#include "DemoMeter.h"

#include "com/identity/DorvexIdentity.h"
#include "com/interfaces/CallDescriptor.h"
#include "com/interfaces/MemberTables.h"
#include "contracts/IErrorReporter.h"

#include <ivi/dmm.h>
#include <ivi/driver.h>

#include <string_view>

namespace {

constexpr LONG kSessionTimeout = -2; // the session's own time-out
constexpr LONG kResetTimeoutMs = 5000;

// The descriptors of the driver's own members.
constexpr const CCallContext& kInitialize = kCallDescriptor<dorvex_members::IIviDriver_Initialize>;
constexpr const CCallContext& kClose = kCallDescriptor<dorvex_members::IIviDriver_Close>;
constexpr const CCallContext& kReset = kCallDescriptor<dorvex_members::IIviDriverUtility_Reset>;
constexpr const CCallContext& kErrorQuery = kCallDescriptor<dorvex_members::IIviDriverUtility_ErrorQuery>;
constexpr const CCallContext& kIdentity = kCallDescriptor<dorvex_members::IIviDriverIdentity_get_InstrumentModel>;
constexpr const CCallContext& kConfigure = kCallDescriptor<dorvex_members::IIviDmm_Configure>;
constexpr const CCallContext& kRead = kCallDescriptor<dorvex_members::IIviDmmMeasurement_Read>;

// An empty list: no count goes with the array, so the null entry marks its end.
const CChildCollectionDescriptor* const kNoChildCollections[] = {nullptr};

// The meter's error numbers, as its manual names them.
std::string_view ErrorText(LONG code)
{
    switch (code) {
    case 0:
        return "No error.";
    case 1:
        return "Unknown command.";
    case 2:
        return "Invalid parameter.";
    case 3:
        return "Parameter out of range.";
    case 4:
        return "Not possible in the present state.";
    case 5:
        return "Input line too long.";
    // Any other number gets a general text, so 7 gives "Instrument error." and the caller still
    // has the code itself.
    default:
        return "Instrument error.";
    }
}

// Runs one BSTR getter and converts its result; on failure `out` keeps its former value.
HRESULT Narrow(HRESULT (CDriver::*getter)(BSTR*), CDriver& driver, std::string& out)
{
    CComBSTR text;
    const HRESULT hr = (driver.*getter)(&text);
    if (SUCCEEDED(hr))
        out = NarrowFromBstr(text);
    return hr;
}

} // namespace

HRESULT CDemoMeter::Create(CDemoMeter** meter)
{
    if (meter == nullptr)
        return E_POINTER;
    *meter = nullptr;
    // *meter is already null here, so a failed creation leaves the caller no stale pointer.
    CComObject<CDemoMeter>* object = nullptr;
    const HRESULT hr = CComObject<CDemoMeter>::CreateInstance(&object);
    if (FAILED(hr))
        return hr;
    // This is the one reference the caller receives and must release.
    object->AddRef();
    *meter = object;
    return S_OK;
}

HRESULT CDemoMeter::FinalConstruct()
{
    FillDorvexIdentity(Identity());

    // The reporter must exist before the base's FinalConstruct, since GetErrorReporter hands out
    // this raw pointer and would return null until then.
    m_reporter = std::make_unique<CDorvexErrorReporter>(CLSID_Dorvex, this);
    return CDriver::FinalConstruct();
}

void CDemoMeter::FinalRelease()
{
    // Reverse of construction: the base finishes while the reporter is still alive.
    CDriver::FinalRelease();
    m_reporter.reset();
}

HRESULT CDemoMeter::ResetState()
{
    // The meter ends its replies with CR LF and may take a while over a reset.
    if (!GetSimulate()) {
        m_session.SetReadTerminator("\r\n");
        m_session.SetTimeout(kResetTimeoutMs);
    }
    return S_OK;
}

const std::string& CDemoMeter::GetDriverClassName()
{
    static const std::string name = "Dorvex";
    return name;
}

const CChildCollectionDescriptor* const* CDemoMeter::GetChildCollectionDescriptors()
{
    return kNoChildCollections;
}

// Takes no lock and pushes no context itself; QueryError does both through Call.
HRESULT CDemoMeter::ErrorQuery(LONG* errorCode, BSTR* errorMessage)
{
    if (errorMessage == nullptr)
        return GetErrorReporter()->ReportNullPointer("ErrorQuery", "ErrorMessage", std::string());
    if (errorCode == nullptr)
        return GetErrorReporter()->ReportNullPointer("ErrorQuery", "ErrorCode", std::string());
    // Frees the string passed in, so *errorMessage must be null or a valid BSTR on entry, never
    // uninitialised.
    SysFreeString(*errorMessage);
    *errorMessage = nullptr;
    *errorCode = 0;

    LONG code = 0;
    // No status poll: it would only point back to this query.
    HRESULT hr = GetSimulate() ? S_OK : m_session.QueryfNoPoll("EER?", "%d", &code);
    // A failed query still fills both outputs, with 0 and "No error."; only the HRESULT tells it
    // from an empty queue.
    if (FAILED(hr)) {
        code = 0;
        hr = GetErrorReporter()->ReportUnexpectedResponse(std::string());
    }
    *errorCode = code;
    *errorMessage = SysAllocStringFromNarrow(std::string(ErrorText(code)));
    if (*errorMessage == nullptr)
        return E_OUTOFMEMORY;
    return hr;
}

HRESULT CDemoMeter::Open(const std::string& resource, const std::string& options)
{
    return Call(kInitialize, [&] {
        const CComBSTR resourceName(resource.c_str());
        const CComBSTR optionString(options.c_str());
        return Initialize(resourceName, VARIANT_TRUE, VARIANT_FALSE, optionString);
    });
}

HRESULT CDemoMeter::ResetInstrument()
{
    return Call(kReset, [this] { return IsInitialized() ? Reset() : GetErrorReporter()->ReportNotInitialized(""); });
}

HRESULT CDemoMeter::GetInstrumentIdentity(CInstrumentIdentity& identity)
{
    // One Call covers all three getters, under the model getter's descriptor. The first failure
    // stops the chain, leaving the fields read before it filled and the later ones untouched.
    return Call(kIdentity, [&] {
        HRESULT hr = Narrow(&CDriver::get_InstrumentManufacturer, *this, identity.manufacturer);
        if (SUCCEEDED(hr))
            hr = Narrow(&CDriver::get_InstrumentModel, *this, identity.model);
        if (SUCCEEDED(hr))
            hr = Narrow(&CDriver::get_InstrumentFirmwareRevision, *this, identity.firmwareRevision);
        if (SUCCEEDED(hr))
            identity.serialNumber = GetSerialNumber();
        return hr;
    });
}

HRESULT CDemoMeter::Configure(const std::string& command)
{
    return Call(kConfigure, [&] {
        if (!IsInitialized())
            return GetErrorReporter()->ReportNotInitialized("");
        // The command is the head of the command stack, sent as text, never used as a format.
        PushCommand(command);
        const HRESULT hr = SendCommand();
        // Popped whether or not the send succeeded, so the stack is balanced before the result is
        // returned.
        PopCommand();
        return hr;
    });
}

HRESULT CDemoMeter::Read(double* value)
{
    return Call(kRead, [&] {
        if (!IsInitialized())
            return GetErrorReporter()->ReportNotInitialized("");
        return QueryDouble("READ?", value, kSessionTimeout);
    });
}

HRESULT CDemoMeter::QueryError(LONG* code, std::string& message)
{
    return Call(kErrorQuery, [&] {
        if (!IsInitialized())
            return GetErrorReporter()->ReportNotInitialized("");
        CComBSTR text;
        const HRESULT hr = ErrorQuery(code, &text);
        // Converted whatever the result, so `message` is overwritten even when the query fails.
        message = NarrowFromBstr(text);
        return hr;
    });
}

HRESULT CDemoMeter::CloseSession()
{
    return Call(kClose, [this] { return Close(); });
}
