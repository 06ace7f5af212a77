/* IVI C shared components: numbered IVI-C sessions with a re-entrant lock, one data pointer and the last
 * recorded error each. Handles are never reused within a process. Every function is thread-safe. */
#pragma once

#include <ivicshared/ivistatus.h>
#include <ivicshared/visatype.h>

/* Unlock by a thread that does not hold the session's lock. */
#define IVISESSION_ERROR_LOCK_NOT_HELD (IVI_SHARED_COMPONENT_ERROR_BASE + 0x0191)

#ifdef __cplusplus
extern "C" {
#endif

/* A new session with a non-zero handle, a null data pointer and no error. */
ViStatus IviSession_New(ViSession* vi);

/* Ends the session. It first waits until no other thread holds the lock (the holder itself may dispose);
 * threads waiting for the lock then fail with IVI_ERROR_INVALID_SESSION_HANDLE, like every later call. */
ViStatus IviSession_Dispose(ViSession vi);

/* Blocks until the calling thread holds the lock; re-entrant for the holder, one Unlock per Lock.
 * callerHasLock may be VI_NULL. When it points to VI_TRUE nothing is taken again; otherwise it becomes
 * VI_TRUE once the lock is held. */
ViStatus IviSession_Lock(ViSession vi, ViBoolean* callerHasLock);

/* Releases one hold. callerHasLock may be VI_NULL. When it points to VI_FALSE nothing is released;
 * otherwise it becomes VI_FALSE once released. */
ViStatus IviSession_Unlock(ViSession vi, ViBoolean* callerHasLock);

ViStatus IviSession_SetDataPtr(ViSession vi, ViAddr dataPtr);
ViStatus IviSession_GetDataPtr(ViSession vi, ViAddr* dataPtr);

/* Records the error of a session, or with VI_NULL the calling thread's error apart from any session.
 * A null description records an empty text. */
ViStatus IviSession_SetError(ViSession vi, ViStatus errorCode, ViConstString description);

/* Returns the recorded error code (errorCode may be VI_NULL) and copies its text:
 * bufferSize 0 or a null description copies nothing and returns the size needed with the terminating NUL;
 * a negative bufferSize copies the whole text; a positive one too small copies what fits, NUL-terminated,
 * and returns the size needed. The recorded error is cleared once its whole text has been delivered, so
 * that a size query or a truncated copy can be followed by a call with a larger buffer. */
ViStatus IviSession_GetError(ViSession vi, ViInt32 bufferSize, ViStatus* errorCode, ViChar description[]);

ViStatus IviSession_ClearError(ViSession vi);

#ifdef __cplusplus
}
#endif
