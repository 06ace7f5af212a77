#pragma once

#include <utility>

#include <comrt/com.h>

// The element type of a register array of T (unsigned 8, 16, 32 or 64 bits).
template <class T>
struct RegisterElement;
template <>
struct RegisterElement<BYTE> {
    static constexpr VARTYPE vt = VT_UI1;
};
template <>
struct RegisterElement<USHORT> {
    static constexpr VARTYPE vt = VT_UI2;
};
template <>
struct RegisterElement<ULONG> {
    static constexpr VARTYPE vt = VT_UI4;
};
template <>
struct RegisterElement<ULONGLONG> {
    static constexpr VARTYPE vt = VT_UI8;
};

// An owning one-dimensional SAFEARRAY of T, kept locked while held so that its data stay put. The block moves of
// the memory interface fill it (moves in) or send it (moves out).
template <class T>
class CRegisterArray {
public:
    static constexpr VARTYPE vt = RegisterElement<T>::vt;

    CRegisterArray() = default;
    ~CRegisterArray() { Destroy(); }
    CRegisterArray(const CRegisterArray&) = delete;
    CRegisterArray& operator=(const CRegisterArray&) = delete;

    // A new zero-based array of count zeroed elements in place of the one held.
    HRESULT Create(ULONG count)
    {
        SAFEARRAY* created = SafeArrayCreateVector(vt, 0, count);
        if (created == nullptr) {
            return E_OUTOFMEMORY;
        }
        HRESULT hr = Attach(created);
        if (FAILED(hr)) {
            SafeArrayDestroy(created);
        }
        return hr;
    }

    // Takes ownership of psa in place of the array held. A null, multi-dimensional or foreign-typed array fails
    // with E_INVALIDARG before anything is given up: the array held stays, and psa stays the caller's.
    HRESULT Attach(SAFEARRAY* psa)
    {
        VARTYPE type = VT_EMPTY;
        if (psa == nullptr || SafeArrayGetDim(psa) != 1 || FAILED(SafeArrayGetVartype(psa, &type)) || type != vt) {
            return E_INVALIDARG;
        }
        HRESULT hr = SafeArrayLock(psa);
        if (FAILED(hr)) {
            return hr;
        }
        hr = Destroy();
        if (FAILED(hr)) {
            SafeArrayUnlock(psa);
            return hr;
        }
        m_psa = psa;
        return S_OK;
    }

    // Gives the array up, unlocked, to the caller.
    SAFEARRAY* Detach()
    {
        if (m_psa != nullptr) {
            SafeArrayUnlock(m_psa);
        }
        return std::exchange(m_psa, nullptr);
    }

    HRESULT Destroy()
    {
        if (m_psa == nullptr) {
            return S_OK;
        }
        SafeArrayUnlock(m_psa);
        HRESULT hr = SafeArrayDestroy(m_psa);
        if (FAILED(hr)) {
            SafeArrayLock(m_psa); // still ours
            return hr;
        }
        m_psa = nullptr;
        return S_OK;
    }

    SAFEARRAY* Get() const { return m_psa; }
    ULONG GetCount() const { return m_psa != nullptr ? m_psa->rgsabound[0].cElements : 0; }
    T* Data() const { return m_psa != nullptr ? static_cast<T*>(m_psa->pvData) : nullptr; }
    T& operator[](ULONG i) const { return Data()[i]; }

private:
    SAFEARRAY* m_psa = nullptr;
};
