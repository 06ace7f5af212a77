/*
 * Turns error reports into entries of `reports` that a test can inspect. ReportExV begins an entry
 * and then hands over to the base class; SetErrorInfoFromMessage completes its text. The two I/O
 * forms run the base class first and then overwrite the newest entry's extra text.
 */
#include "RecordingErrorReporter.h"

#include "com/identity/DorvexIds.h"

RecordingErrorReporter::RecordingErrorReporter()
    : CDorvexErrorReporter(CLSID_Dorvex, this),
      m_context{GUID_NULL, "ITest", kMethod, "ITest.TestMethod"}
{
}

HRESULT RecordingErrorReporter::ReportText(HRESULT status, const std::string& text)
{
    reports.push_back({.messageId = 0, .extra = {}, .text = text, .status = status});
    return status; // the caller's own status, as the driver's reporter returns it
}

HRESULT RecordingErrorReporter::ReportIoError(const std::string& extra)
{
    // The base call has to come first: the line after it writes to the newest report, so one must
    // exist by then.
    const HRESULT hr = CDorvexErrorReporter::ReportIoError(extra);
    reports.back().extra = extra;
    return hr;
}

HRESULT RecordingErrorReporter::ReportIoTimeout(const std::string& extra)
{
    const HRESULT hr = CDorvexErrorReporter::ReportIoTimeout(extra);
    reports.back().extra = extra;
    return hr;
}

// The message table's text arrives at SetErrorInfoFromMessage, which fills in the report begun here.
HRESULT RecordingErrorReporter::ReportExV(ULONG messageId, const std::string& extra, const CMessageInserts& inserts)
{
    reports.push_back({.messageId = messageId, .extra = extra, .text = {}});
    return CDorvexErrorReporter::ReportExV(messageId, extra, inserts);
}

HRESULT RecordingErrorReporter::SetErrorInfoFromMessage(ULONG messageId, const std::string& text)
{
    // A text with no report before it, or with another id than the newest report's, gets an entry
    // of its own.
    if (reports.empty() || reports.back().messageId != messageId)
        reports.push_back({.messageId = messageId, .extra = {}, .text = {}});
    reports.back().text = text;
    return kStatus;
}
