// Reading and writing bytes directly on the instrument session.
#include "c_api/bridge/MemberCall.h"
#include "c_api/include/dorvex.h"
#include "com/interfaces/DorvexInterfaces.h"
#include "com/driver/IDirectPartRead.h"

#include <comlib/comlib.h>
#include <visacom/VisaCom.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// A size the caller passed that no transfer can have, named with its function and parameter.
ViStatus InvalidSize(ViSession vi, const char* function, const char* parameter, ViInt64 size)
{
    char text[128];
    // A size of -5 given to viRead yields "Invalid value '-5' for method 'viRead', parameter
    // 'BufferSize'."; snprintf cuts a longer text to fit the array.
    std::snprintf(text, sizeof text, "Invalid value '%lld' for method '%s', parameter '%s'.",
                  static_cast<long long>(size), function, parameter);
    return SetSessionError(vi, IVI_ERROR_INVALID_VALUE, text);
}

} // namespace

// Reads with one count-limited read of the session, under its time-out, so bytes beyond the caller's buffer stay with
// the instrument for the next call instead of being dropped.
ViStatus dorvex_viRead(ViSession vi, ViInt32 BufferSize, ViByte Buffer[], ViInt64* ReturnCount)
{
    if (ReturnCount == nullptr)
        return SetSessionError(vi, IVI_ERROR_NULL_POINTER, "Parameter ReturnCount is VI_NULL.");
    if (BufferSize < 0)
        return InvalidSize(vi, "viRead", "BufferSize", BufferSize);
    // A null buffer is accepted with size 0, and the read still goes to the driver.
    if (Buffer == nullptr && BufferSize > 0)
        return SetSessionError(vi, IVI_ERROR_NULL_POINTER, "Parameter Buffer is VI_NULL.");
    CComPtr<IDirectPartRead> reader;
    const ViStatus status = GetSessionInterface(vi, &reader);
    if (status != VI_SUCCESS)
        return status;
    LONG read = 0;
    ClearThreadErrorInfo();
    const HRESULT hr = reader->ReadPart(BufferSize, Buffer, &read);
    // Only failures are mapped and leave ReturnCount untouched; a success code other than S_OK
    // also ends as VI_SUCCESS.
    if (FAILED(hr))
        return HResultToStatus(vi, hr);
    *ReturnCount = read;
    return VI_SUCCESS;
}

// Copies the caller's bytes into a SAFEARRAY for the driver's WriteBytes and returns the count
// that the driver reports.
ViStatus dorvex_viWrite(ViSession vi, ViInt64 Count, ViByte Buffer[], ViInt64* ReturnCount)
{
    if (ReturnCount == nullptr)
        return SetSessionError(vi, IVI_ERROR_NULL_POINTER, "Parameter ReturnCount is VI_NULL.");
    if (Count < 0)
        return InvalidSize(vi, "viWrite", "Count", Count);
    if (Buffer == nullptr && Count > 0)
        return SetSessionError(vi, IVI_ERROR_NULL_POINTER, "Parameter Buffer is VI_NULL.");
    CComPtr<IDorvexSystem> system;
    ViStatus status = GetSessionInterface(vi, &system);
    if (status != VI_SUCCESS)
        return status;
    // One call passes at most 2147483647 bytes: of a Count of 3000000000 only that many are
    // copied, so the caller must compare ReturnCount with Count. The cap also keeps the cast to
    // ULONG lossless.
    const ViInt64 count = std::min<ViInt64>(Count, 0x7FFFFFFF);
    CComSafeArrayHolder array;
    if (!array.CreateVector(VT_UI1, 0, static_cast<ULONG>(count)))
        return SetSessionError(vi, IVI_ERROR_OUT_OF_MEMORY, "Could not allocate necessary memory.");
    // With nothing to copy, Buffer may be null and must not reach memcpy; the empty array is still
    // passed on.
    if (count > 0) {
        // The inner block destroys this access object before the array goes to the driver.
        CComSafeArrayAccess<BYTE> bytes(array);
        if (!bytes.Succeeded())
            return SetSessionError(vi, IVI_ERROR_OUT_OF_MEMORY, "Could not allocate necessary memory.");
        std::memcpy(bytes.Data(), Buffer, static_cast<std::size_t>(count));
    }
    // WriteBytes takes the address of a SAFEARRAY pointer, so it gets a local copy instead of the
    // holder's own.
    SAFEARRAY* passed = array;
    LONGLONG written = 0;
    ClearThreadErrorInfo();
    status = HResultToStatus(vi, system->WriteBytes(&passed, &written));
    // A positive status is a warning and still delivers the count; a negative one leaves
    // ReturnCount as it was.
    if (status >= 0)
        *ReturnCount = written;
    return status;
}
