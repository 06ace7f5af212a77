// The functions that take their output off one of the driver's lists. A record that does not fit the caller's buffer
// (a size query included) is kept for the session and handed out first next time, so "ask for the size, allocate,
// call again" gets it whole.
#include "c_api/bridge/KeptRecords.h"
#include "c_api/bridge/MemberCall.h"
#include "c_api/include/dorvex.h"

#include <ivi/driver.h>

#include <new>
#include <string>
#include <utility>

namespace {

ViStatus TakeFromList(ViSession vi, RecordList list, HRESULT (IIviDriverOperation::*member)(BSTR*), ViInt32 size,
                      ViChar* buffer) noexcept
{
    CComPtr<IIviDriverOperation> operation;
    ViStatus status = GetSessionInterface(vi, &operation);
    if (status != VI_SUCCESS)
        return status;
    try {
        std::string record;
        if (!TakeKeptRecord(vi, list, record)) {
            CComBSTR value;
            ClearThreadErrorInfo();
            status = HResultToStatus(vi, (operation.p->*member)(&value));
            if (status < 0)
                return status;
            record = NarrowFromBstr(value);
        }
        const ViStatus copied = CopyTextToBuffer(record, buffer, size);
        if (copied != VI_SUCCESS && !record.empty())
            KeepRecord(vi, list, std::move(record));
        return status != VI_SUCCESS ? status : copied;
    } catch (const std::bad_alloc&) {
        return SetSessionError(vi, IVI_ERROR_OUT_OF_MEMORY, "Could not allocate necessary memory.");
    }
}

} // namespace

ViStatus dorvex_GetNextCoercionRecord(ViSession vi, ViInt32 BufferSize, ViChar CoercionRecord[])
{
    return TakeFromList(vi, RecordList::CoercionRecords, &IIviDriverOperation::GetNextCoercionRecord, BufferSize,
                        CoercionRecord);
}

ViStatus dorvex_GetNextInterchangeWarning(ViSession vi, ViInt32 BufferSize, ViChar InterchangeWarning[])
{
    return TakeFromList(vi, RecordList::InterchangeWarnings, &IIviDriverOperation::GetNextInterchangeWarning,
                        BufferSize, InterchangeWarning);
}

ViStatus dorvex_ClearInterchangeWarnings(ViSession vi)
{
    const ViStatus status =
        CallInputs<IIviDriverOperation>(vi, &IIviDriverOperation::ClearInterchangeWarnings);
    if (status >= 0)
        DropKeptRecords(vi, RecordList::InterchangeWarnings);
    return status;
}
