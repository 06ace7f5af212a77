// Self-test, error query and revision query: numbers passed in and out, and fixed 256-character text buffers.
#include "c_api/bridge/MemberCall.h"
#include "c_api/include/dorvex.h"

#include <ivi/driver.h>

namespace {

constexpr ViInt32 kTextBufferSize = 256;

// SelfTest and ErrorQuery: the caller's number goes in and is replaced by the member's when it succeeded; the
// message starts empty, so the caller's buffer is only written.
template <class Number>
ViStatus CallNumberAndText(ViSession vi, const char* nullText, Number* number, ViChar* text,
                           HRESULT (IIviDriverUtility::*member)(LONG*, BSTR*)) noexcept
{
    if (number == nullptr)
        return SetSessionError(vi, IVI_ERROR_NULL_POINTER, nullText);
    CComPtr<IIviDriverUtility> utility;
    const ViStatus status = GetSessionInterface(vi, &utility);
    if (status != VI_SUCCESS)
        return status;
    LONG value = *number;
    CComBSTR message;
    ClearThreadErrorInfo();
    const ViStatus mapped = HResultToStatus(vi, (utility.p->*member)(&value, &message));
    if (mapped < 0)
        return mapped;
    *number = static_cast<Number>(value); // a 16-bit test result keeps the low 16 bits
    const ViStatus copied = CopyBstrToBuffer(message, text, kTextBufferSize);
    return mapped != VI_SUCCESS ? mapped : copied;
}

} // namespace

ViStatus dorvex_self_test(ViSession vi, ViInt16* TestResult, ViChar TestMessage[])
{
    return CallNumberAndText(vi, "Parameter TestResult is VI_NULL.", TestResult, TestMessage,
                             &IIviDriverUtility::SelfTest);
}

ViStatus dorvex_error_query(ViSession vi, ViInt32* ErrorCode, ViChar ErrorMessage[])
{
    return CallNumberAndText(vi, "Parameter ErrorCode is VI_NULL.", ErrorCode, ErrorMessage,
                             &IIviDriverUtility::ErrorQuery);
}

ViStatus dorvex_revision_query(ViSession vi, ViChar DriverRevision[], ViChar FirmwareRevision[])
{
    CComPtr<IIviDriverIdentity> identity;
    const ViStatus status = GetSessionInterface(vi, &identity);
    if (status != VI_SUCCESS)
        return status;
    const ViStatus driver =
        CallStringOn(vi, *identity.p, &IIviDriverIdentity::get_Revision, kTextBufferSize, DriverRevision);
    if (driver < 0)
        return driver;
    return CallStringOn(vi, *identity.p, &IIviDriverIdentity::get_InstrumentFirmwareRevision, kTextBufferSize,
                        FirmwareRevision);
}
