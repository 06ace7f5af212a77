// CComPtr / CComQIPtr: owning interface pointers.
#pragma once

#include <comrt/com.h>

#include <memory>
#include <utility>

// Holds one counted reference in p: copying adds a reference, moving hands it over, and
// destruction releases it. Replacing operations swap the new pointer in before releasing the old
// one, so code that runs during that Release already sees the new state. Attach and Detach move a
// reference in or out without touching the count, and CComQIPtr builds on them to convert between
// interfaces.
template <class T>
class CComPtr {
public:
    CComPtr() noexcept = default;
    CComPtr(std::nullptr_t) noexcept {}
    CComPtr(T* lp) noexcept : p(lp)
    {
        // Adds a reference of its own, so the caller still owes the Release for its own; a
        // reference to be handed over goes through Attach instead.
        if (p)
            p->AddRef();
    }
    CComPtr(const CComPtr& lp) noexcept : CComPtr(lp.p) {}
    CComPtr(CComPtr&& lp) noexcept : p(std::exchange(lp.p, nullptr)) {}
    ~CComPtr() { Release(); }

    CComPtr& operator=(T* lp) noexcept
    {
        // AddRef comes before the old pointer's Release so that self-assignment is harmless: a
        // count of 1 goes to 2 and back to 1, never to 0.
        if (lp)
            lp->AddRef();
        T* old = std::exchange(p, lp);
        if (old)
            old->Release();
        return *this;
    }
    CComPtr& operator=(const CComPtr& lp) noexcept { return *this = lp.p; }
    CComPtr& operator=(CComPtr&& lp) noexcept
    {
        if (this != std::addressof(lp)) {
            // The inner exchange empties lp and the outer one installs its pointer, so the
            // reference moves without a count change.
            T* old = std::exchange(p, std::exchange(lp.p, nullptr));
            if (old)
                old->Release();
        }
        return *this;
    }
    CComPtr& operator=(std::nullptr_t) noexcept
    {
        Release();
        return *this;
    }

    // Lends the pointer without AddRef; it is only sure to stay valid while this holder keeps its
    // reference.
    operator T*() const noexcept { return p; }
    T& operator*() const noexcept { return *p; }
    T* operator->() const noexcept { return p; }
    // Address for an out-parameter; whatever was held is released first so that nothing leaks.
    T** operator&() noexcept
    {
        Release();
        return &p;
    }
    bool operator!() const noexcept { return p == nullptr; }

    void Release() noexcept
    {
        // p is cleared before the call, so if the object's destruction leads back to this holder,
        // it finds null and does not release twice.
        if (T* old = std::exchange(p, nullptr))
            old->Release();
    }
    void Attach(T* p2) noexcept
    {
        // Takes over the caller's reference without AddRef. Attaching the pointer already held
        // drops one of two references, so the caller must really own the one it passes.
        T* old = std::exchange(p, p2);
        if (old)
            old->Release();
    }
    // The caller takes over the reference and must release it.
    T* Detach() noexcept { return std::exchange(p, nullptr); }
    HRESULT CopyTo(T** ppT) const noexcept
    {
        if (!ppT)
            return E_POINTER;
        *ppT = p;
        // This reference belongs to the caller. An empty holder gives null and S_OK.
        if (p)
            p->AddRef();
        return S_OK;
    }
    template <class Q>
    HRESULT QueryInterface(Q** pp) const noexcept
    {
        if (!pp)
            return E_POINTER;
        *pp = nullptr;
        // An empty holder reports E_POINTER as well, but with *pp already set to null.
        if (!p)
            return E_POINTER;
        return p->QueryInterface(uuidof<Q>(), reinterpret_cast<void**>(pp));
    }
    HRESULT CoCreateInstance(REFCLSID rclsid, IUnknown* pUnkOuter = nullptr, DWORD dwClsContext = CLSCTX_ALL) noexcept
    {
        // Releasing first matters because the call below writes straight into p and would
        // otherwise overwrite a live reference.
        Release();
        return ::CoCreateInstance(rclsid, pUnkOuter, dwClsContext, uuidof<T>(), reinterpret_cast<void**>(&p));
    }
    // True when both pointers lead to the same COM identity (their IUnknown).
    bool IsEqualObject(IUnknown* pOther) const noexcept
    {
        if (!p && !pOther)
            return true;
        if (!p || !pOther)
            return false;
        // COM requires an object to return the same IUnknown pointer for each such query, so two
        // different interface pointers can be compared this way. Testing a keeps two failed
        // queries, both null, from counting as equal.
        IUnknown* a = nullptr;
        IUnknown* b = nullptr;
        p->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&a));
        pOther->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&b));
        bool same = a && a == b;
        if (a)
            a->Release();
        if (b)
            b->Release();
        return same;
    }

    T* p = nullptr;
};

// A CComPtr that fills itself by QueryInterface from any interface pointer.
template <class T, const IID* piid = &uuidof<T>()>
class CComQIPtr : public CComPtr<T> {
public:
    CComQIPtr() noexcept = default;
    CComQIPtr(std::nullptr_t) noexcept {}
    // The type already matches, so this only adds a reference and makes no query.
    CComQIPtr(T* lp) noexcept : CComPtr<T>(lp) {}
    CComQIPtr(const CComQIPtr& lp) noexcept : CComPtr<T>(lp.p) {}
    CComQIPtr(IUnknown* lp) noexcept
    {
        // An object without the interface leaves p null and the HRESULT is dropped, so callers
        // must test the pointer before use.
        if (lp)
            lp->QueryInterface(*piid, reinterpret_cast<void**>(&this->p));
    }
    template <class Q>
    requires(!std::is_same_v<Q, T> && !std::is_same_v<Q, IUnknown>) CComQIPtr(const CComPtr<Q>& lp)
    noexcept : CComQIPtr(static_cast<IUnknown*>(lp.p)) {}
    CComQIPtr& operator=(T* lp) noexcept
    {
        CComPtr<T>::operator=(lp);
        return *this;
    }
    CComQIPtr& operator=(const CComQIPtr& lp) noexcept
    {
        CComPtr<T>::operator=(lp.p);
        return *this;
    }
    CComQIPtr& operator=(IUnknown* lp) noexcept
    {
        // The query finishes before Attach releases the old pointer, so an object kept alive only
        // by this holder survives being assigned from its own other interface. The result already
        // carries a reference, hence Attach and not operator=. A failed query empties the holder.
        T* q = nullptr;
        if (lp)
            lp->QueryInterface(*piid, reinterpret_cast<void**>(&q));
        this->Attach(q);
        return *this;
    }
};

// IUnknown itself needs no QueryInterface to be held.
template <>
class CComQIPtr<IUnknown, &IID_IUnknown> : public CComPtr<IUnknown> {
public:
    CComQIPtr() noexcept = default;
    CComQIPtr(std::nullptr_t) noexcept {}
    CComQIPtr(IUnknown* lp) noexcept
    {
        // The query yields the object's identity pointer even when lp was converted from some
        // other interface, so p may differ from lp.
        if (lp)
            lp->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&p));
    }
    CComQIPtr(const CComQIPtr& lp) noexcept : CComPtr<IUnknown>(lp.p) {}
    CComQIPtr& operator=(IUnknown* lp) noexcept
    {
        IUnknown* q = nullptr;
        if (lp)
            lp->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&q));
        // The queried pointer comes with its own reference, which Attach takes over; a null lp
        // empties the holder.
        Attach(q);
        return *this;
    }
    CComQIPtr& operator=(const CComQIPtr& lp) noexcept
    {
        CComPtr<IUnknown>::operator=(lp.p);
        return *this;
    }
};
