// IIviDriverUtility's own members (the others are the core's): the meter has no self-test, and its error query reads
// the oldest queued error number (the row's query) without a status poll, which would only point back here.

#include "com/driver/Dorvex.h"

#include "contracts/IErrorReporter.h"
#include "io/format/ScanNumbers.h"
#include "io/session/IIoSession.h"
#include "io/session/SessionTimeout.h"

#include <string>
#include <string_view>

namespace {

constexpr const char* kNoError = "No error.";

// The meter's error numbers have no texts of their own.
std::string ErrorMessageFor(LONG code)
{
    return code == 0 ? std::string(kNoError) : "Instrument error " + std::to_string(code) + ".";
}

} // namespace

// No I/O: a warning (a success code with error information), and the caller's values stay as they came.
HRESULT Dorvex::IIviDriverUtility_SelfTest(LONG* /*TestResult*/, BSTR* /*TestMessage*/)
{
    return GetErrorReporter()->ReportSelfTestNotSupported(std::string());
}

HRESULT Dorvex::IIviDriverUtility_ErrorQuery(LONG* ErrorCode, BSTR* ErrorMessage)
{
    IErrorReporter* reporter = GetErrorReporter();
    if (ErrorMessage == nullptr)
        return reporter->ReportNullPointer("ErrorQuery", "ErrorMessage", std::string());
    if (ErrorCode == nullptr)
        return reporter->ReportNullPointer("ErrorQuery", "ErrorCode", std::string());
    SysFreeString(*ErrorMessage);
    *ErrorMessage = nullptr;
    *ErrorCode = 0;

    HRESULT hr = S_OK;
    if (!GetSimulate()) {
        LONG code = 0;
        constexpr const MemberRow& row = dorvex_members::IIviDriverUtility_ErrorQuery;
        std::string reply;
        ReplyFailure failure;
        // Only an error number is taken: anything else may be another command's reply, and none is made up from it.
        const auto parse = [&](std::string_view text) { return SUCCEEDED(WholeTextToInteger(text, code)); };
        const HRESULT queried =
            GetIoSession()->QueryJudged(row.command, reply, parse, kKeepSessionTimeout, &failure);
        if (failure.fault == ReplyFault::Refused) {
            hr = queried; // the unexpected response, with the reply quoted
        } else if (FAILED(queried)) {
            // No usable reply: the unexpected response, with what the I/O met as its cause.
            SetErrorInfo(0, nullptr);
            hr = reporter->ReportUnexpectedResponse(failure.cause);
        } else {
            *ErrorCode = code;
        }
    }
    // A failed query still leaves the outputs as for no error.
    *ErrorMessage = SysAllocStringFromNarrow(ErrorMessageFor(*ErrorCode));
    if (*ErrorMessage == nullptr && SUCCEEDED(hr))
        hr = E_OUTOFMEMORY;
    return hr;
}
