#include "RecordingErrorReporter.h"

#include <cstdio>

namespace {
std::string Text(const std::string& s) { return s; }
std::string Text(bool v) { return v ? "true" : "false"; }
std::string Text(LONG v) { return std::to_string(v); }
std::string Text(ULONG v) { return std::to_string(v); }
std::string Text(double v) { char b[64]; std::snprintf(b, sizeof b, "%.15g", v); return b; }
std::string Text(const OLECHAR* v) { return NarrowFromOleStr(v); }
std::string Text(const CMessageInserts& in) { std::string s; for (std::size_t i = 1; i <= in.Count(); ++i) { s += std::string(in.Get(i)); s += i < in.Count() ? "|" : ""; } return s; }
} // namespace

HRESULT RecordingErrorReporter::Record(const char* operation, std::vector<std::string> arguments)
{
    reports.push_back({operation, std::move(arguments)});
    return kStatus;
}

HRESULT RecordingErrorReporter::ReportText(HRESULT status, const std::string& text)
{
    return Record("ReportText", {Text(status), Text(text)});
}

HRESULT RecordingErrorReporter::ReportV(ULONG messageId, const CMessageInserts& inserts)
{
    return Record("ReportV", {Text(messageId), Text(inserts)});
}

HRESULT RecordingErrorReporter::ReportExV(ULONG messageId, const std::string& extra, const CMessageInserts& inserts)
{
    return Record("ReportExV", {Text(messageId), Text(extra), Text(inserts)});
}

HRESULT RecordingErrorReporter::ReportIoError(const std::string& extra)
{
    return Record("ReportIoError", {Text(extra)});
}

HRESULT RecordingErrorReporter::ReportIoTimeout(const std::string& extra)
{
    return Record("ReportIoTimeout", {Text(extra)});
}

HRESULT RecordingErrorReporter::ReportModelNotSupported(const std::string& feature, const std::string& extra)
{
    return Record("ReportModelNotSupported", {Text(feature), Text(extra)});
}

HRESULT RecordingErrorReporter::ReportMethodNotSupported(const std::string& method, const std::string& extra)
{
    return Record("ReportMethodNotSupported", {Text(method), Text(extra)});
}

HRESULT RecordingErrorReporter::ReportCurrentMethodNotSupported(const std::string& extra)
{
    return Record("ReportCurrentMethodNotSupported", {Text(extra)});
}

HRESULT RecordingErrorReporter::ReportPropertyNotSupported(const std::string& property, const std::string& extra)
{
    return Record("ReportPropertyNotSupported", {Text(property), Text(extra)});
}

HRESULT RecordingErrorReporter::ReportCurrentPropertyNotSupported(const std::string& extra)
{
    return Record("ReportCurrentPropertyNotSupported", {Text(extra)});
}

HRESULT RecordingErrorReporter::ReportInvalidBoolValue(const std::string& method, const std::string& parameter, bool value, const std::string& extra)
{
    return Record("ReportInvalidBoolValue", {Text(method), Text(parameter), Text(value), Text(extra)});
}

HRESULT RecordingErrorReporter::ReportInvalidLongValue(const std::string& method, const std::string& parameter, LONG value, const std::string& format, const std::string& extra)
{
    return Record("ReportInvalidLongValue", {Text(method), Text(parameter), Text(value), Text(format), Text(extra)});
}

HRESULT RecordingErrorReporter::ReportInvalidDoubleValue(const std::string& method, const std::string& parameter, double value, const std::string& format, const std::string& extra)
{
    return Record("ReportInvalidDoubleValue", {Text(method), Text(parameter), Text(value), Text(format), Text(extra)});
}

HRESULT RecordingErrorReporter::ReportInvalidValue(const std::string& method, const std::string& parameter, const std::string& value, const std::string& extra)
{
    return Record("ReportInvalidValue", {Text(method), Text(parameter), Text(value), Text(extra)});
}

HRESULT RecordingErrorReporter::ReportInvalidWideValue(const std::string& method, const std::string& parameter, const OLECHAR* value, const std::string& extra)
{
    return Record("ReportInvalidWideValue", {Text(method), Text(parameter), Text(value), Text(extra)});
}

HRESULT RecordingErrorReporter::ReportInvalidStringValue(const std::string& method, const std::string& parameter, const std::string& value, const std::string& extra)
{
    return Record("ReportInvalidStringValue", {Text(method), Text(parameter), Text(value), Text(extra)});
}

HRESULT RecordingErrorReporter::ReportInvalidBoolValueInCurrentMethod(const std::string& parameter, bool value, const std::string& extra)
{
    return Record("ReportInvalidBoolValueInCurrentMethod", {Text(parameter), Text(value), Text(extra)});
}

HRESULT RecordingErrorReporter::ReportInvalidLongValueInCurrentMethod(const std::string& parameter, LONG value, const std::string& format, const std::string& extra)
{
    return Record("ReportInvalidLongValueInCurrentMethod", {Text(parameter), Text(value), Text(format), Text(extra)});
}

HRESULT RecordingErrorReporter::ReportInvalidDoubleValueInCurrentMethod(const std::string& parameter, double value, const std::string& format, const std::string& extra)
{
    return Record("ReportInvalidDoubleValueInCurrentMethod", {Text(parameter), Text(value), Text(format), Text(extra)});
}

HRESULT RecordingErrorReporter::ReportInvalidValueInCurrentMethod(const std::string& parameter, const std::string& value, const std::string& extra)
{
    return Record("ReportInvalidValueInCurrentMethod", {Text(parameter), Text(value), Text(extra)});
}

HRESULT RecordingErrorReporter::ReportInvalidWideValueInCurrentMethod(const std::string& parameter, const OLECHAR* value, const std::string& extra)
{
    return Record("ReportInvalidWideValueInCurrentMethod", {Text(parameter), Text(value), Text(extra)});
}

HRESULT RecordingErrorReporter::ReportInvalidStringValueInCurrentMethod(const std::string& parameter, const std::string& value, const std::string& extra)
{
    return Record("ReportInvalidStringValueInCurrentMethod", {Text(parameter), Text(value), Text(extra)});
}

HRESULT RecordingErrorReporter::ReportAlreadyInitialized(const std::string& extra)
{
    return Record("ReportAlreadyInitialized", {Text(extra)});
}

HRESULT RecordingErrorReporter::ReportUnknownOptionName(const std::string& name, const std::string& extra)
{
    return Record("ReportUnknownOptionName", {Text(name), Text(extra)});
}

HRESULT RecordingErrorReporter::ReportUnknownOptionValue(const std::string& value, const std::string& extra)
{
    return Record("ReportUnknownOptionValue", {Text(value), Text(extra)});
}

HRESULT RecordingErrorReporter::ReportBadlyFormedSelector(const std::string& extra)
{
    return Record("ReportBadlyFormedSelector", {Text(extra)});
}

HRESULT RecordingErrorReporter::ReportCannotChangeSimulation(const std::string& extra)
{
    return Record("ReportCannotChangeSimulation", {Text(extra)});
}

HRESULT RecordingErrorReporter::ReportCannotOpenFile(const std::string& extra)
{
    return Record("ReportCannotOpenFile", {Text(extra)});
}

HRESULT RecordingErrorReporter::ReportUnrecoverableFailure(const std::string& extra)
{
    return Record("ReportUnrecoverableFailure", {Text(extra)});
}

HRESULT RecordingErrorReporter::ReportChannelNameRequired(const std::string& extra)
{
    return Record("ReportChannelNameRequired", {Text(extra)});
}

HRESULT RecordingErrorReporter::ReportFileNotFound(const std::string& extra)
{
    return Record("ReportFileNotFound", {Text(extra)});
}

HRESULT RecordingErrorReporter::ReportIdQueryFailed(const std::string& extra)
{
    return Record("ReportIdQueryFailed", {Text(extra)});
}

HRESULT RecordingErrorReporter::ReportInstrumentError(const std::string& extra)
{
    return Record("ReportInstrumentError", {Text(extra)});
}

HRESULT RecordingErrorReporter::ReportInvalidFileFormat(const std::string& extra)
{
    return Record("ReportInvalidFileFormat", {Text(extra)});
}

HRESULT RecordingErrorReporter::ReportInvalidNumberOfLevels(const std::string& repCapName, const std::string& extra)
{
    return Record("ReportInvalidNumberOfLevels", {Text(repCapName), Text(extra)});
}

HRESULT RecordingErrorReporter::ReportInvalidPathName(const std::string& extra)
{
    return Record("ReportInvalidPathName", {Text(extra)});
}

HRESULT RecordingErrorReporter::ReportInvalidRangeInSelector(const std::string& range, const std::string& repCapName, const std::string& extra)
{
    return Record("ReportInvalidRangeInSelector", {Text(range), Text(repCapName), Text(extra)});
}

HRESULT RecordingErrorReporter::ReportMissingOptionName(const std::string& extra)
{
    return Record("ReportMissingOptionName", {Text(extra)});
}

HRESULT RecordingErrorReporter::ReportMissingOptionValue(const std::string& extra)
{
    return Record("ReportMissingOptionValue", {Text(extra)});
}

HRESULT RecordingErrorReporter::ReportNotInitialized(const std::string& extra)
{
    return Record("ReportNotInitialized", {Text(extra)});
}

HRESULT RecordingErrorReporter::ReportNullPointerInCurrentMethod(const std::string& parameter, const std::string& extra)
{
    return Record("ReportNullPointerInCurrentMethod", {Text(parameter), Text(extra)});
}

HRESULT RecordingErrorReporter::ReportNullPointer(const std::string& method, const std::string& parameter, const std::string& extra)
{
    return Record("ReportNullPointer", {Text(method), Text(parameter), Text(extra)});
}

HRESULT RecordingErrorReporter::ReportOperationInProgress(const std::string& extra)
{
    return Record("ReportOperationInProgress", {Text(extra)});
}

HRESULT RecordingErrorReporter::ReportOutOfMemory(const std::string& extra)
{
    return Record("ReportOutOfMemory", {Text(extra)});
}

HRESULT RecordingErrorReporter::ReportErrorReadingFile(const std::string& extra)
{
    return Record("ReportErrorReadingFile", {Text(extra)});
}

HRESULT RecordingErrorReporter::ReportResetFailed(const std::string& extra)
{
    return Record("ReportResetFailed", {Text(extra)});
}

HRESULT RecordingErrorReporter::ReportUnknownResource(const std::string& extra)
{
    return Record("ReportUnknownResource", {Text(extra)});
}

HRESULT RecordingErrorReporter::ReportStatusNotAvailable(const std::string& extra)
{
    return Record("ReportStatusNotAvailable", {Text(extra)});
}

HRESULT RecordingErrorReporter::ReportTooManyOpenFiles(const std::string& extra)
{
    return Record("ReportTooManyOpenFiles", {Text(extra)});
}

HRESULT RecordingErrorReporter::ReportUnexpectedResponse(const std::string& extra)
{
    return Record("ReportUnexpectedResponse", {Text(extra)});
}

HRESULT RecordingErrorReporter::ReportUnknownChannelName(const std::string& extra)
{
    return Record("ReportUnknownChannelName", {Text(extra)});
}

HRESULT RecordingErrorReporter::ReportUnknownNameInSelector(const std::string& extra)
{
    return Record("ReportUnknownNameInSelector", {Text(extra)});
}

HRESULT RecordingErrorReporter::ReportUnknownPhysicalSelector(const std::string& extra)
{
    return Record("ReportUnknownPhysicalSelector", {Text(extra)});
}

HRESULT RecordingErrorReporter::ReportEnumNotSupportedInCurrentMethod(const std::string& value, const std::string& parameter, const std::string& extra)
{
    return Record("ReportEnumNotSupportedInCurrentMethod", {Text(value), Text(parameter), Text(extra)});
}

HRESULT RecordingErrorReporter::ReportEnumNotSupported(const std::string& value, const std::string& parameter, const std::string& method, const std::string& extra)
{
    return Record("ReportEnumNotSupported", {Text(value), Text(parameter), Text(method), Text(extra)});
}

HRESULT RecordingErrorReporter::ReportErrorWritingFile(const std::string& extra)
{
    return Record("ReportErrorWritingFile", {Text(extra)});
}

HRESULT RecordingErrorReporter::ReportErrorQueryNotSupported(const std::string& extra)
{
    return Record("ReportErrorQueryNotSupported", {Text(extra)});
}

HRESULT RecordingErrorReporter::ReportIdQueryNotSupported(const std::string& extra)
{
    return Record("ReportIdQueryNotSupported", {Text(extra)});
}

HRESULT RecordingErrorReporter::ReportResetNotSupported(const std::string& extra)
{
    return Record("ReportResetNotSupported", {Text(extra)});
}

HRESULT RecordingErrorReporter::ReportRevisionQueryNotSupported(const std::string& extra)
{
    return Record("ReportRevisionQueryNotSupported", {Text(extra)});
}

HRESULT RecordingErrorReporter::ReportSelfTestNotSupported(const std::string& extra)
{
    return Record("ReportSelfTestNotSupported", {Text(extra)});
}

HRESULT RecordingErrorReporter::FormatMessageText(ULONG messageId, const CMessageInserts& inserts, std::string& text)
{
    text = "message " + std::to_string(messageId) + ": " + Text(inserts);
    return S_OK;
}

HRESULT RecordingErrorReporter::SetErrorInfoFromMessage(ULONG messageId, const std::string& text)
{
    return Record("SetErrorInfoFromMessage", {Text(messageId), Text(text)});
}
