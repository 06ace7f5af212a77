// IIviDriverUtility's own members (the others are the core's): the meter has no self-test, and its error query reads
// the oldest queued error number (the row's query) without a status poll, which would only point back here.

#include "com/driver/Dorvex.h"

#include "contracts/IErrorReporter.h"
#include "core/driver/ReplyQuote.h"
#include "core/errors/ThreadErrorText.h"
#include "io/format/ScanNumbers.h"
#include "io/session/IIoSession.h"
#include "io/session/SessionTimeout.h"

#include <algorithm>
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
        const HRESULT queried = GetIoSession()->QueryStringNoPoll(row.command, reply, kKeepSessionTimeout);
        if (SUCCEEDED(queried) && FAILED(WholeTextToInteger(reply, code))) {
            // Not an error number: it may be another command's reply, so none is made up from it.
            GetIoSession()->Distrust();
            hr = reporter->ReportUnexpectedResponse(ReplyQuote(row.command, reply));
        } else if (FAILED(queried)) {
            // No usable reply, whatever the I/O said; what it said is the cause (a time-out, a closed connection, a
            // reply that did not parse), without a heading of the same message, and without the driver's name,
            // which the report's own heading carries.
            std::string cause = TakeThreadErrorText();
            constexpr std::string_view kSameHeading = "Dorvex: Unexpected response from the instrument.";
            constexpr std::string_view kDriverName = "Dorvex: ";
            if (cause.starts_with(kSameHeading))
                cause.erase(0, std::min(cause.size(), kSameHeading.size() + 2)); // and its line end
            else if (cause.starts_with(kDriverName))
                cause.erase(0, kDriverName.size());
            hr = reporter->ReportUnexpectedResponse(cause);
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
