// Initialize and Close, and the four I/O steps they use.

#include "io/session/SessionTimeout.h"
#include "core/driver/Driver.h"

#include "core/config/ConfigStoreAccess.h"
#include "core/driver/IdnSplit.h"
#include "contracts/IErrorReporter.h"
#include "contracts/ReplyQuote.h"
#include "core/trace/TraceLog.h"
#include "io/session/IIoSession.h"

#include <algorithm>
#include <comlib/comlib.h>
#include <ivi/driver.h>

namespace {

// The fixed commands use the session's own time-out.

// Keeps the thread's error information across clean-up calls, so that a failure
// reaches the caller with its own description, not that of the clean-up.
class CErrorInfoKeeper {
public:
    CErrorInfoKeeper()
    {
        if (GetErrorInfo(0, &m_info) != S_OK)
            m_info.Release();
    }
    ~CErrorInfoKeeper() { SetErrorInfo(0, m_info); }
    CErrorInfoKeeper(const CErrorInfoKeeper&) = delete;
    CErrorInfoKeeper& operator=(const CErrorInfoKeeper&) = delete;

private:
    CComPtr<IErrorInfo> m_info;
};

// Adds a line to the description of the error the thread holds; without one nothing changes.
void AppendToThreadError(const std::string& line)
{
    CComPtr<IErrorInfo> info;
    if (GetErrorInfo(0, &info) != S_OK || !info)
        return;
    SetErrorInfo(0, info); // taken back whatever happens below
    CComBSTR description, source, helpFile;
    GUID guid = GUID_NULL;
    DWORD helpContext = 0;
    CComPtr<ICreateErrorInfo> create;
    if (FAILED(info->GetDescription(&description)) || FAILED(CreateErrorInfo(&create)) || !create)
        return;
    info->GetSource(&source);
    info->GetGUID(&guid);
    info->GetHelpFile(&helpFile);
    info->GetHelpContext(&helpContext);
    const CComBSTR amended(NarrowFromBstr(description) + "\r\n" + line);
    create->SetDescription(amended);
    create->SetSource(source);
    create->SetGUID(guid);
    create->SetHelpFile(helpFile);
    create->SetHelpContext(helpContext);
    CComPtr<IErrorInfo> replacement;
    if (SUCCEEDED(create->QueryInterface(&replacement)))
        SetErrorInfo(0, replacement);
}

// For the length of Initialize the error reporter knows that a session is being opened, so that a failure's text
// advises to check the resource and the instrument and call Initialize again: no session is open to close or reset.
class COpeningScope {
public:
    explicit COpeningScope(IErrorReporter* reporter) : m_reporter(reporter)
    {
        if (m_reporter != nullptr)
            m_reporter->SetOpening(true);
    }
    ~COpeningScope()
    {
        if (m_reporter != nullptr)
            m_reporter->SetOpening(false);
    }
    COpeningScope(const COpeningScope&) = delete;
    COpeningScope& operator=(const COpeningScope&) = delete;

private:
    IErrorReporter* m_reporter;
};

// A store that is absent (no file, none named, no store class) is no problem worth telling; one that is present but
// cannot be read is.
bool IsStoreProblem(HRESULT hr)
{
    return hr != E_POINTER && hr != E_INVALIDARG && hr != HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
}

} // namespace

HRESULT CDriver::Initialize(BSTR resourceName, VARIANT_BOOL idQuery, VARIANT_BOOL reset, BSTR optionString)
{
    if (resourceName == nullptr)
        return ReportInvalidValueLong("Initialize", "ResourceName", 0);
    if (m_initialized)
        return GetErrorReporter()->ReportAlreadyInitialized(std::string());
    const COpeningScope opening(GetErrorReporter());

    m_idQueryOnInitialize = idQuery != VARIANT_FALSE;
    m_resetOnInitialize = reset != VARIANT_FALSE;

    HRESULT hr = ProcessInitializeArguments(resourceName, optionString);
    if (FAILED(hr))
        return hr;
    if (m_flags.interchangeCheck && !m_identity.interchangeCheckSupported)
        return GetErrorReporter()->ReportUnknownOptionValue("True",
                                                            "Interchange checking is not supported by the driver.");

    hr = GetTraceLog()->PrepareForInitialize(m_identity.identifier);
    if (FAILED(hr)) {
        // A file error alone says nothing of which file or why.
        const std::string& failure = GetTraceLog()->GetOpenFailure();
        return failure.empty() ? hr : GetErrorReporter()->ReportText(hr, m_identity.identifier + ": " + failure);
    }

    hr = OpenIo();
    if (FAILED(hr)) {
        // A resource name that the broken store should have resolved fails here: the store's own reason says why.
        if (!m_storeProblem.empty())
            AppendToThreadError(m_storeProblem +
                                " (the store was passed over and the resource name used as it stands)");
        // The trace file opened above belongs to a session that never came up.
        const CErrorInfoKeeper keep;
        GetTraceLog()->Close();
        return hr;
    }
    m_initialized = true;

    if (m_flags.queryInstrumentStatus)
        hr = ClearStatus();
    if (SUCCEEDED(hr))
        hr = QueryIdentity();
    if (SUCCEEDED(hr) && m_idQueryOnInitialize && !IsModelSupported())
        hr = GetErrorReporter()->ReportIdQueryFailed(UnrecognizedModelText());
    if (SUCCEEDED(hr))
        hr = PostInitialize();
    if (SUCCEEDED(hr) && m_resetOnInitialize) {
        // A nested call through the driver's own interface: locked, traced, with its own context.
        CComPtr<IIviDriverUtility> utility;
        HRESULT resetHr = QueryInterface(IID_IIviDriverUtility, reinterpret_cast<void**>(&utility));
        if (SUCCEEDED(resetHr))
            resetHr = utility->Reset();
        hr = FAILED(resetHr) ? GetErrorReporter()->ReportResetFailed(std::string()) : resetHr;
    }

    if (FAILED(hr)) {
        const CErrorInfoKeeper keep;
        CloseIo();
        m_initialized = false;
        // Values cached by the initial state were never confirmed by a working session: the next
        // Initialize must send them again.
        ClearCache();
        GetTraceLog()->Close(); // nothing of this failed session stays open
    }
    return hr;
}

HRESULT CDriver::ProcessInitializeArguments(BSTR resourceName, BSTR optionString)
{
    m_optionString = NarrowFromBstr(optionString);
    const std::string resource = NarrowFromBstr(resourceName);

    m_logicalName.clear();
    m_ioResourceDescriptor.clear();
    m_initOptions.clear();
    m_driverSetupOptions.clear();
    m_initialSettings.clear();
    m_virtualToPhysical.clear();
    m_physicalToVirtual.clear();
    // The model of an earlier session must not outlive it: this one's comes from its settings or its "*IDN?".
    m_instrumentModel.clear();
    m_identityQuote.reset();

    m_flags = SInherentFlags{};

    m_storeProblem.clear();

    HRESULT hr = S_OK;
    CComPtr<IIviConfigStore> store;
    std::string storeProblem;
    if (const HRESULT opened = OpenConfigStore(&store, &storeProblem); FAILED(opened)) {
        if (IsStoreProblem(opened))
            m_storeProblem = std::move(storeProblem);
        // No store: the resource name is the descriptor and only the option string applies. The
        // store's description of why it is missing is no error of this call.
        SetErrorInfo(0, nullptr);
        m_ioResourceDescriptor = resource;
        hr = ParseOptionString(m_optionString);
    } else {
        CComPtr<IIviDriverSession> session;
        if (SUCCEEDED(FindDriverSession(store, resourceName, &session)) && session) {
            m_logicalName = resource;
            hr = LoadDriverConfiguration(session);
            if (SUCCEEDED(hr))
                hr = LoadDriverSessionInitialSettings(session);
            if (SUCCEEDED(hr))
                hr = ParseOptionString(m_optionString);
            if (SUCCEEDED(hr)) {
                CComPtr<IIviSoftwareModule> module;
                const HRESULT storeHr = session->get_SoftwareModule(&module);
                if (FAILED(storeHr))
                    return storeHr; // the store failed us: nothing further is settled
                if (module)
                    hr = LoadQualifiedNames(module);
            }
        } else {
            SetErrorInfo(0, nullptr); // a resource name that is no session name is no error
            m_ioResourceDescriptor = resource;
            const CComBSTR moduleName(m_identity.componentName.c_str());
            CComPtr<IIviSoftwareModule> module = FindSoftwareModule(store, moduleName);
            if (!module) {
                hr = GetErrorReporter()->ReportUnrecoverableFailure(
                    "Software module could not be loaded from the IVI Configuration Store.");
            } else {
                hr = LoadConfigurableInitialSettings(module);
                if (SUCCEEDED(hr))
                    hr = ParseOptionString(m_optionString);
                if (SUCCEEDED(hr))
                    hr = LoadQualifiedNames(module);
            }
        }
    }

    if (m_flags.simulate && m_instrumentModel.empty())
        m_instrumentModel = m_identity.defaultModel;

    m_initialFlags = m_flags;
    return hr;
}

HRESULT CDriver::Close()
{
    if (!m_initialized)
        return GetErrorReporter()->ReportNotInitialized(std::string());

    // The file closes once the record of this Close has been written.
    GetTraceLog()->RequestClose();
    CloseIo();
    ClearCache();
    m_initialized = false;

    HRESULT hr = CloseChildren();
    if (FAILED(hr))
        return hr;
    hr = CloseState();
    if (FAILED(hr))
        return hr;
    return ReleaseChildCollections();
}

HRESULT CDriver::QueryIdentity()
{
    if (m_flags.simulate)
        return S_OK;
    IIoSession* session = GetIoSession();
    // The whole reply, NUL bytes and all. With the ID query on, a line without a comma is no identity (IEEE 488.2
    // separates its fields by commas: this is a peer's refusal, another service's greeting); with it off, whatever
    // comes is taken, a line without a comma as all manufacturer. Several lines or a NUL fail either way.
    std::string reply;
    ReplyFailure failure;
    const bool judged = m_idQueryOnInitialize;
    HRESULT hr = session->QueryJudged(
        "*IDN?", reply, [judged](std::string_view text) { return !judged || text.find(',') != std::string_view::npos; },
        kKeepSessionTimeout, &failure);
    if (FAILED(hr))
        return IdentityQueryFailure(hr, failure, reply);
    hr = session->PollInstrumentErrors();
    if (FAILED(hr))
        return hr;
    m_identityQuote = ReplyQuote("*IDN?", reply); // kept for the failure text, by the one rule for quoted replies
    CIdentityFields fields = SplitIdentityReply(reply);
    m_instrumentManufacturer = std::move(fields.manufacturer);
    m_instrumentModel = std::move(fields.model);
    m_serialNumber = std::move(fields.serialNumber);
    m_instrumentFirmwareRevision = std::move(fields.firmwareRevision);
    return hr;
}

// Initialize's "*IDN?" is the first query a resource gets, so its failures say what the resource may be: no meter
// that answers in time, or something that answers as no meter of this driver does (a NUL byte, several lines: a web
// server on the wrong port). The session's own text stays for the rest (a closed connection, a proof of step).
HRESULT CDriver::IdentityQueryFailure(HRESULT hr, const ReplyFailure& failure, const std::string& reply)
{
    const std::string advice = OpeningAdvice(true) + ".";
    switch (failure.fault) {
    case ReplyFault::NoReply: {
        LONG timeout = 0;
        const std::string within = SUCCEEDED(GetIoSession()->GetTimeout(&timeout))
                                       ? "within the time-out of " + std::to_string(timeout) + " ms."
                                       : std::string("within the time-out.");
        SetErrorInfo(0, nullptr); // the channel's text names neither the query nor the driver: the text below does
        return GetErrorReporter()->ReportIoTimeout("The instrument did not answer \"*IDN?\" " + within + "\r\n" +
                                                   advice);
    }
    case ReplyFault::Refused:
        if (reply.find('\0') != std::string::npos) {
            SetErrorInfo(0, nullptr);
            return GetErrorReporter()->ReportIdQueryFailed(
                ReplyQuote("*IDN?", reply) +
                "\r\nA NUL byte (shown as '?') stands in it, which no meter of this driver sends.\r\n" + advice);
        }
        [[fallthrough]];
    case ReplyFault::Behind:
        // Whether the lines behind the first one had come when it was read is a matter of the packets' timing: one
        // text for both.
        return NoMeterFailure(ShownReply(reply));
    case ReplyFault::ProofUnanswered:
        // What the resource sent before "*IDN?" put the session out of step, and the proof got no answer.
        return failure.unasked.empty() ? hr : NoMeterFailure(failure.unasked);
    default:
        return hr;
    }
}

// One text, whatever the resource's lines met: the status query, the identity query, or the drain before them.
HRESULT CDriver::NoMeterFailure(const std::string& line)
{
    SetErrorInfo(0, nullptr);
    return GetErrorReporter()->ReportIdQueryFailed(
        "The instrument sent '" + line +
        "' where a meter of this driver sends one line of fields separated by commas, its identity, and nothing "
        "more: the resource may be another kind of device or service, or it refused the connection.\r\n" +
        OpeningAdvice(true) + ".");
}

// The reply is quoted only when "*IDN?" was sent: while simulating the model comes from the settings.
std::string CDriver::UnrecognizedModelText() const
{
    std::string text = "Unrecognized model: " + ShownReply(m_instrumentModel) + ".";
    if (m_identityQuote)
        text += "\r\n" + *m_identityQuote + "\r\n" + OpeningAdvice(true) + ".";
    return text;
}

HRESULT CDriver::OpenIo()
{
    if (m_flags.simulate)
        return S_OK;
    IIoSession* session = GetIoSession();
    session->SetInStepMarker(m_identity.inStepQuery, m_identity.inStepReply);
    const HRESULT hr = session->Initialize(m_ioResourceDescriptor, static_cast<IInstrErrorPoller*>(this),
                                           GetErrorReporter(), static_cast<IEnumFormatter*>(this));
    if (FAILED(hr)) {
        // Whatever the open obtained before it failed (a resource manager, an opened resource) is
        // released now rather than held until the next open.
        const CErrorInfoKeeper keep;
        session->Close();
    }
    return hr;
}

HRESULT CDriver::ClearStatus()
{
    if (m_flags.simulate)
        return S_OK;
    return GetIoSession()->WriteString("*CLS", true, kKeepSessionTimeout);
}

HRESULT CDriver::CloseIo()
{
    // Keyed to the simulation state the session was opened under, not the current one: a driver
    // switched to simulation after it opened its session still holds that session.
    if (m_initialFlags.simulate)
        return S_OK;
    return GetIoSession()->Close();
}
