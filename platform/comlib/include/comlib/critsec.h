// Critical-section wrappers, threading models and the scope lock.
#pragma once

#include <comrt/com.h>

#include <atomic>
#include <cstring>

// A critical section that is initialised explicitly; Init can fail (HRESULT of the Win32 error).
class CComCriticalSection {
public:
    CComCriticalSection() noexcept { std::memset(static_cast<void*>(&m_sec), 0, sizeof(m_sec)); }
    CComCriticalSection(const CComCriticalSection&) = delete;
    CComCriticalSection& operator=(const CComCriticalSection&) = delete;
    HRESULT Lock() noexcept
    {
        EnterCriticalSection(&m_sec);
        return S_OK;
    }
    HRESULT Unlock() noexcept
    {
        LeaveCriticalSection(&m_sec);
        return S_OK;
    }
    HRESULT Init() noexcept
    {
        if (!InitializeCriticalSectionAndSpinCount(&m_sec, 0))
            return HRESULT_FROM_WIN32(GetLastError());
        return S_OK;
    }
    HRESULT Term() noexcept
    {
        DeleteCriticalSection(&m_sec);
        return S_OK;
    }
    CRITICAL_SECTION m_sec;
};

// Initialised by its constructor (this form cannot fail) and deleted by its destructor.
class CComAutoCriticalSection : public CComCriticalSection {
public:
    CComAutoCriticalSection() noexcept { InitializeCriticalSection(&m_sec); }
    ~CComAutoCriticalSection() { CComCriticalSection::Term(); }

private:
    HRESULT Init();
    HRESULT Term();
};

// Remembers whether Init succeeded, so that Term (and the destructor) delete only what was initialised.
class CComSafeDeleteCriticalSection : public CComCriticalSection {
public:
    ~CComSafeDeleteCriticalSection() { Term(); }
    HRESULT Init() noexcept
    {
        HRESULT hr = CComCriticalSection::Init();
        if (SUCCEEDED(hr))
            m_bInitialized = true;
        return hr;
    }
    HRESULT Term() noexcept
    {
        if (!m_bInitialized)
            return S_OK;
        m_bInitialized = false;
        return CComCriticalSection::Term();
    }
    bool IsInitialized() const noexcept { return m_bInitialized; }

protected:
    bool m_bInitialized = false;
};

// As CComSafeDeleteCriticalSection, deleted only by its destructor.
class CComAutoDeleteCriticalSection : public CComSafeDeleteCriticalSection {
private:
    HRESULT Term();
};

class CComFakeCriticalSection {
public:
    HRESULT Lock() noexcept { return S_OK; }
    HRESULT Unlock() noexcept { return S_OK; }
    HRESULT Init() noexcept { return S_OK; }
    HRESULT Term() noexcept { return S_OK; }
    bool IsInitialized() const noexcept { return true; }
};

// Threading models: how the reference count moves and which lock an object gets. The count is atomic in every
// model, so an object may be released from any thread.
class CComAtomicReferenceCount {
public:
    static ULONG Increment(std::atomic<LONG>* p) noexcept { return static_cast<ULONG>(p->fetch_add(1) + 1); }
    static ULONG Decrement(std::atomic<LONG>* p) noexcept { return static_cast<ULONG>(p->fetch_sub(1) - 1); }
};

class CComMultiThreadModelNoCS : public CComAtomicReferenceCount {
public:
    typedef CComFakeCriticalSection AutoCriticalSection;
    typedef CComFakeCriticalSection AutoDeleteCriticalSection;
    typedef CComFakeCriticalSection CriticalSection;
    typedef CComMultiThreadModelNoCS ThreadModelNoCS;
};

class CComMultiThreadModel : public CComAtomicReferenceCount {
public:
    typedef CComAutoCriticalSection AutoCriticalSection;
    typedef CComAutoDeleteCriticalSection AutoDeleteCriticalSection;
    typedef CComCriticalSection CriticalSection;
    typedef CComMultiThreadModelNoCS ThreadModelNoCS;
};

class CComSingleThreadModel : public CComAtomicReferenceCount {
public:
    typedef CComFakeCriticalSection AutoCriticalSection;
    typedef CComFakeCriticalSection AutoDeleteCriticalSection;
    typedef CComFakeCriticalSection CriticalSection;
    typedef CComSingleThreadModel ThreadModelNoCS;
};

typedef CComMultiThreadModel CComObjectThreadModel;
typedef CComMultiThreadModel CComGlobalsThreadModel;

// Scope lock over anything with Lock()/Unlock().
template <class TLock>
class CComCritSecLock {
public:
    explicit CComCritSecLock(TLock& cs, bool bInitialLock = true) : m_cs(cs)
    {
        if (bInitialLock)
            Lock();
    }
    CComCritSecLock(const CComCritSecLock&) = delete;
    CComCritSecLock& operator=(const CComCritSecLock&) = delete;
    ~CComCritSecLock()
    {
        if (m_bLocked)
            Unlock();
    }
    HRESULT Lock()
    {
        HRESULT hr = m_cs.Lock();
        if (SUCCEEDED(hr))
            m_bLocked = true;
        return hr;
    }
    void Unlock()
    {
        if (m_bLocked) {
            m_cs.Unlock();
            m_bLocked = false;
        }
    }

private:
    TLock& m_cs;
    bool m_bLocked = false;
};
