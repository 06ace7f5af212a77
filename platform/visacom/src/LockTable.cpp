/*
 * Grants exclusive and shared locks on named resources to the sessions of this process. Acquire
 * waits on one condition variable until its request can be granted, then counts a nesting level.
 * Release and ReleaseAll take levels back and wake the waiters, and CheckAccess answers without
 * waiting for a lock to be released. One mutex guards the whole table. Session pointers serve as
 * identities and are not dereferenced.
 */
#include "LockTable.h"

#include <visacom/VisaComTypes.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>

namespace {

// Nesting levels that one session holds on one resource; both kinds can be above zero at once.
struct Holder {
    int exclusive = 0;
    int shared = 0;
};

struct ResourceLocks {
    std::map<const void*, Holder> holders;
    // The key that the current sharers have in common, set when the first of them takes its lock.
    std::string sharedKey;

    const void* ExclusiveOwner() const
    {
        for (const auto& [session, h] : holders)
            if (h.exclusive > 0)
                return session;
        return nullptr;
    }
    bool SharedByOthers(const void* session) const
    {
        for (const auto& [s, h] : holders)
            if (s != session && h.shared > 0)
                return true;
        return false;
    }
};

} // namespace

struct CVisaLockTable::Impl {
    std::mutex mutex;
    std::condition_variable changed;
    std::map<std::string, ResourceLocks> resources;
    unsigned long nextKey = 1;
};

CVisaLockTable& CVisaLockTable::Instance()
{
    static CVisaLockTable table;
    return table;
}

CVisaLockTable::Impl& CVisaLockTable::State()
{
    static Impl* impl = new Impl; // outlives every session, also those released during exit
    return *impl;
}

HRESULT CVisaLockTable::Acquire(const std::string& resource, const void* session, LONG type, LONG timeoutMs,
                                const std::string& requestedKey, std::string& accessKey)
{
    if (type != EXCLUSIVE_LOCK && type != SHARED_LOCK)
        return VISA_E_INV_ACC_MODE;
    Impl& s = State();
    std::unique_lock lock(s.mutex);
    auto grantable = [&]() {
        // operator[] creates the entry while a request waits, so an entry can exist without
        // holders; CheckAccess allows for that.
        ResourceLocks& r = s.resources[resource];
        const void* owner = r.ExclusiveOwner();
        if (owner && owner != session)
            return false;
        if (type == EXCLUSIVE_LOCK)
            return !r.SharedByOthers(session);
        // A session joins other sharers only with their key, also when it already holds a shared
        // lock itself. An empty key never joins.
        return !r.SharedByOthers(session) || (!requestedKey.empty() && requestedKey == r.sharedKey);
    };
    // A time-out of 0 tests the condition without waiting for a change.
    if (timeoutMs < 0) {
        s.changed.wait(lock, grantable);
    } else if (!s.changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), grantable)) {
        return VISA_E_RSRC_LOCKED;
    }
    ResourceLocks& r = s.resources[resource];
    Holder& h = r.holders[session];
    if (type == EXCLUSIVE_LOCK) {
        accessKey.clear();
        return ++h.exclusive > 1 ? VISA_S_NESTED_EXCLUSIVE : S_OK;
    }
    // The first shared lock fixes the key. A nested one gets that key back, whatever it requested.
    if (!r.SharedByOthers(session) && h.shared == 0)
        r.sharedKey = requestedKey.empty() ? "visacom-key-" + std::to_string(s.nextKey++) : requestedKey;
    accessKey = r.sharedKey;
    return ++h.shared > 1 ? VISA_S_NESTED_SHARED : S_OK;
}

HRESULT CVisaLockTable::Release(const std::string& resource, const void* session)
{
    Impl& s = State();
    std::lock_guard lock(s.mutex);
    auto r = s.resources.find(resource);
    if (r == s.resources.end())
        return VISA_E_SESN_NLOCKED;
    auto h = r->second.holders.find(session);
    if (h == r->second.holders.end())
        return VISA_E_SESN_NLOCKED;
    if (h->second.exclusive > 0)
        --h->second.exclusive;
    else if (h->second.shared > 0)
        --h->second.shared;
    else
        return VISA_E_SESN_NLOCKED;
    if (h->second.exclusive == 0 && h->second.shared == 0)
        r->second.holders.erase(h);
    if (r->second.holders.empty())
        s.resources.erase(r);
    // All are woken, because waiters for different resources share one condition variable and a
    // single wake-up could reach the wrong one.
    s.changed.notify_all();
    return S_OK;
}

void CVisaLockTable::ReleaseAll(const std::string& resource, const void* session)
{
    Impl& s = State();
    std::lock_guard lock(s.mutex);
    auto r = s.resources.find(resource);
    if (r == s.resources.end())
        return;
    r->second.holders.erase(session);
    if (r->second.holders.empty())
        s.resources.erase(r);
    s.changed.notify_all();
}

HRESULT CVisaLockTable::CheckAccess(const std::string& resource, const void* session)
{
    Impl& s = State();
    std::lock_guard lock(s.mutex);
    auto r = s.resources.find(resource);
    if (r == s.resources.end() || r->second.holders.empty())
        return S_OK;
    const void* owner = r->second.ExclusiveOwner();
    if (owner)
        return owner == session ? S_OK : VISA_E_RSRC_LOCKED;
    // No exclusive owner, but shared by someone: only a session that shares too may pass.
    auto h = r->second.holders.find(session);
    return h != r->second.holders.end() && h->second.shared > 0 ? S_OK : VISA_E_RSRC_LOCKED;
}
