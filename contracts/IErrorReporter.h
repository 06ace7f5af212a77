#pragma once
// The driver's one channel for failures that reach a caller: builds the text
// from the message table, sets the thread's COM error information and returns
// the message's HRESULT. No IUnknown, not reference-counted; the driver object
// owns the one instance and everyone else keeps a plain pointer.

#include "contracts/MessageInserts.h"

#include <comrt/com.h>

#include <string>
#include <string_view>

// What a failure text advises while a session is being opened (IErrorReporter::Opening), as the clause that follows
// a colon; a text that gives it as a sentence of its own starts it with a capital (OpeningAdvice).
inline constexpr std::string_view kOpeningAdvice =
    "check the resource name and the instrument, then call Initialize again";

inline std::string OpeningAdvice(bool sentence)
{
    std::string advice(kOpeningAdvice);
    if (sentence)
        advice.front() = 'C';
    return advice;
}

class IErrorReporter {
public:
    // Plain text, no prefix, no interface, no help. Returns status, or
    // DISP_E_EXCEPTION when status is 0.
    virtual HRESULT ReportText(HRESULT status, const std::string& text) = 0;

    // Report by message id with inserts %1..%3 (narrow strings) in order.
    template <class... Inserts>
    HRESULT Report(ULONG messageId, const Inserts&... inserts)
    {
        return ReportV(messageId, CMessageInserts(inserts...));
    }
    virtual HRESULT ReportV(ULONG messageId, const CMessageInserts& inserts) = 0;

    // As Report; a non-empty extra text follows the message on a new line.
    template <class... Inserts>
    HRESULT ReportEx(ULONG messageId, const std::string& extra, const Inserts&... inserts)
    {
        return ReportExV(messageId, extra, CMessageInserts(inserts...));
    }
    virtual HRESULT ReportExV(ULONG messageId, const std::string& extra, const CMessageInserts& inserts) = 0;

    virtual HRESULT ReportIoError(const std::string& extra) = 0;
    virtual HRESULT ReportIoTimeout(const std::string& extra) = 0;
    virtual HRESULT ReportModelNotSupported(const std::string& feature, const std::string& extra) = 0;
    virtual HRESULT ReportMethodNotSupported(const std::string& method, const std::string& extra) = 0;
    virtual HRESULT ReportCurrentMethodNotSupported(const std::string& extra) = 0;
    virtual HRESULT ReportPropertyNotSupported(const std::string& property, const std::string& extra) = 0;
    virtual HRESULT ReportCurrentPropertyNotSupported(const std::string& extra) = 0;
    virtual HRESULT ReportInvalidBoolValue(const std::string& method, const std::string& parameter, bool value,
                                           const std::string& extra) = 0;
    // format: a printf format with one integer conversion (e.g. "%d").
    virtual HRESULT ReportInvalidLongValue(const std::string& method, const std::string& parameter, LONG value,
                                           const std::string& format, const std::string& extra) = 0;
    // format: a printf format with one floating conversion (e.g. "%.15g").
    virtual HRESULT ReportInvalidDoubleValue(const std::string& method, const std::string& parameter, double value,
                                             const std::string& format, const std::string& extra) = 0;
    virtual HRESULT ReportInvalidValue(const std::string& method, const std::string& parameter,
                                       const std::string& value, const std::string& extra) = 0;
    // value: wide text (null reads as empty), converted with the thread's code page.
    virtual HRESULT ReportInvalidWideValue(const std::string& method, const std::string& parameter,
                                           const OLECHAR* value, const std::string& extra) = 0;
    virtual HRESULT ReportInvalidStringValue(const std::string& method, const std::string& parameter,
                                             const std::string& value, const std::string& extra) = 0;
    virtual HRESULT ReportInvalidBoolValueInCurrentMethod(const std::string& parameter, bool value,
                                                          const std::string& extra) = 0;
    virtual HRESULT ReportInvalidLongValueInCurrentMethod(const std::string& parameter, LONG value,
                                                          const std::string& format, const std::string& extra) = 0;
    virtual HRESULT ReportInvalidDoubleValueInCurrentMethod(const std::string& parameter, double value,
                                                            const std::string& format, const std::string& extra) = 0;
    virtual HRESULT ReportInvalidValueInCurrentMethod(const std::string& parameter, const std::string& value,
                                                      const std::string& extra) = 0;
    virtual HRESULT ReportInvalidWideValueInCurrentMethod(const std::string& parameter, const OLECHAR* value,
                                                          const std::string& extra) = 0;
    virtual HRESULT ReportInvalidStringValueInCurrentMethod(const std::string& parameter, const std::string& value,
                                                            const std::string& extra) = 0;
    virtual HRESULT ReportAlreadyInitialized(const std::string& extra) = 0;
    virtual HRESULT ReportUnknownOptionName(const std::string& name, const std::string& extra) = 0;
    virtual HRESULT ReportUnknownOptionValue(const std::string& value, const std::string& extra) = 0;
    virtual HRESULT ReportBadlyFormedSelector(const std::string& extra) = 0;
    virtual HRESULT ReportCannotChangeSimulation(const std::string& extra) = 0;
    virtual HRESULT ReportCannotOpenFile(const std::string& extra) = 0;
    virtual HRESULT ReportUnrecoverableFailure(const std::string& extra) = 0;
    virtual HRESULT ReportChannelNameRequired(const std::string& extra) = 0;
    virtual HRESULT ReportFileNotFound(const std::string& extra) = 0;
    virtual HRESULT ReportIdQueryFailed(const std::string& extra) = 0;
    virtual HRESULT ReportInstrumentError(const std::string& extra) = 0;
    virtual HRESULT ReportInvalidFileFormat(const std::string& extra) = 0;
    virtual HRESULT ReportInvalidNumberOfLevels(const std::string& repCapName, const std::string& extra) = 0;
    virtual HRESULT ReportInvalidPathName(const std::string& extra) = 0;
    virtual HRESULT ReportInvalidRangeInSelector(const std::string& range, const std::string& repCapName,
                                                 const std::string& extra) = 0;
    virtual HRESULT ReportMissingOptionName(const std::string& extra) = 0;
    virtual HRESULT ReportMissingOptionValue(const std::string& extra) = 0;
    virtual HRESULT ReportNotInitialized(const std::string& extra) = 0;
    virtual HRESULT ReportNullPointerInCurrentMethod(const std::string& parameter, const std::string& extra) = 0;
    virtual HRESULT ReportNullPointer(const std::string& method, const std::string& parameter,
                                      const std::string& extra) = 0;
    virtual HRESULT ReportOperationInProgress(const std::string& extra) = 0;
    virtual HRESULT ReportOutOfMemory(const std::string& extra) = 0;
    virtual HRESULT ReportErrorReadingFile(const std::string& extra) = 0;
    virtual HRESULT ReportResetFailed(const std::string& extra) = 0;
    virtual HRESULT ReportUnknownResource(const std::string& extra) = 0;
    virtual HRESULT ReportStatusNotAvailable(const std::string& extra) = 0;
    virtual HRESULT ReportTooManyOpenFiles(const std::string& extra) = 0;
    virtual HRESULT ReportUnexpectedResponse(const std::string& extra) = 0;
    virtual HRESULT ReportUnknownChannelName(const std::string& extra) = 0;
    virtual HRESULT ReportUnknownNameInSelector(const std::string& extra) = 0;
    virtual HRESULT ReportUnknownPhysicalSelector(const std::string& extra) = 0;
    virtual HRESULT ReportEnumNotSupportedInCurrentMethod(const std::string& value, const std::string& parameter,
                                                          const std::string& extra) = 0;
    virtual HRESULT ReportEnumNotSupported(const std::string& value, const std::string& parameter,
                                           const std::string& method, const std::string& extra) = 0;
    virtual HRESULT ReportErrorWritingFile(const std::string& extra) = 0;
    virtual HRESULT ReportErrorQueryNotSupported(const std::string& extra) = 0;
    virtual HRESULT ReportIdQueryNotSupported(const std::string& extra) = 0;
    virtual HRESULT ReportResetNotSupported(const std::string& extra) = 0;
    virtual HRESULT ReportRevisionQueryNotSupported(const std::string& extra) = 0;
    virtual HRESULT ReportSelfTestNotSupported(const std::string& extra) = 0;

    // Whether the failures reported now come from opening a session: the driver's Initialize, until it returns. No
    // session is open then that a caller could close, reset or call again, so a text that advises what brings a
    // session back advises instead to check the resource and the instrument and call Initialize again. The driver
    // says so for the length of its Initialize (SetOpening), and the texts ask (Opening); nothing reads a text for it.
    virtual bool Opening() const = 0;
    virtual void SetOpening(bool opening) = 0;

    // Message-table lookup with the inserts; the text is trimmed at both ends.
    virtual HRESULT FormatMessageText(ULONG messageId, const CMessageInserts& inserts, std::string& text) = 0;
    // HRESULT and help context of the id, then the thread's error information.
    virtual HRESULT SetErrorInfoFromMessage(ULONG messageId, const std::string& text) = 0;

protected:
    ~IErrorReporter() = default;
};
