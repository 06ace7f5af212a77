// Utility and operation members, and the instrument-status check.

#include "io/session/SessionTimeout.h"
#include "core/driver/Driver.h"

#include "core/cache/CoercionRecordList.h"
#include "core/config/OptionText.h"
#include "contracts/IErrorReporter.h"
#include "contracts/ReplyQuote.h"
#include "io/format/ScanNumbers.h"
#include "io/session/IIoSession.h"

#include <comlib/comlib.h>
#include <ivi/driver.h>

#include <chrono>
#include <string>
#include <string_view>

namespace {


// Standard event status bits that mean the instrument saw an error: query error,
// device-dependent error, execution error, command error.
constexpr LONG kEsrErrorBits = 0x04 | 0x08 | 0x10 | 0x20;

// Puts the text into a caller's BSTR out argument.
HRESULT CopyOut(const std::string& text, BSTR* out)
{
    *out = SysAllocStringFromNarrow(text);
    return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

std::string_view TrimmedOf(std::string_view text, std::string_view characters)
{
    const std::size_t first = text.find_first_not_of(characters);
    if (first == std::string_view::npos)
        return {};
    const std::size_t last = text.find_last_not_of(characters);
    return text.substr(first, last - first + 1);
}

// The error text of ":SYST:ERR?": blanks, then the quotes, then blanks again.
std::string ErrorMessageText(std::string_view reply)
{
    constexpr std::string_view kBlanks = " \t\r\n\v\f";
    return std::string(TrimmedOf(TrimmedOf(TrimmedOf(reply, kBlanks), "\""), kBlanks));
}

// Sets a flag for one scope and puts the old value back on every exit.
class CFlagOverride {
public:
    CFlagOverride(bool& flag, bool value) : m_flag(flag), m_saved(flag) { m_flag = value; }
    ~CFlagOverride() { m_flag = m_saved; }
    CFlagOverride(const CFlagOverride&) = delete;
    CFlagOverride& operator=(const CFlagOverride&) = delete;

private:
    bool& m_flag;
    bool m_saved;
};

// Resets the meter and waits for it: the query behind the reset answers with a number once the reset is done. The
// session judges the reply: anything but a number fails with the reply quoted, and the session proves step before
// its next query, so neither that reply nor the reset's own late one answers what follows. Out of step, the exchange
// proves step with its marker first, so no earlier command's late reply passes for the reset's.
HRESULT ResetAndWait(IIoSession& session, const std::string& command, LONG timeout)
{
    std::string reply;
    const auto parse = [](std::string_view text) {
        double complete = 0;
        return SUCCEEDED(WholeTextToNumber(text, complete));
    };
    const HRESULT hr = session.QueryJudged(command, reply, parse, timeout, nullptr);
    return FAILED(hr) ? hr : session.PollInstrumentErrors();
}

// What the status query met when it got no usable answer, for the line under the instrument-error message: a meter
// that never answers (wrong port, wrong cable) fails this way before any session exists to ask for its errors.
std::string StatusQueryFailure(IIoSession& session, std::chrono::steady_clock::duration waited)
{
    LONG timeout = -1;
    if (SUCCEEDED(session.GetTimeout(&timeout)) && timeout >= 0 && waited >= std::chrono::milliseconds(timeout))
        return "The status query '*ESR?' got no answer within " + std::to_string(timeout) + " ms.";
    return "The status query '*ESR?' got no answer: the read failed.";
}

} // namespace

HRESULT CDriver::Reset()
{
    HRESULT hr = S_OK;
    if (!m_flags.simulate)
        hr = ResetAndWait(*GetIoSession(), m_identity.resetCommand, m_identity.resetTimeout);
    // The instrument may have reset even when its reply went missing: assume nothing that was cached.
    ResetChildren();
    if (GetRoot() != nullptr)
        GetRoot()->InvalidateCache();
    return hr;
}

HRESULT CDriver::ResetWithDefaults()
{
    const HRESULT hr = Reset();
    if (FAILED(hr))
        return hr;
    return ApplyInitialSettings();
}

HRESULT CDriver::Disable()
{
    if (m_flags.simulate)
        return S_OK;
    return ResetAndWait(*GetIoSession(), m_identity.resetCommand, m_identity.disableTimeout);
}

HRESULT CDriver::ApplyInitialSettings()
{
    HRESULT hr = S_OK;
    for (const auto& setting : kInherentFlags) {
        // Each put is a nested call through the driver's own interface, so its own rules apply.
        CComPtr<IIviDriverOperation> operation;
        hr = QueryInterface(IID_IIviDriverOperation, reinterpret_cast<void**>(&operation));
        if (SUCCEEDED(hr))
            hr = (operation->*setting.put)(m_initialFlags.*setting.flag ? VARIANT_TRUE : VARIANT_FALSE);
        if (FAILED(hr))
            return hr;
    }
    return hr;
}

HRESULT CDriver::ErrorQuery(LONG* errorCode, BSTR* errorMessage)
{
    if (errorMessage == nullptr)
        return GetErrorReporter()->ReportNullPointer("ErrorQuery", "ErrorMessage", std::string());
    SysFreeString(*errorMessage);
    *errorMessage = nullptr;
    if (errorCode == nullptr)
        return GetErrorReporter()->ReportNullPointer("ErrorQuery", "ErrorCode", std::string());
    *errorCode = 0;

    if (m_flags.simulate)
        return CopyOut("No error.", errorMessage);

    // The error queue is read without a status poll: the poll would only point back here.
    const CFlagOverride noPoll(m_flags.queryInstrumentStatus, false);
    LONG code = 0;
    std::string text;
    HRESULT hr = GetIoSession()->Queryf(":SYST:ERR?", "%d,%$Ct", &code, &text);
    if (FAILED(hr))
        return GetErrorReporter()->ReportUnexpectedResponse(std::string());
    *errorCode = code;
    const HRESULT copied = CopyOut(ErrorMessageText(text), errorMessage);
    return FAILED(copied) ? copied : hr;
}

HRESULT CDriver::SelfTest(LONG* testResult, BSTR* testMessage)
{
    if (testMessage == nullptr)
        return GetErrorReporter()->ReportNullPointer("SelfTest", "TestMessage", std::string());
    SysFreeString(*testMessage);
    *testMessage = nullptr;
    if (testResult == nullptr)
        return GetErrorReporter()->ReportNullPointer("SelfTest", "TestResult", std::string());
    *testResult = 0;

    if (m_flags.simulate)
        return CopyOut("Selftest passed", testMessage);

    const HRESULT hr = GetIoSession()->QueryNumber("*TST?", testResult, true, m_identity.selfTestTimeout);
    if (FAILED(hr))
        return hr;
    const HRESULT copied = CopyOut(*testResult != 0 ? "Selftest failed" : "Selftest passed", testMessage);
    return FAILED(copied) ? copied : hr;
}

HRESULT CDriver::LockObject()
{
    return GetErrorReporter()->ReportMethodNotSupported("LockObject", std::string());
}

HRESULT CDriver::UnlockObject()
{
    return GetErrorReporter()->ReportMethodNotSupported("UnlockObject", std::string());
}

HRESULT CDriver::InvalidateAllAttributes()
{
    if (GetRoot() != nullptr)
        GetRoot()->InvalidateCache();
    return S_OK;
}

HRESULT CDriver::ClearInterchangeWarnings()
{
    return GetErrorReporter()->ReportMethodNotSupported("ClearInterchangeWarnings", std::string());
}

HRESULT CDriver::GetNextInterchangeWarning(BSTR* val)
{
    if (val == nullptr)
        return GetErrorReporter()->ReportNullPointer("GetNextInterchangeWarning", "pbstrWarning", std::string());
    *val = nullptr;
    return GetErrorReporter()->ReportMethodNotSupported("GetNextInterchangeWarning", std::string());
}

HRESULT CDriver::ResetInterchangeCheck()
{
    return GetErrorReporter()->ReportMethodNotSupported("ResetInterchangeCheck", std::string());
}

HRESULT CDriver::GetNextCoercionRecord(BSTR* val)
{
    if (val == nullptr)
        return GetErrorReporter()->ReportNullPointer("GetNextCoercionRecord", "val", std::string());
    *val = nullptr;
    std::string record;
    if (m_flags.recordCoercions && m_coercionRecords)
        record = m_coercionRecords->PopFront();
    return CopyOut(record, val);
}

HRESULT CDriver::AttachToExistingCSession()
{
    return GetErrorReporter()->ReportMethodNotSupported("AttachToExistingCSession", std::string());
}

HRESULT CDriver::CheckInstrumentStatus()
{
    if (!m_flags.queryInstrumentStatus)
        return S_OK;

    // The query's form without a poll (its write and read), so the check never calls itself. It goes through the
    // session's exchange as every query does: input that has arrived is dropped before it, and input behind its reply
    // fails it.
    IIoSession* session = GetIoSession();
    std::string reply;
    LONG status = 0;
    // Only the register's value is taken: anything else may be another command's reply, and no error is made up
    // from it.
    const auto parse = [&](std::string_view text) { return SUCCEEDED(WholeTextToInteger(text, status)); };
    ReplyFailure failure;
    const auto start = std::chrono::steady_clock::now();
    const HRESULT hr = session->QueryJudged("*ESR?", reply, parse, kKeepSessionTimeout, &failure);
    const bool opening = GetErrorReporter()->Opening();
    if (opening) {
        // While Initialize opens the session, a resource that answers the status query as no meter does, or sent
        // something unasked and left the proof that followed unanswered, is no meter of this driver, whichever of
        // the two the packets' timing showed.
        if (failure.fault == ReplyFault::Refused || failure.fault == ReplyFault::Behind)
            return NoMeterFailure(ShownReply(reply));
        if (failure.fault == ReplyFault::ProofUnanswered && !failure.unasked.empty())
            return NoMeterFailure(failure.unasked);
    }
    if (failure.fault == ReplyFault::NoReply || failure.fault == ReplyFault::ProofUnanswered) {
        // The poll's operation got no answer, "*ESR?" or the proof of step before it: reported as an instrument
        // error, and the meter cleared. A closed connection, a proof that could not be sent, a refused reply or one
        // with input behind it keep their own texts, which say what happened.
        std::string text = failure.fault == ReplyFault::NoReply
                               ? StatusQueryFailure(*session, std::chrono::steady_clock::now() - start)
                               : failure.cause;
        if (opening && failure.fault == ReplyFault::NoReply)
            text += "\r\n" + OpeningAdvice(true) + "."; // no session yet to ask for its errors: this comes first
        SetErrorInfo(0, nullptr);
        session->Clear();
        SetErrorInfo(0, nullptr);
        return GetErrorReporter()->ReportInstrumentError(text);
    }
    if (FAILED(hr))
        return hr;
    if ((status & kEsrErrorBits) != 0)
        return GetErrorReporter()->ReportInstrumentError(std::string());
    return hr;
}
