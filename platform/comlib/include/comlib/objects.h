// The most-derived object classes (CComObject, CComObjectNoLock, CComObjectCached, CComContainedObject,
// CComAggObject) and the creators that build them: lock first, then FinalConstruct with the count held at 1, then
// QueryInterface; any failure destroys the object.
#pragma once

#include <comlib/module.h>
#include <comlib/objroot.h>

#include <mutex>
#include <new>

// Runs the construction steps that follow `new`: object lock, FinalConstruct, _AtlFinalConstruct.
// An exception out of FinalConstruct counts as a failure (bad_alloc as E_OUTOFMEMORY).
template <class T>
HRESULT ComLibFinishConstruct(T* p) noexcept
{
    HRESULT hr = S_OK;
    p->InternalFinalConstructAddRef();
    try {
        hr = p->_AtlInitialConstruct();
        if (SUCCEEDED(hr))
            hr = p->FinalConstruct();
        if (SUCCEEDED(hr))
            hr = p->_AtlFinalConstruct();
    } catch (const std::bad_alloc&) {
        hr = E_OUTOFMEMORY;
    } catch (...) {
        hr = E_FAIL;
    }
    p->InternalFinalConstructRelease();
    return hr;
}

// `new T(pv)` without letting an exception out.
template <class T>
HRESULT ComLibNew(void* pv, T*& p) noexcept
{
    p = nullptr;
    try {
        p = new T(pv);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
    return S_OK;
}

// An object that holds the module while it lives.
template <class Base>
class CComObject final : public Base {
public:
    typedef Base _BaseClass;
    explicit CComObject(void* = nullptr) { _pAtlModule->Lock(); }
    ~CComObject()
    {
        this->m_dwRef = ComObjectDestroyingCount;
        this->FinalRelease();
        this->_AtlFinalRelease();
        _pAtlModule->Unlock();
    }
    ULONG AddRef() override { return this->InternalAddRef(); }
    ULONG Release() override
    {
        ULONG l = this->InternalRelease();
        if (l == 0)
            delete this;
        return l;
    }
    HRESULT QueryInterface(REFIID iid, void** ppvObject) override { return this->QueryMapInterface(iid, ppvObject); }
    template <class Q>
    HRESULT QueryInterface(Q** pp)
    {
        return QueryInterface(uuidof<Q>(), reinterpret_cast<void**>(pp));
    }

    // A constructed object with count 0 (the caller's first AddRef owns it); on failure nothing is left.
    static HRESULT CreateInstance(CComObject<Base>** pp) noexcept
    {
        if (!pp)
            return E_POINTER;
        *pp = nullptr;
        CComObject<Base>* p = nullptr;
        HRESULT hr = ComLibNew(nullptr, p);
        if (FAILED(hr))
            return hr;
        p->SetVoid(nullptr);
        hr = ComLibFinishConstruct(p);
        if (FAILED(hr)) {
            delete p;
            return hr;
        }
        *pp = p;
        return S_OK;
    }
};

// As CComObject, without holding the module (class factories, objects the module itself owns).
template <class Base>
class CComObjectNoLock final : public Base {
public:
    typedef Base _BaseClass;
    explicit CComObjectNoLock(void* = nullptr) {}
    ~CComObjectNoLock()
    {
        this->m_dwRef = ComObjectDestroyingCount;
        this->FinalRelease();
        this->_AtlFinalRelease();
    }
    ULONG AddRef() override { return this->InternalAddRef(); }
    ULONG Release() override
    {
        ULONG l = this->InternalRelease();
        if (l == 0)
            delete this;
        return l;
    }
    HRESULT QueryInterface(REFIID iid, void** ppvObject) override { return this->QueryMapInterface(iid, ppvObject); }
};

// An object the module keeps for its whole life (a cached class factory). The module's own reference does not hold
// the module; the first client reference beside it does, until the client's last reference goes.
template <class Base>
class CComObjectCached final : public Base {
public:
    typedef Base _BaseClass;
    explicit CComObjectCached(void* = nullptr) {}
    ~CComObjectCached()
    {
        this->m_dwRef = ComObjectDestroyingCount;
        this->FinalRelease();
        this->_AtlFinalRelease();
    }
    // The count's step and the module's lock move together, so the module never reads unlocked while a client
    // holds the object.
    ULONG AddRef() override
    {
        std::lock_guard<std::mutex> guard(m_cached);
        ULONG l = this->InternalAddRef();
        if (l == 2)
            _pAtlModule->Lock();
        return l;
    }
    ULONG Release() override
    {
        ULONG l = 0;
        {
            std::lock_guard<std::mutex> guard(m_cached);
            l = this->InternalRelease();
            if (l == 1)
                _pAtlModule->Unlock();
        }
        if (l == 0)
            delete this;
        return l;
    }
    HRESULT QueryInterface(REFIID iid, void** ppvObject) override { return this->QueryMapInterface(iid, ppvObject); }

private:
    std::mutex m_cached;
};

// The aggregated part of an object: every IUnknown call goes to the controlling (outer) object.
template <class Base>
class CComContainedObject : public Base {
public:
    typedef Base _BaseClass;
    explicit CComContainedObject(void* pv) { this->m_pOuterUnknown = static_cast<IUnknown*>(pv); }
    ULONG AddRef() override { return this->OuterAddRef(); }
    ULONG Release() override { return this->OuterRelease(); }
    HRESULT QueryInterface(REFIID iid, void** ppvObject) override { return this->OuterQueryInterface(iid, ppvObject); }
    template <class Q>
    HRESULT QueryInterface(Q** pp)
    {
        return QueryInterface(uuidof<Q>(), reinterpret_cast<void**>(pp));
    }
    IUnknown* GetControllingUnknown() { return this->m_pOuterUnknown; }
};

// An object created inside an outer one. Its own IUnknown (this class) owns the lifetime and answers IUnknown with
// itself; every other interface comes from the contained object, whose IUnknown calls go to the outer object.
template <class contained>
class CComAggObject final : public IUnknown,
                            public CComObjectRootEx<typename contained::_ThreadModel::ThreadModelNoCS> {
    typedef CComObjectRootEx<typename contained::_ThreadModel::ThreadModelNoCS> Root;

public:
    typedef contained _BaseClass;
    explicit CComAggObject(void* pv) : m_contained(pv) { _pAtlModule->Lock(); }
    ~CComAggObject()
    {
        this->m_dwRef = ComObjectDestroyingCount;
        FinalRelease();
        _pAtlModule->Unlock();
    }

    HRESULT _AtlInitialConstruct()
    {
        HRESULT hr = m_contained._AtlInitialConstruct();
        if (SUCCEEDED(hr))
            hr = Root::_AtlInitialConstruct();
        return hr;
    }
    HRESULT FinalConstruct() { return m_contained.FinalConstruct(); }
    HRESULT _AtlFinalConstruct() { return m_contained._AtlFinalConstruct(); }
    void FinalRelease()
    {
        m_contained.FinalRelease();
        m_contained._AtlFinalRelease();
    }

    ULONG AddRef() override { return this->InternalAddRef(); }
    ULONG Release() override
    {
        ULONG l = this->InternalRelease();
        if (l == 0)
            delete this;
        return l;
    }
    HRESULT QueryInterface(REFIID iid, void** ppvObject) override
    {
        if (!ppvObject)
            return E_POINTER;
        *ppvObject = nullptr;
        if (IsEqualIID(iid, IID_IUnknown)) {
            *ppvObject = static_cast<IUnknown*>(this);
            AddRef();
            return S_OK;
        }
        return m_contained.QueryMapInterface(iid, ppvObject);
    }

    // A constructed aggregate with count 0; pUnkOuter is required.
    static HRESULT CreateInstance(IUnknown* pUnkOuter, CComAggObject<contained>** pp) noexcept
    {
        if (!pp)
            return E_POINTER;
        *pp = nullptr;
        if (!pUnkOuter)
            return E_INVALIDARG;
        CComAggObject<contained>* p = nullptr;
        HRESULT hr = ComLibNew(pUnkOuter, p);
        if (FAILED(hr))
            return hr;
        hr = ComLibFinishConstruct(p);
        if (FAILED(hr)) {
            delete p;
            return hr;
        }
        *pp = p;
        return S_OK;
    }

    CComContainedObject<contained> m_contained;
};

// Creates T1(pv), finishes construction and hands out riid; any failure destroys the object.
template <class T1>
class CComCreator {
public:
    static HRESULT CreateInstance(void* pv, REFIID riid, void** ppv) noexcept
    {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        T1* p = nullptr;
        HRESULT hr = ComLibNew(pv, p);
        if (FAILED(hr))
            return hr;
        p->SetVoid(pv);
        hr = ComLibFinishConstruct(p);
        if (SUCCEEDED(hr))
            hr = p->QueryInterface(riid, ppv);
        if (FAILED(hr))
            delete p;
        return hr;
    }
};

// T1 without an outer object, T2 with one.
template <class T1, class T2>
class CComCreator2 {
public:
    static HRESULT CreateInstance(void* pv, REFIID riid, void** ppv) noexcept
    {
        return pv == nullptr ? T1::CreateInstance(nullptr, riid, ppv) : T2::CreateInstance(pv, riid, ppv);
    }
};

template <HRESULT hr>
class CComFailCreator {
public:
    static HRESULT CreateInstance(void*, REFIID, void** ppv) noexcept
    {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        return hr;
    }
};

#define DECLARE_AGGREGATABLE(x) \
public:                         \
    typedef CComCreator2<CComCreator<CComObject<x>>, CComCreator<CComAggObject<x>>> _CreatorClass;
#define DECLARE_NOT_AGGREGATABLE(x) \
public:                             \
    typedef CComCreator2<CComCreator<CComObject<x>>, CComFailCreator<CLASS_E_NOAGGREGATION>> _CreatorClass;
#define DECLARE_ONLY_AGGREGATABLE(x) \
public:                              \
    typedef CComCreator2<CComFailCreator<E_FAIL>, CComCreator<CComAggObject<x>>> _CreatorClass;
