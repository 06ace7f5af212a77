/*
 * Turns a failed or refused call into COM error information and a result code to return. The
 * Report members lead to ReportEx with a message id, the caller's extra text and the message's
 * inserts. Variants for the current method first take its name from the provider's call context,
 * then join the form that is given a name. Typed invalid-value reports convert their value to text
 * and meet in ReportInvalidValue. The two I/O reports first consume the thread's existing error
 * object, since it may hold the cause. SetErrorInfoFromMessage looks up an id's result and help
 * context and installs the finished text.
 */
#include "com/errors/DorvexErrorReporter.h"

#include "core/errors/HResultException.h"
#include "core/errors/ValueText.h"

#include <string_view>

#include <comlib/comlib.h>

namespace {

// Takes the thread's error object (removing it) and returns its description.
std::string TakeThreadErrorDescription()
{
    // GetErrorInfo hands over ownership and clears the thread's slot, so a second call finds
    // nothing. With no object it returns S_FALSE, which is a success code; hence the comparison
    // with S_OK rather than FAILED.
    CComPtr<IErrorInfo> info;
    if (GetErrorInfo(0, &info) != S_OK || !info)
        return std::string();
    CComBSTR description;
    if (FAILED(info->GetDescription(&description)))
        return std::string();
    return NarrowFromBstr(description);
}

// The I/O messages close their insert with a period of their own; a description that is a sentence gives its
// final one up, so the text never reads "..".
std::string TakeThreadErrorInsert()
{
    std::string description = TakeThreadErrorDescription();
    // Only one period goes: "Read failed." becomes "Read failed", while "Wait.." keeps one.
    if (!description.empty() && description.back() == '.')
        description.pop_back();
    return description;
}

// The insert of an I/O report carries the cause: the failure the thread's error object tells or, when that tells
// none, the report's own text (which a caller may have taken from such an object), or, when nothing tells one,
// `unknown`. The cause loses the heading of an I/O report of its own ("Dorvex: I/O error: "), so that each heading
// stands in the text once; an earlier report's extra text is no part of the cause.
void TakeIoCause(std::string& insert, std::string& extra, const char* unknown)
{
    insert = TakeThreadErrorInsert(); // its final period given up already
    const bool fromObject = !insert.empty();
    // Remembers that the final period has been removed, so that the last step does not take a
    // second one from the same text.
    bool ended = fromObject;
    if (!fromObject) {
        insert = std::move(extra);
        // A moved-from string has an unspecified value, so it is emptied explicitly; otherwise the
        // cause could appear again as extra text.
        extra.clear();
    }
    // Each heading is tried once, in this order, so a text that starts with the I/O error heading
    // followed by the timeout heading loses both.
    for (const std::string_view prefix : {"Dorvex: I/O error: ", "Dorvex: I/O timeout error: "}) {
        if (insert.starts_with(prefix)) {
            insert.erase(0, prefix.size());
        }
    }
    // A line break separates a report from its extra text. Without an error object, "No
    // reply.\r\nCheck the cable" gives the insert "No reply" and the extra text "Check the cable".
    if (const std::size_t end = insert.find("\r\n"); end != std::string::npos) {
        // When the cause came from the error object, extra still holds the caller's own text and
        // must not be overwritten; the object's second line is dropped.
        if (!fromObject)
            extra = insert.substr(end + 2); // the caller's own text: it stays behind the report
        insert.erase(end);
        // Cutting at the line break exposes a new end, whose period has not been removed yet.
        ended = false;
    }
    if (!ended && !insert.empty() && insert.back() == '.')
        insert.pop_back();
    // Reached with an empty insert when there was no text at all, or when nothing stood between a
    // heading and the line break or the end.
    if (insert.empty())
        insert = unknown;
}

} // namespace

// A current-member form without a call in progress fails and sets nothing.
#define DORVEX_WITH_CURRENT_METHOD(method, call) \
    std::string method;                          \
    try {                                        \
        method = GetCurrentMethodName();         \
    } catch (const CHResultException& e) {       \
        return e.Error();                        \
    }                                            \
    return call

// Throws instead of returning an empty name, so a report cannot name a blank method; the
// current-method forms turn the exception into their return value.
std::string CDorvexErrorReporter::GetCurrentMethodName()
{
    if (m_provider == nullptr)
        ThrowHResult(E_FAIL);
    return std::string(m_provider->GetCallContext()->memberName);
}

HRESULT CDorvexErrorReporter::SetErrorInfoFromMessage(ULONG messageId, const std::string& text)
{
    // An id missing from the table still yields a report: the text is set with help context 0 and
    // the result is E_UNEXPECTED.
    const CMessageTableEntry* entry = FindMessage(messageId);
    const HRESULT hr = entry != nullptr ? entry->hresult : E_UNEXPECTED;
    const DWORD helpContext = entry != nullptr ? entry->helpContext : 0;

    // A report made outside any call (a session closed as the object goes away) names no interface.
    IID iid = GUID_NULL;
    // A missing call context must not stop the report, so the exception ends here and the null
    // interface id is used.
    try {
        if (m_provider != nullptr)
            iid = m_provider->GetCallContext()->iid;
    } catch (const CHResultException&) {
        iid = GUID_NULL;
    }

    // If the error information cannot be installed, that failure is returned in place of the
    // message's own result.
    const HRESULT set = SetThreadErrorInfo(iid, text, helpContext);
    if (FAILED(set))
        return set;
    // Only S_OK is replaced, as it would hide the report from the caller. Other success codes pass
    // through, which lets a warning carry error information.
    return hr == S_OK ? DISP_E_EXCEPTION : hr;
}

// The cause has to be taken before the new report is made, because it is read from the thread's
// current error object. A copy of extra is passed since TakeIoCause may move text out of it or
// replace it.
HRESULT CDorvexErrorReporter::ReportIoError(const std::string& extra)
{
    std::string insert;
    std::string rest = extra;
    TakeIoCause(insert, rest, "the transfer with the instrument failed");
    return ReportEx(MSG_IO_GENERAL, rest, insert);
}

// Differs from ReportIoError in the message and in the fallback cause.
HRESULT CDorvexErrorReporter::ReportIoTimeout(const std::string& extra)
{
    std::string insert;
    std::string rest = extra;
    TakeIoCause(insert, rest, "the instrument did not answer in time");
    return ReportEx(MSG_IO_TIMEOUT, rest, insert);
}

// ReportEx expects the extra text before the inserts, whereas the public members take it last.
// Both are strings, so a swap would compile unnoticed.
HRESULT CDorvexErrorReporter::ReportModelNotSupported(const std::string& feature, const std::string& extra)
{
    return ReportEx(MSG_MODEL_NOT_SUPPORTED, extra, feature);
}

HRESULT CDorvexErrorReporter::ReportMethodNotSupported(const std::string& method, const std::string& extra)
{
    return ReportEx(MSG_METHOD_NOT_SUPPORTED, extra, method);
}

HRESULT CDorvexErrorReporter::ReportCurrentMethodNotSupported(const std::string& extra)
{
    // The macro declares the local string named by its first argument, which the second then uses.
    // It expands to several statements, the last being the return, so it cannot be the body of an
    // if without braces. Exceptions other than CHResultException pass through it.
    DORVEX_WITH_CURRENT_METHOD(method, ReportMethodNotSupported(method, extra));
}

HRESULT CDorvexErrorReporter::ReportPropertyNotSupported(const std::string& property, const std::string& extra)
{
    return ReportEx(MSG_PROPERTY_NOT_SUPPORTED, extra, property);
}

HRESULT CDorvexErrorReporter::ReportCurrentPropertyNotSupported(const std::string& extra)
{
    DORVEX_WITH_CURRENT_METHOD(method, ReportPropertyNotSupported(method, extra));
}

HRESULT CDorvexErrorReporter::ReportInvalidBoolValue(const std::string& method, const std::string& parameter,
                                                     bool value, const std::string& extra)
{
    return ReportInvalidValue(method, parameter, value ? "True" : "False", extra);
}

HRESULT CDorvexErrorReporter::ReportInvalidLongValue(const std::string& method, const std::string& parameter,
                                                     LONG value, const std::string& format, const std::string& extra)
{
    return ReportInvalidValue(method, parameter, FormatLongValue(format, value), extra);
}

HRESULT CDorvexErrorReporter::ReportInvalidDoubleValue(const std::string& method, const std::string& parameter,
                                                       double value, const std::string& format,
                                                       const std::string& extra)
{
    return ReportInvalidValue(method, parameter, FormatDoubleValue(format, value), extra);
}

// The value is the first insert although it is the third parameter: MSG_INVALID_VALUE takes value,
// method, parameter.
HRESULT CDorvexErrorReporter::ReportInvalidValue(const std::string& method, const std::string& parameter,
                                                 const std::string& value, const std::string& extra)
{
    return ReportEx(MSG_INVALID_VALUE, extra, value, method, parameter);
}

// Narrowed here because the common form works on narrow strings only.
HRESULT CDorvexErrorReporter::ReportInvalidWideValue(const std::string& method, const std::string& parameter,
                                                     const OLECHAR* value, const std::string& extra)
{
    return ReportInvalidValue(method, parameter, NarrowFromOleStr(value), extra);
}

HRESULT CDorvexErrorReporter::ReportInvalidStringValue(const std::string& method, const std::string& parameter,
                                                       const std::string& value, const std::string& extra)
{
    return ReportInvalidValue(method, parameter, value, extra);
}

HRESULT CDorvexErrorReporter::ReportInvalidBoolValueInCurrentMethod(const std::string& parameter, bool value,
                                                                    const std::string& extra)
{
    DORVEX_WITH_CURRENT_METHOD(method, ReportInvalidBoolValue(method, parameter, value, extra));
}

// The format travels on unapplied; the number becomes text in the form that takes the method name.
HRESULT CDorvexErrorReporter::ReportInvalidLongValueInCurrentMethod(const std::string& parameter, LONG value,
                                                                    const std::string& format, const std::string& extra)
{
    DORVEX_WITH_CURRENT_METHOD(method, ReportInvalidLongValue(method, parameter, value, format, extra));
}

HRESULT CDorvexErrorReporter::ReportInvalidDoubleValueInCurrentMethod(const std::string& parameter, double value,
                                                                      const std::string& format,
                                                                      const std::string& extra)
{
    DORVEX_WITH_CURRENT_METHOD(method, ReportInvalidDoubleValue(method, parameter, value, format, extra));
}

HRESULT CDorvexErrorReporter::ReportInvalidValueInCurrentMethod(const std::string& parameter, const std::string& value,
                                                                const std::string& extra)
{
    DORVEX_WITH_CURRENT_METHOD(method, ReportInvalidValue(method, parameter, value, extra));
}

HRESULT CDorvexErrorReporter::ReportInvalidWideValueInCurrentMethod(const std::string& parameter, const OLECHAR* value,
                                                                    const std::string& extra)
{
    DORVEX_WITH_CURRENT_METHOD(method, ReportInvalidWideValue(method, parameter, value, extra));
}

HRESULT CDorvexErrorReporter::ReportInvalidStringValueInCurrentMethod(const std::string& parameter,
                                                                      const std::string& value,
                                                                      const std::string& extra)
{
    DORVEX_WITH_CURRENT_METHOD(method, ReportInvalidStringValue(method, parameter, value, extra));
}

HRESULT CDorvexErrorReporter::ReportUnknownOptionName(const std::string& name, const std::string& extra)
{
    return ReportEx(MSG_UNKNOWN_OPTION_NAME, extra, name);
}

HRESULT CDorvexErrorReporter::ReportUnknownOptionValue(const std::string& value, const std::string& extra)
{
    return ReportEx(MSG_UNKNOWN_OPTION_VALUE, extra, value);
}

HRESULT CDorvexErrorReporter::ReportInvalidNumberOfLevels(const std::string& repCapName, const std::string& extra)
{
    return ReportEx(MSG_INVALID_NUMBER_OF_LEVELS, extra, repCapName);
}

// The range comes first among the inserts, then the name of the repeated capability.
HRESULT CDorvexErrorReporter::ReportInvalidRangeInSelector(const std::string& range, const std::string& repCapName,
                                                           const std::string& extra)
{
    return ReportEx(MSG_INVALID_RANGE_IN_SELECTOR, extra, range, repCapName);
}

HRESULT CDorvexErrorReporter::ReportNullPointerInCurrentMethod(const std::string& parameter, const std::string& extra)
{
    DORVEX_WITH_CURRENT_METHOD(method, ReportNullPointer(method, parameter, extra));
}

HRESULT CDorvexErrorReporter::ReportNullPointer(const std::string& method, const std::string& parameter,
                                                const std::string& extra)
{
    return ReportEx(MSG_NULL_POINTER, extra, method, parameter);
}

// The parameters are passed on in the order value, parameter, method, unlike the invalid-value
// forms, where the method leads. A mix-up would still compile, since all of them are strings.
HRESULT CDorvexErrorReporter::ReportEnumNotSupportedInCurrentMethod(const std::string& value,
                                                                    const std::string& parameter,
                                                                    const std::string& extra)
{
    DORVEX_WITH_CURRENT_METHOD(method, ReportEnumNotSupported(value, parameter, method, extra));
}

// This message's inserts end with the method, whereas MSG_INVALID_VALUE has it in the middle.
HRESULT CDorvexErrorReporter::ReportEnumNotSupported(const std::string& value, const std::string& parameter,
                                                     const std::string& method, const std::string& extra)
{
    return ReportEx(MSG_ENUM_NOT_SUPPORTED, extra, value, parameter, method);
}

// Defines a report whose message takes no inserts: the extra text is all the caller can add.
#define DORVEX_DEFINE_REPORT(name, id)                           \
    HRESULT CDorvexErrorReporter::name(const std::string& extra) \
    {                                                            \
        return ReportEx(id, extra);                              \
    }
// Each entry of the two lists pairs a member name with its message id and yields one definition. A
// report that needs inserts has to be written out by hand like those above.
DORVEX_PLAIN_REPORTS(DORVEX_DEFINE_REPORT)
DORVEX_OWN_REPORTS(DORVEX_DEFINE_REPORT)
#undef DORVEX_DEFINE_REPORT
