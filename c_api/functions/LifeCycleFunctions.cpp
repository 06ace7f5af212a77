// Opening and closing sessions, the session lock, and the error functions.
#include "c_api/bridge/SessionBridge.h"
#include "c_api/include/dorvex.h"
#include "c_api/status/ErrorMessage.h"

ViStatus dorvex_init(ViRsrc ResourceName, ViBoolean IdQuery, ViBoolean Reset, ViSession* vi)
{
    return InitWithOptionsImpl(ResourceName, IdQuery, Reset, "", vi);
}

ViStatus dorvex_InitWithOptions(ViRsrc ResourceName, ViBoolean IdQuery, ViBoolean Reset, ViConstString OptionString,
                                ViSession* vi)
{
    return InitWithOptionsImpl(ResourceName, IdQuery, Reset, OptionString, vi);
}

ViStatus dorvex_close(ViSession vi)
{
    return CloseImpl(vi);
}

ViStatus dorvex_LockSession(ViSession vi, ViBoolean* CallerHasLock)
{
    return RecordUnknownSession(vi, IviSession_Lock(vi, CallerHasLock));
}

ViStatus dorvex_UnlockSession(ViSession vi, ViBoolean* CallerHasLock)
{
    return RecordUnknownSession(vi, IviSession_Unlock(vi, CallerHasLock));
}

ViStatus dorvex_error_message(ViSession vi, ViStatus ErrorCode, ViChar ErrorMessage[])
{
    return ErrorMessageImpl(vi, ErrorCode, ErrorMessage);
}

ViStatus dorvex_GetError(ViSession vi, ViStatus* ErrorCode, ViInt32 BufferSize, ViChar Description[])
{
    return DeliverSessionError(vi, BufferSize, ErrorCode, Description);
}

ViStatus dorvex_ClearError(ViSession vi)
{
    return RecordUnknownSession(vi, IviSession_ClearError(vi));
}
