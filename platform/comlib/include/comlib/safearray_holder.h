// Owners for SAFEARRAYs: CComSafeArrayHolder destroys the array it holds; CComSafeArrayAccess<T> keeps the data
// accessed (locked) for a scope.
#pragma once

#include <comrt/com.h>

#include <memory>
#include <utility>

// Manages a SAFEARRAY in two layers: the holder owns the array, while the access object borrows it
// and keeps its data locked. Arrays enter the holder through CreateVector, Attach, a move or
// operator&, and leave through Detach or Destroy. Declare an access object after the holder so
// that it unlocks first, because SafeArrayDestroy refuses a locked array.
class CComSafeArrayHolder {
public:
    CComSafeArrayHolder() noexcept = default;
    explicit CComSafeArrayHolder(SAFEARRAY* psa) noexcept : m_psa(psa) {}
    CComSafeArrayHolder(const CComSafeArrayHolder&) = delete;
    CComSafeArrayHolder& operator=(const CComSafeArrayHolder&) = delete;
    CComSafeArrayHolder(CComSafeArrayHolder&& other) noexcept : m_psa(other.Detach()) {}
    CComSafeArrayHolder& operator=(CComSafeArrayHolder&& other) noexcept
    {
        if (this != std::addressof(other))
            Attach(other.Detach());
        return *this;
    }
    ~CComSafeArrayHolder() { Destroy(); }

    // A one-dimensional array; false when it cannot be made.
    bool CreateVector(VARTYPE vt, LONG lLbound, ULONG cElements) noexcept
    {
        // If creation fails, Attach receives null, so the previous array is given up and the
        // holder ends up empty.
        Attach(SafeArrayCreateVector(vt, lLbound, cElements));
        return m_psa != nullptr;
    }
    SAFEARRAY* Get() const noexcept { return m_psa; }
    operator SAFEARRAY*() const noexcept { return m_psa; }
    SAFEARRAY* operator->() const noexcept { return m_psa; }
    // Address for an out-parameter; the array held is destroyed first.
    SAFEARRAY** operator&() noexcept
    {
        Destroy();
        return &m_psa;
    }
    void Attach(SAFEARRAY* psa) noexcept
    {
        // Attaching the pointer already held must do nothing; otherwise Destroy would free the
        // array and m_psa would dangle.
        if (psa != m_psa) {
            Destroy();
            m_psa = psa;
        }
    }
    // Ownership passes to the caller, who must destroy the array.
    SAFEARRAY* Detach() noexcept { return std::exchange(m_psa, nullptr); }
    HRESULT Destroy() noexcept
    {
        if (!m_psa)
            return S_OK;
        HRESULT hr = SafeArrayDestroy(m_psa);
        // After a failure, such as a locked array, the pointer is kept so that Destroy can be
        // called again.
        if (SUCCEEDED(hr))
            m_psa = nullptr;
        return hr;
    }

private:
    SAFEARRAY* m_psa = nullptr;
};

// SafeArrayAccessData for a scope. Check Succeeded() (or hr()) before touching Data().
template <class T>
class CComSafeArrayAccess {
public:
    explicit CComSafeArrayAccess(SAFEARRAY* psa) noexcept : m_psa(psa)
    {
        void* p = nullptr;
        m_hr = psa ? SafeArrayAccessData(psa, &p) : E_INVALIDARG;
        // The cast is unchecked: T must match the array's element type.
        m_data = static_cast<T*>(p);
    }
    CComSafeArrayAccess(const CComSafeArrayAccess&) = delete;
    CComSafeArrayAccess& operator=(const CComSafeArrayAccess&) = delete;
    ~CComSafeArrayAccess()
    {
        // Unlocks only what the constructor locked; a null or refused array has no lock to give
        // back.
        if (SUCCEEDED(m_hr))
            SafeArrayUnaccessData(m_psa);
    }
    bool Succeeded() const noexcept { return SUCCEEDED(m_hr); }
    HRESULT hr() const noexcept { return m_hr; }
    T* Data() const noexcept { return m_data; }
    // Counts from zero whatever the lower bound, without a range check: with lower bound 1,
    // element 1 is [0].
    T& operator[](size_t i) const noexcept { return m_data[i]; }

private:
    SAFEARRAY* m_psa;
    T* m_data = nullptr;
    HRESULT m_hr;
};
