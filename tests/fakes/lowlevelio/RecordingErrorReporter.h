#pragma once

#include <string>
#include <vector>

#include "com/errors/DorvexErrorReporter.h"
#include "contracts/IErrorReporter.h"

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
    HRESULT ReportInvalidStringValue(const std::string& method, const std::string& parameter, const std::string& value,
                                     const std::string& extra) override;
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
    // The conditions that carry only the extra text.
#define RECORDING_DECLARE_PLAIN(name, id) HRESULT name(const std::string& extra) override;
    DORVEX_PLAIN_REPORTS(RECORDING_DECLARE_PLAIN)
#undef RECORDING_DECLARE_PLAIN
    HRESULT ReportUnknownOptionName(const std::string& name, const std::string& extra) override;
    HRESULT ReportUnknownOptionValue(const std::string& value, const std::string& extra) override;
    HRESULT ReportInvalidNumberOfLevels(const std::string& repCapName, const std::string& extra) override;
    HRESULT ReportInvalidRangeInSelector(const std::string& range, const std::string& repCapName,
                                         const std::string& extra) override;
    HRESULT ReportNullPointerInCurrentMethod(const std::string& parameter, const std::string& extra) override;
    HRESULT ReportNullPointer(const std::string& method, const std::string& parameter,
                              const std::string& extra) override;
    HRESULT ReportEnumNotSupportedInCurrentMethod(const std::string& value, const std::string& parameter,
                                                  const std::string& extra) override;
    HRESULT ReportEnumNotSupported(const std::string& value, const std::string& parameter, const std::string& method,
                                   const std::string& extra) override;
    HRESULT FormatMessageText(ULONG messageId, const CMessageInserts& inserts, std::string& text) override;
    HRESULT SetErrorInfoFromMessage(ULONG messageId, const std::string& text) override;

    virtual ~RecordingErrorReporter() = default;

private:
    HRESULT Record(const char* operation, std::vector<std::string> arguments);
};
