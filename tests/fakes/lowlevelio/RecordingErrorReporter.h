#pragma once

#include <string>
#include <vector>

#include "core/errors/IErrorReporter.h"

// An IErrorReporter that records each report (operation name, its string arguments) and returns
// kStatus for it, so tests can check who reported what without a driver or message table.
class RecordingErrorReporter : public IErrorReporter {
public:
    static constexpr HRESULT kStatus = static_cast<HRESULT>(0x8004FA11u);

    struct Report {
        std::string operation;
        std::vector<std::string> arguments; // in the operation's order, the extra text last
    };
    std::vector<Report> reports;

    // The last report, or an empty one.
    Report Last() const { return reports.empty() ? Report{} : reports.back(); }

    HRESULT ReportText(HRESULT status, const std::string& text) override;
    HRESULT ReportV(ULONG messageId, const CMessageInserts& inserts) override;
    HRESULT ReportExV(ULONG messageId, const std::string& extra, const CMessageInserts& inserts) override;
    HRESULT ReportIoError(const std::string& extra) override;
    HRESULT ReportIoTimeout(const std::string& extra) override;
    HRESULT ReportModelNotSupported(const std::string& feature, const std::string& extra) override;
    HRESULT ReportMethodNotSupported(const std::string& method, const std::string& extra) override;
    HRESULT ReportCurrentMethodNotSupported(const std::string& extra) override;
    HRESULT ReportPropertyNotSupported(const std::string& property, const std::string& extra) override;
    HRESULT ReportCurrentPropertyNotSupported(const std::string& extra) override;
    HRESULT ReportInvalidBoolValue(const std::string& method, const std::string& parameter, bool value,
                                   const std::string& extra) override;
    HRESULT ReportInvalidLongValue(const std::string& method, const std::string& parameter, LONG value,
                                   const std::string& format, const std::string& extra) override;
    HRESULT ReportInvalidDoubleValue(const std::string& method, const std::string& parameter, double value,
                                     const std::string& format, const std::string& extra) override;
    HRESULT ReportInvalidValue(const std::string& method, const std::string& parameter, const std::string& value,
                               const std::string& extra) override;
    HRESULT ReportInvalidWideValue(const std::string& method, const std::string& parameter, const OLECHAR* value,
                                   const std::string& extra) override;
    HRESULT ReportInvalidStringValue(const std::string& method, const std::string& parameter,
                                     const std::string& value, const std::string& extra) override;
    HRESULT ReportInvalidBoolValueInCurrentMethod(const std::string& parameter, bool value,
                                                  const std::string& extra) override;
    HRESULT ReportInvalidLongValueInCurrentMethod(const std::string& parameter, LONG value, const std::string& format,
                                                  const std::string& extra) override;
    HRESULT ReportInvalidDoubleValueInCurrentMethod(const std::string& parameter, double value,
                                                    const std::string& format, const std::string& extra) override;
    HRESULT ReportInvalidValueInCurrentMethod(const std::string& parameter, const std::string& value,
                                              const std::string& extra) override;
    HRESULT ReportInvalidWideValueInCurrentMethod(const std::string& parameter, const OLECHAR* value,
                                                  const std::string& extra) override;
    HRESULT ReportInvalidStringValueInCurrentMethod(const std::string& parameter, const std::string& value,
                                                    const std::string& extra) override;
    HRESULT ReportAlreadyInitialized(const std::string& extra) override;
    HRESULT ReportUnknownOptionName(const std::string& name, const std::string& extra) override;
    HRESULT ReportUnknownOptionValue(const std::string& value, const std::string& extra) override;
    HRESULT ReportBadlyFormedSelector(const std::string& extra) override;
    HRESULT ReportCannotChangeSimulation(const std::string& extra) override;
    HRESULT ReportCannotOpenFile(const std::string& extra) override;
    HRESULT ReportUnrecoverableFailure(const std::string& extra) override;
    HRESULT ReportChannelNameRequired(const std::string& extra) override;
    HRESULT ReportFileNotFound(const std::string& extra) override;
    HRESULT ReportIdQueryFailed(const std::string& extra) override;
    HRESULT ReportInstrumentError(const std::string& extra) override;
    HRESULT ReportInvalidFileFormat(const std::string& extra) override;
    HRESULT ReportInvalidNumberOfLevels(const std::string& repCapName, const std::string& extra) override;
    HRESULT ReportInvalidPathName(const std::string& extra) override;
    HRESULT ReportInvalidRangeInSelector(const std::string& range, const std::string& repCapName,
                                         const std::string& extra) override;
    HRESULT ReportMissingOptionName(const std::string& extra) override;
    HRESULT ReportMissingOptionValue(const std::string& extra) override;
    HRESULT ReportNotInitialized(const std::string& extra) override;
    HRESULT ReportNullPointerInCurrentMethod(const std::string& parameter, const std::string& extra) override;
    HRESULT ReportNullPointer(const std::string& method, const std::string& parameter,
                              const std::string& extra) override;
    HRESULT ReportOperationInProgress(const std::string& extra) override;
    HRESULT ReportOutOfMemory(const std::string& extra) override;
    HRESULT ReportErrorReadingFile(const std::string& extra) override;
    HRESULT ReportResetFailed(const std::string& extra) override;
    HRESULT ReportUnknownResource(const std::string& extra) override;
    HRESULT ReportStatusNotAvailable(const std::string& extra) override;
    HRESULT ReportTooManyOpenFiles(const std::string& extra) override;
    HRESULT ReportUnexpectedResponse(const std::string& extra) override;
    HRESULT ReportUnknownChannelName(const std::string& extra) override;
    HRESULT ReportUnknownNameInSelector(const std::string& extra) override;
    HRESULT ReportUnknownPhysicalSelector(const std::string& extra) override;
    HRESULT ReportEnumNotSupportedInCurrentMethod(const std::string& value, const std::string& parameter,
                                                  const std::string& extra) override;
    HRESULT ReportEnumNotSupported(const std::string& value, const std::string& parameter,
                                   const std::string& method, const std::string& extra) override;
    HRESULT ReportErrorWritingFile(const std::string& extra) override;
    HRESULT ReportErrorQueryNotSupported(const std::string& extra) override;
    HRESULT ReportIdQueryNotSupported(const std::string& extra) override;
    HRESULT ReportResetNotSupported(const std::string& extra) override;
    HRESULT ReportRevisionQueryNotSupported(const std::string& extra) override;
    HRESULT ReportSelfTestNotSupported(const std::string& extra) override;
    HRESULT FormatMessageText(ULONG messageId, const CMessageInserts& inserts, std::string& text) override;
    HRESULT SetErrorInfoFromMessage(ULONG messageId, const std::string& text) override;

    virtual ~RecordingErrorReporter() = default;

private:
    HRESULT Record(const char* operation, std::vector<std::string> arguments);
};
