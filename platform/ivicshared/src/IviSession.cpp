// The C entry points. No exception leaves them: allocation failures become IVI_ERROR_OUT_OF_MEMORY.

#include "RecordedError.h"
#include "SessionTable.h"

#include <ivicshared/ivisession.h>

#include <new>

// C linkage keeps the names unmangled, and default visibility exports them even when the library
// is built with hidden symbols.
#define IVICSHARED_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// The error recorded without a session (VI_NULL) belongs to the calling thread, so that two threads
// failing to open sessions at once each read back their own failure.
CRecordedError& ThreadError()
{
    // Constructed at a thread's first use and reached by that thread alone, so it needs no mutex,
    // unlike the errors kept in sessions.
    thread_local CRecordedError error;
    return error;
}

// Runs op(session, held, keep) on the session of vi (CSessionTable::With); IVI_ERROR_INVALID_SESSION_HANDLE when vi
// names none.
template <class Op>
ViStatus OnSession(ViSession vi, Op op)
{
    try {
        // With holds the table's mutex while op runs. An exception from op unwinds through With,
        // which releases the mutex before the handler below is reached.
        return CSessionTable::Instance().With(vi, op);
    } catch (const std::bad_alloc&) {
        return IVI_ERROR_OUT_OF_MEMORY;
    }
}

} // namespace

IVICSHARED_EXPORT ViStatus IviSession_New(ViSession* vi)
{
    if (!vi)
        return IVI_ERROR_NULL_POINTER;
    *vi = VI_NULL;
    // Add writes the handle only on success, so after a failure the caller reads VI_NULL.
    return CSessionTable::Instance().Add(vi);
}

IVICSHARED_EXPORT ViStatus IviSession_Dispose(ViSession vi)
{
    // Goes to the table directly because the entry has to be erased as well as the session ended.
    return CSessionTable::Instance().Dispose(vi);
}

IVICSHARED_EXPORT ViStatus IviSession_Lock(ViSession vi, ViBoolean* callerHasLock)
{
    // The one operation here that names held and keep: Lock may wait, and must then give up the
    // mutex and keep the session alive.
    return OnSession(vi, [&](CSession& s, CSession::Held& held, std::shared_ptr<CSession>& keep) {
        // Tested after the lookup, so an invalid handle fails even when the caller says it has the
        // lock.
        if (callerHasLock && *callerHasLock)
            return VI_SUCCESS;
        const ViStatus status = s.Lock(held, keep);
        // The flag changes only on success; after a failure it still tells whether the caller owes
        // an Unlock.
        if (status == VI_SUCCESS && callerHasLock)
            *callerHasLock = VI_TRUE;
        return status;
    });
}

IVICSHARED_EXPORT ViStatus IviSession_Unlock(ViSession vi, ViBoolean* callerHasLock)
{
    // The pack takes held and keep unnamed, since this operation does not wait.
    return OnSession(vi, [&](CSession& s, auto&...) {
        if (callerHasLock && !*callerHasLock)
            return VI_SUCCESS;
        const ViStatus status = s.Unlock();
        if (status == VI_SUCCESS && callerHasLock)
            *callerHasLock = VI_FALSE;
        return status;
    });
}

IVICSHARED_EXPORT ViStatus IviSession_SetDataPtr(ViSession vi, ViAddr dataPtr)
{
    return OnSession(vi, [&](CSession& s, auto&...) { return s.SetData(dataPtr); });
}

IVICSHARED_EXPORT ViStatus IviSession_GetDataPtr(ViSession vi, ViAddr* dataPtr)
{
    // Checked before the lookup, so a null pointer is reported even with an invalid handle.
    if (!dataPtr)
        return IVI_ERROR_NULL_POINTER;
    return OnSession(vi, [&](CSession& s, auto&...) { return s.GetData(dataPtr); });
}

IVICSHARED_EXPORT ViStatus IviSession_SetError(ViSession vi, ViStatus errorCode, ViConstString description)
{
    if (vi == VI_NULL) {
        // This path bypasses OnSession, so it has to catch the failed allocation of the text copy
        // itself.
        try {
            ThreadError().Set(errorCode, description);
            return VI_SUCCESS;
        } catch (const std::bad_alloc&) {
            return IVI_ERROR_OUT_OF_MEMORY;
        }
    }
    return OnSession(vi, [&](CSession& s, auto&...) { return s.SetError(errorCode, description); });
}

IVICSHARED_EXPORT ViStatus IviSession_GetError(ViSession vi, ViInt32 bufferSize, ViStatus* errorCode,
                                               ViChar description[])
{
    // Needs no try block: delivery copies into the caller's buffer and allocates nothing.
    if (vi == VI_NULL)
        return ThreadError().Deliver(bufferSize, errorCode, description);
    return OnSession(vi, [&](CSession& s, auto&...) { return s.GetError(bufferSize, errorCode, description); });
}

IVICSHARED_EXPORT ViStatus IviSession_ClearError(ViSession vi)
{
    if (vi == VI_NULL) {
        ThreadError().Clear();
        return VI_SUCCESS;
    }
    return OnSession(vi, [](CSession& s, auto&...) { return s.ClearError(); });
}
