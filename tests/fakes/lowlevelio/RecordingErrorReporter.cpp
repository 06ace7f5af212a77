#include "RecordingErrorReporter.h"

#include <cstdio>

namespace {
std::string Text(const std::string& s)
{
    return s;
}
std::string Text(bool v)
{
    return v ? "true" : "false";
}
std::string Text(LONG v)
{
    return std::to_string(v);
}
std::string Text(ULONG v)
{
    return std::to_string(v);
}
std::string Text(double v)
{
    char b[64];
    std::snprintf(b, sizeof b, "%.15g", v);
    return b;
}
std::string Text(const OLECHAR* v)
{
    return NarrowFromOleStr(v);
}
std::string Text(const CMessageInserts& in)
{
    std::string s;
    for (std::size_t i = 1; i <= in.Count(); ++i) {
        s += std::string(in.Get(i));
        s += i < in.Count() ? "|" : "";
    }
    return s;
}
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

HRESULT RecordingErrorReporter::ReportInvalidBoolValue(const std::string& method, const std::string& parameter,
                                                       bool value, const std::string& extra)
{
    return Record("ReportInvalidBoolValue", {Text(method), Text(parameter), Text(value), Text(extra)});
}

HRESULT RecordingErrorReporter::ReportInvalidLongValue(const std::string& method, const std::string& parameter,
                                                       LONG value, const std::string& format, const std::string& extra)
{
    return Record("ReportInvalidLongValue", {Text(method), Text(parameter), Text(value), Text(format), Text(extra)});
}

HRESULT RecordingErrorReporter::ReportInvalidDoubleValue(const std::string& method, const std::string& parameter,
                                                         double value, const std::string& format,
                                                         const std::string& extra)
{
    return Record("ReportInvalidDoubleValue", {Text(method), Text(parameter), Text(value), Text(format), Text(extra)});
}

HRESULT RecordingErrorReporter::ReportInvalidValue(const std::string& method, const std::string& parameter,
                                                   const std::string& value, const std::string& extra)
{
    return Record("ReportInvalidValue", {Text(method), Text(parameter), Text(value), Text(extra)});
}

HRESULT RecordingErrorReporter::ReportInvalidWideValue(const std::string& method, const std::string& parameter,
                                                       const OLECHAR* value, const std::string& extra)
{
    return Record("ReportInvalidWideValue", {Text(method), Text(parameter), Text(value), Text(extra)});
}

HRESULT RecordingErrorReporter::ReportInvalidStringValue(const std::string& method, const std::string& parameter,
                                                         const std::string& value, const std::string& extra)
{
    return Record("ReportInvalidStringValue", {Text(method), Text(parameter), Text(value), Text(extra)});
}

HRESULT RecordingErrorReporter::ReportInvalidBoolValueInCurrentMethod(const std::string& parameter, bool value,
                                                                      const std::string& extra)
{
    return Record("ReportInvalidBoolValueInCurrentMethod", {Text(parameter), Text(value), Text(extra)});
}

HRESULT RecordingErrorReporter::ReportInvalidLongValueInCurrentMethod(const std::string& parameter, LONG value,
                                                                      const std::string& format,
                                                                      const std::string& extra)
{
    return Record("ReportInvalidLongValueInCurrentMethod", {Text(parameter), Text(value), Text(format), Text(extra)});
}

HRESULT RecordingErrorReporter::ReportInvalidDoubleValueInCurrentMethod(const std::string& parameter, double value,
                                                                        const std::string& format,
                                                                        const std::string& extra)
{
    return Record("ReportInvalidDoubleValueInCurrentMethod", {Text(parameter), Text(value), Text(format), Text(extra)});
}

HRESULT RecordingErrorReporter::ReportInvalidValueInCurrentMethod(const std::string& parameter,
                                                                  const std::string& value, const std::string& extra)
{
    return Record("ReportInvalidValueInCurrentMethod", {Text(parameter), Text(value), Text(extra)});
}

HRESULT RecordingErrorReporter::ReportInvalidWideValueInCurrentMethod(const std::string& parameter,
                                                                      const OLECHAR* value, const std::string& extra)
{
    return Record("ReportInvalidWideValueInCurrentMethod", {Text(parameter), Text(value), Text(extra)});
}

HRESULT RecordingErrorReporter::ReportInvalidStringValueInCurrentMethod(const std::string& parameter,
                                                                        const std::string& value,
                                                                        const std::string& extra)
{
    return Record("ReportInvalidStringValueInCurrentMethod", {Text(parameter), Text(value), Text(extra)});
}

// The conditions reported with the extra text only, named as the driver's reporter names them.
#define RECORDING_DEFINE_PLAIN(name, id)                           \
    HRESULT RecordingErrorReporter::name(const std::string& extra) \
    {                                                              \
        return Record(#name, {Text(extra)});                       \
    }
DORVEX_PLAIN_REPORTS(RECORDING_DEFINE_PLAIN)
#undef RECORDING_DEFINE_PLAIN

HRESULT RecordingErrorReporter::ReportUnknownOptionName(const std::string& name, const std::string& extra)
{
    return Record("ReportUnknownOptionName", {Text(name), Text(extra)});
}

HRESULT RecordingErrorReporter::ReportUnknownOptionValue(const std::string& value, const std::string& extra)
{
    return Record("ReportUnknownOptionValue", {Text(value), Text(extra)});
}

HRESULT RecordingErrorReporter::ReportInvalidNumberOfLevels(const std::string& repCapName, const std::string& extra)
{
    return Record("ReportInvalidNumberOfLevels", {Text(repCapName), Text(extra)});
}

HRESULT RecordingErrorReporter::ReportInvalidRangeInSelector(const std::string& range, const std::string& repCapName,
                                                             const std::string& extra)
{
    return Record("ReportInvalidRangeInSelector", {Text(range), Text(repCapName), Text(extra)});
}

HRESULT RecordingErrorReporter::ReportNullPointerInCurrentMethod(const std::string& parameter, const std::string& extra)
{
    return Record("ReportNullPointerInCurrentMethod", {Text(parameter), Text(extra)});
}

HRESULT RecordingErrorReporter::ReportNullPointer(const std::string& method, const std::string& parameter,
                                                  const std::string& extra)
{
    return Record("ReportNullPointer", {Text(method), Text(parameter), Text(extra)});
}

HRESULT RecordingErrorReporter::ReportEnumNotSupportedInCurrentMethod(const std::string& value,
                                                                      const std::string& parameter,
                                                                      const std::string& extra)
{
    return Record("ReportEnumNotSupportedInCurrentMethod", {Text(value), Text(parameter), Text(extra)});
}

HRESULT RecordingErrorReporter::ReportEnumNotSupported(const std::string& value, const std::string& parameter,
                                                       const std::string& method, const std::string& extra)
{
    return Record("ReportEnumNotSupported", {Text(value), Text(parameter), Text(method), Text(extra)});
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
