// The in-process table of resource locks: exclusive locks belong to one session, shared locks to every session
// that presents the same access key. Locks nest; a session's locks go when it closes.
#pragma once

#include <comrt/types.h>

#include <string>

class CVisaLockTable {
public:
    static CVisaLockTable& Instance();

    // exclusive or shared; waits up to timeoutMs (negative: forever) for the resource to become free.
    // A shared lock's key is requestedKey, or a new one when that is empty. S_OK, VISA_S_NESTED_*,
    // VISA_E_RSRC_LOCKED (still held by others at the deadline) or VISA_E_INV_ACC_MODE.
    HRESULT Acquire(const std::string& resource, const void* session, LONG type, LONG timeoutMs,
                    const std::string& requestedKey, std::string& accessKey);
    // One level: the exclusive lock first, then the shared one. VISA_E_SESN_NLOCKED when neither is held.
    HRESULT Release(const std::string& resource, const void* session);
    void ReleaseAll(const std::string& resource, const void* session);
    // S_OK when no other session's lock keeps this session from the resource, else VISA_E_RSRC_LOCKED.
    HRESULT CheckAccess(const std::string& resource, const void* session);

private:
    CVisaLockTable() = default;
    struct Impl;
    Impl& State();
};
