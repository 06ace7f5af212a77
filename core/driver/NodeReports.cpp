// CNode's error reports. Each forwards to the driver's error reporter and returns its HRESULT unchanged.

#include "core/driver/Node.h"
#include "contracts/IErrorReporter.h"
#include "core/errors/ThreadErrorText.h"

#include <comrt/com.h>

#include <string>

namespace {

// Default-constructed and so empty: the reports below have no further text to add. Like the
// formats, it is built during static initialisation, so no report may run from another file's
// static initialiser.
const std::string kNoExtra;

// "%d" and "%.15g" are constants of the code; the reporter writes the value with them.
const std::string kLongFormat = "%d";
// Fifteen significant digits show a double such as 0.1 as 0.1, without rounding noise.
const std::string kDoubleFormat = "%.15g";

} // namespace

HRESULT CNode::ReportError(ULONG messageId, const CMessageInserts& inserts)
{
    return GetErrorReporter()->ReportV(messageId, inserts);
}

// As ReportError, with free text that the reporter adds to the message.
HRESULT CNode::ReportErrorWithText(ULONG messageId, const std::string& extra, const CMessageInserts& inserts)
{
    return GetErrorReporter()->ReportExV(messageId, extra, inserts);
}

HRESULT CNode::ReportInvalidValueByte(const std::string& method, const std::string& parameter, BYTE value)
{
    // Widening keeps the number: a BYTE of 200 is reported as 200, not as a character or a
    // negative value.
    return GetErrorReporter()->ReportInvalidLongValue(method, parameter, static_cast<LONG>(value), kLongFormat,
                                                      kNoExtra);
}

HRESULT CNode::ReportInvalidValueShort(const std::string& method, const std::string& parameter, SHORT value)
{
    return GetErrorReporter()->ReportInvalidLongValue(method, parameter, static_cast<LONG>(value), kLongFormat,
                                                      kNoExtra);
}

HRESULT CNode::ReportInvalidValueLong(const std::string& method, const std::string& parameter, LONG value)
{
    return GetErrorReporter()->ReportInvalidLongValue(method, parameter, value, kLongFormat, kNoExtra);
}

HRESULT CNode::ReportInvalidValueFloat(const std::string& method, const std::string& parameter, float value)
{
    // Widening is exact, so the text shows what the float really holds: 0.1f is reported as
    // 0.100000001490116.
    return GetErrorReporter()->ReportInvalidDoubleValue(method, parameter, static_cast<double>(value), kDoubleFormat,
                                                        kNoExtra);
}

HRESULT CNode::ReportInvalidValueDouble(const std::string& method, const std::string& parameter, double value)
{
    return GetErrorReporter()->ReportInvalidDoubleValue(method, parameter, value, kDoubleFormat, kNoExtra);
}

HRESULT CNode::ReportInvalidValueString(const std::string& method, const std::string& parameter,
                                        const std::string& value)
{
    return GetErrorReporter()->ReportInvalidValue(method, parameter, value, kNoExtra);
}

HRESULT CNode::ReportInvalidValueWideString(const std::string& method, const std::string& parameter,
                                            const OLECHAR* value)
{
    // The reporter takes narrow strings, so the text is converted first.
    return GetErrorReporter()->ReportInvalidValue(method, parameter, NarrowFromOleStr(value), kNoExtra);
}

HRESULT CNode::ReportIoError()
{
    // Taken before reporting, because a report puts its own error information on the thread and
    // the earlier text would be lost.
    const std::string extra = TakeThreadErrorText();
    return GetErrorReporter()->ReportIoError(extra);
}

HRESULT CNode::ReportIoTimeoutError()
{
    // Same order as in ReportIoError, for the same reason.
    const std::string extra = TakeThreadErrorText();
    return GetErrorReporter()->ReportIoTimeout(extra);
}
