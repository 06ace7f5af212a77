/*
 * Binds the general error reporter to this driver's message table and help file. Conditions whose
 * text has no inserts are rows in two lists, which the class body turns into declarations.
 * Conditions that need a name, a value or a parameter in their text are declared by hand with
 * those arguments. Each Report operation returns an HRESULT, so a caller can report and return in
 * one statement. The base class gets at the table and the help file through the two protected
 * overrides.
 */
#pragma once
// The driver's error reporter: one operation per reportable condition, the
// message table's HRESULTs and help contexts, and the COM error information.

#include "core/errors/ErrorReporter.h"
#include "com/errors/MessageTable.h"
#include "com/identity/DorvexIds.h"

// Conditions reported by message id with the extra text only.
#define DORVEX_PLAIN_REPORTS(X)                                          \
    X(ReportAlreadyInitialized, MSG_ALREADY_INITIALIZED)                 \
    X(ReportBadlyFormedSelector, MSG_BADLY_FORMED_SELECTOR)              \
    X(ReportCannotChangeSimulation, MSG_CANNOT_CHANGE_SIMULATION)        \
    X(ReportCannotOpenFile, MSG_CANNOT_OPEN_FILE)                        \
    X(ReportUnrecoverableFailure, MSG_UNRECOVERABLE_FAILURE)             \
    X(ReportChannelNameRequired, MSG_CHANNEL_NAME_REQUIRED)              \
    X(ReportFileNotFound, MSG_FILE_NOT_FOUND)                            \
    X(ReportIdQueryFailed, MSG_ID_QUERY_FAILED)                          \
    X(ReportInstrumentError, MSG_INSTRUMENT_ERROR)                       \
    X(ReportInvalidFileFormat, MSG_INVALID_FILE_FORMAT)                  \
    X(ReportInvalidPathName, MSG_INVALID_PATH_NAME)                      \
    X(ReportMissingOptionName, MSG_MISSING_OPTION_NAME)                  \
    X(ReportMissingOptionValue, MSG_MISSING_OPTION_VALUE)                \
    X(ReportNotInitialized, MSG_NOT_INITIALIZED)                         \
    X(ReportOperationInProgress, MSG_OPERATION_IN_PROGRESS)              \
    X(ReportOutOfMemory, MSG_OUT_OF_MEMORY)                              \
    X(ReportErrorReadingFile, MSG_ERROR_READING_FILE)                    \
    X(ReportResetFailed, MSG_RESET_FAILED)                               \
    X(ReportUnknownResource, MSG_UNKNOWN_RESOURCE)                       \
    X(ReportStatusNotAvailable, MSG_STATUS_NOT_AVAILABLE)                \
    X(ReportTooManyOpenFiles, MSG_TOO_MANY_OPEN_FILES)                   \
    X(ReportUnexpectedResponse, MSG_UNEXPECTED_RESPONSE)                 \
    X(ReportUnknownChannelName, MSG_UNKNOWN_CHANNEL_NAME)                \
    X(ReportUnknownNameInSelector, MSG_UNKNOWN_NAME_IN_SELECTOR)         \
    X(ReportUnknownPhysicalSelector, MSG_UNKNOWN_PHYSICAL_SELECTOR)      \
    X(ReportErrorWritingFile, MSG_ERROR_WRITING_FILE)                    \
    X(ReportErrorQueryNotSupported, MSG_ERROR_QUERY_NOT_SUPPORTED)       \
    X(ReportIdQueryNotSupported, MSG_ID_QUERY_NOT_SUPPORTED)             \
    X(ReportResetNotSupported, MSG_RESET_NOT_SUPPORTED)                  \
    X(ReportRevisionQueryNotSupported, MSG_REVISION_QUERY_NOT_SUPPORTED) \
    X(ReportSelfTestNotSupported, MSG_SELF_TEST_NOT_SUPPORTED)

// The driver's own conditions (beyond IErrorReporter).
#define DORVEX_OWN_REPORTS(X)                                               \
    X(ReportNoSecondaryFunction, MSG_NO_SECONDARY_FUNCTION)                 \
    X(ReportDbModeRequiresVoltsAc, MSG_DB_MODE_REQUIRES_VOLTS_AC)           \
    X(ReportDbModeRequiresVoltsAcOrDc, MSG_DB_MODE_REQUIRES_VOLTS_AC_OR_DC) \
    X(ReportTriggerNotSoftware, MSG_TRIGGER_NOT_SOFTWARE)                   \
    X(ReportMaxTimeExceeded, MSG_MAX_TIME_EXCEEDED)                         \
    X(ReportOverRange, MSG_OVER_RANGE)

// Adds no data and takes over the base constructors as they are, so an object is set up just as a
// CErrorReporter is. Where a member name matters the operations come in pairs: one form is given
// the method or property, while the form with Current in its name takes no such argument and
// depends on the call in progress.
class CDorvexErrorReporter : public CErrorReporter {
public:
    using CErrorReporter::CErrorReporter;

    HRESULT ReportIoError(const std::string& extra) override;
    HRESULT ReportIoTimeout(const std::string& extra) override;
    HRESULT ReportModelNotSupported(const std::string& feature, const std::string& extra) override;
    HRESULT ReportMethodNotSupported(const std::string& method, const std::string& extra) override;
    HRESULT ReportCurrentMethodNotSupported(const std::string& extra) override;
    HRESULT ReportPropertyNotSupported(const std::string& property, const std::string& extra) override;
    HRESULT ReportCurrentPropertyNotSupported(const std::string& extra) override;
    // The value forms differ by name and not by overload. With overloads, a string literal would
    // bind to the bool form, because pointer to bool is a standard conversion and is preferred to
    // constructing a std::string.
    HRESULT ReportInvalidBoolValue(const std::string& method, const std::string& parameter, bool value,
                                   const std::string& extra) override;
    // The LONG and double forms take a format because the value has to become text before it can
    // stand in the quoted insert of "Invalid value '%1' for method '%2', parameter '%3'".
    HRESULT ReportInvalidLongValue(const std::string& method, const std::string& parameter, LONG value,
                                   const std::string& format, const std::string& extra) override;
    HRESULT ReportInvalidDoubleValue(const std::string& method, const std::string& parameter, double value,
                                     const std::string& format, const std::string& extra) override;
    HRESULT ReportInvalidValue(const std::string& method, const std::string& parameter, const std::string& value,
                               const std::string& extra) override;
    // Takes a raw pointer, so a null value can arrive here, which the std::string forms cannot
    // express.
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
    // The argument order is value, parameter, method, the same as inserts %1 to %3 of the text.
    // ReportInvalidValue takes method, parameter, value instead, and its text wants value, method,
    // parameter. All of these are std::string, so swapped arguments compile and show up only as a
    // misleading message.
    HRESULT ReportEnumNotSupported(const std::string& value, const std::string& parameter, const std::string& method,
                                   const std::string& extra) override;

// Uses the name and drops the id, so the row for MSG_NOT_INITIALIZED becomes "HRESULT
// ReportNotInitialized(const std::string& extra) override;". Because of override, a row whose name
// is not a virtual of the base with this signature stops the build, so a new row here needs a
// matching base operation.
#define DORVEX_DECLARE_PLAIN(name, id) HRESULT name(const std::string& extra) override;
    DORVEX_PLAIN_REPORTS(DORVEX_DECLARE_PLAIN)
#undef DORVEX_DECLARE_PLAIN

    HRESULT SetErrorInfoFromMessage(ULONG messageId, const std::string& text) override;

// These are new virtuals, so they can be called only through CDorvexErrorReporter and not through
// a base pointer. In the message table the trigger and maximum time conditions have failure codes,
// while the other four have success codes that FAILED() does not catch.
#define DORVEX_DECLARE_OWN(name, id) virtual HRESULT name(const std::string& extra);
    DORVEX_OWN_REPORTS(DORVEX_DECLARE_OWN)
#undef DORVEX_DECLARE_OWN

    // Member name of the innermost call in progress; raises E_FAIL without one.
    std::string GetCurrentMethodName();

protected:
    // Points the base class's lookup at this driver's table. The result is null for an id outside
    // the table; otherwise it points into constant static data, which stays valid for the whole
    // run and must not be freed.
    const CMessageTableEntry* FindMessageEntry(ULONG messageId) const override
    {
        return FindMessage(messageId);
    }
    const char* HelpFile() const override
    {
        return kDorvexHelpFile;
    }
};
