#pragma once

#include <string>
#include <vector>

#include "com/errors/DorvexErrorReporter.h"
#include "com/errors/MessageTable.h"
#include "contracts/ICallContextProvider.h"

// The driver's error reporter, recording where each report ends (the message id, the extra text and the text the
// message table makes) instead of setting the thread's error information, and returning kStatus for it, so that a
// test sees which condition was reported without a driver object. The current-method forms name kMethod.
class RecordingErrorReporter : private ICallContextProvider, public CDorvexErrorReporter {
public:
    static constexpr HRESULT kStatus = static_cast<HRESULT>(0x8004FA11u);
    static constexpr const char* kMethod = "TestMethod";

    struct Report {
        ULONG messageId = 0;   // 0 for a plain-text report
        std::string extra;     // the text after the message, as the caller passed it
        std::string text;      // the whole text
        HRESULT status = S_OK; // a plain-text report's own status
    };
    std::vector<Report> reports;

    RecordingErrorReporter();

    // The last report, or an empty one.
    Report Last() const { return reports.empty() ? Report{} : reports.back(); }

    HRESULT ReportText(HRESULT status, const std::string& text) override;
    // The caller's text is the cause of an I/O report when no error object tells one; recorded as passed either way.
    HRESULT ReportIoError(const std::string& extra) override;
    HRESULT ReportIoTimeout(const std::string& extra) override;
    HRESULT ReportExV(ULONG messageId, const std::string& extra, const CMessageInserts& inserts) override;
    HRESULT SetErrorInfoFromMessage(ULONG messageId, const std::string& text) override;

private:
    const CCallContext* GetCallContext() override { return &m_context; }

    const CCallContext m_context;
};
