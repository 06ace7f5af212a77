// Opening and closing sessions, the session lock, and the error functions. The lock and the recorded error are the
// session library's: those functions hand the caller's arguments to it and return its status as it is.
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
    return IviSession_Lock(vi, CallerHasLock);
}

ViStatus dorvex_UnlockSession(ViSession vi, ViBoolean* CallerHasLock)
{
    return IviSession_Unlock(vi, CallerHasLock);
}

ViStatus dorvex_error_message(ViSession vi, ViStatus ErrorCode, ViChar ErrorMessage[])
{
    return ErrorMessageImpl(vi, ErrorCode, ErrorMessage);
}

ViStatus dorvex_GetError(ViSession vi, ViStatus* ErrorCode, ViInt32 BufferSize, ViChar Description[])
{
    return IviSession_GetError(vi, BufferSize, ErrorCode, Description);
}

ViStatus dorvex_ClearError(ViSession vi)
{
    return IviSession_ClearError(vi);
}
