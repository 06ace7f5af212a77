// The COM object root (reference count, object lock, aggregation outer pointer) and the interface map that
// answers QueryInterface from a table.
//
//     class CThing : public CComObjectRootEx<CComMultiThreadModel>, public IThing, public ISupportErrorInfo {
//     public:
//         BEGIN_COM_MAP(CThing)
//             COM_INTERFACE_ENTRY(IThing)             // the first entry also answers IUnknown
//             COM_INTERFACE_ENTRY(ISupportErrorInfo)
//         END_COM_MAP()
//     };
//     CComObject<CThing>::CreateInstance(&p) or CComCreator<CComObject<CThing>>::CreateInstance(nullptr, iid, &pv)
#pragma once

#include <comlib/critsec.h>

#include <climits>

// One row of an interface map: the IID and either a cast from the object to the interface or a function that
// answers the request itself (aggregated inner objects). A row with a null piid ends the map.
struct _ATL_INTMAP_ENTRY {
    const IID* piid;
    IUnknown* (*cast)(void* pThis);
    HRESULT (*func)(void* pThis, REFIID riid, void** ppv);
};

class CComObjectRootBase {
public:
    CComObjectRootBase() noexcept = default;
    CComObjectRootBase(const CComObjectRootBase&) = delete;
    CComObjectRootBase& operator=(const CComObjectRootBase&) = delete;

    HRESULT FinalConstruct() { return S_OK; }
    void FinalRelease() {}
    HRESULT _AtlFinalConstruct() { return S_OK; }
    void _AtlFinalRelease() {}
    void SetVoid(void*) {}

    ULONG OuterAddRef() { return m_pOuterUnknown->AddRef(); }
    ULONG OuterRelease() { return m_pOuterUnknown->Release(); }
    HRESULT OuterQueryInterface(REFIID iid, void** ppvObject)
    {
        return m_pOuterUnknown->QueryInterface(iid, ppvObject);
    }

    // Answers from an interface map. IUnknown is the first row's interface (the object's identity).
    static HRESULT InternalQueryInterface(void* pThis, const _ATL_INTMAP_ENTRY* pEntries, REFIID iid, void** ppvObject)
    {
        if (!ppvObject)
            return E_POINTER;
        *ppvObject = nullptr;
        if (!pThis || !pEntries || !pEntries->piid)
            return E_UNEXPECTED;
        if (IsEqualIID(iid, IID_IUnknown) && pEntries->cast) {
            IUnknown* p = pEntries->cast(pThis);
            p->AddRef();
            *ppvObject = p;
            return S_OK;
        }
        for (const _ATL_INTMAP_ENTRY* e = pEntries; e->piid; ++e) {
            if (!IsEqualIID(*e->piid, iid))
                continue;
            if (e->func) {
                HRESULT hr = e->func(pThis, iid, ppvObject);
                if (hr != E_NOINTERFACE)
                    return hr;
                continue;
            }
            IUnknown* p = e->cast(pThis);
            p->AddRef();
            *ppvObject = p;
            return S_OK;
        }
        return E_NOINTERFACE;
    }

    std::atomic<LONG> m_dwRef{0};
    IUnknown* m_pOuterUnknown = nullptr; // the controlling object while aggregated
};

template <class ThreadModel>
class CComObjectRootEx : public CComObjectRootBase {
public:
    typedef ThreadModel _ThreadModel;
    typedef typename ThreadModel::AutoCriticalSection _CritSec;
    typedef typename ThreadModel::AutoDeleteCriticalSection _AutoDelCritSec;

    ULONG InternalAddRef() { return ThreadModel::Increment(&m_dwRef); }
    ULONG InternalRelease() { return ThreadModel::Decrement(&m_dwRef); }

    // Creation holds the count at 1 across FinalConstruct, so that a temporary reference taken and dropped there
    // cannot destroy the half-made object.
    void InternalFinalConstructAddRef() { InternalAddRef(); }
    void InternalFinalConstructRelease() { InternalRelease(); }

    // Initialises the object lock; E_OUTOFMEMORY when it cannot be made.
    HRESULT _AtlInitialConstruct()
    {
        HRESULT hr = m_critsec.Init();
        return FAILED(hr) ? E_OUTOFMEMORY : S_OK;
    }
    bool IsLockInitialized() const noexcept { return m_critsec.IsInitialized(); }

    // The object lock: recursive, held by one thread at a time.
    void Lock() { m_critsec.Lock(); }
    void Unlock() { m_critsec.Unlock(); }

    // Scope lock over this object's lock.
    class ObjectLock {
    public:
        explicit ObjectLock(CComObjectRootEx* p) : m_p(p)
        {
            if (m_p)
                m_p->Lock();
        }
        ObjectLock(const ObjectLock&) = delete;
        ObjectLock& operator=(const ObjectLock&) = delete;
        ~ObjectLock()
        {
            if (m_p)
                m_p->Unlock();
        }

    private:
        CComObjectRootEx* m_p;
    };

private:
    _AutoDelCritSec m_critsec;
};

typedef CComObjectRootEx<CComObjectThreadModel> CComObjectRoot;

// Keeps the count from reaching zero again while the destructor runs (a Release from FinalRelease).
inline constexpr LONG ComObjectDestroyingCount = -(INT32_MAX / 2);

#define BEGIN_COM_MAP(x)                                                               \
public:                                                                                \
    typedef x ComMapClass;                                                             \
    HRESULT QueryMapInterface(REFIID iid, void** ppvObject)                            \
    {                                                                                  \
        return this->InternalQueryInterface(this, GetComMapEntries(), iid, ppvObject); \
    }                                                                                  \
    IUnknown* GetRawUnknown()                                                          \
    {                                                                                  \
        return GetComMapEntries()[0].cast(this);                                       \
    }                                                                                  \
    IUnknown* GetUnknown()                                                             \
    {                                                                                  \
        return GetRawUnknown();                                                        \
    }                                                                                  \
    static const _ATL_INTMAP_ENTRY* GetComMapEntries()                                 \
    {                                                                                  \
        static const _ATL_INTMAP_ENTRY _entries[] = {
#define COM_INTERFACE_ENTRY(I) \
    {&::uuidof<I>(), [](void* p) -> IUnknown* { return static_cast<I*>(static_cast<ComMapClass*>(p)); }, nullptr},

#define COM_INTERFACE_ENTRY_IID(iid, I) \
    {&(iid), [](void* p) -> IUnknown* { return static_cast<I*>(static_cast<ComMapClass*>(p)); }, nullptr},

// Interface I reached through base I2 (when I is inherited more than once).
#define COM_INTERFACE_ENTRY2(I, I2) \
    {&::uuidof<I>(),                \
     [](void* p) -> IUnknown* { return static_cast<I*>(static_cast<I2*>(static_cast<ComMapClass*>(p))); }, nullptr},

#define COM_INTERFACE_ENTRY2_IID(iid, I, I2)                                                                       \
    {&(iid), [](void* p) -> IUnknown* { return static_cast<I*>(static_cast<I2*>(static_cast<ComMapClass*>(p))); }, \
     nullptr},

// Answered by an aggregated inner object held in member `punk` (an IUnknown*), when it is there.
#define COM_INTERFACE_ENTRY_AGGREGATE(iid, punk)                          \
    {&(iid), nullptr, [](void* p, REFIID riid, void** ppv) -> HRESULT {   \
         IUnknown* inner = static_cast<ComMapClass*>(p)->punk;            \
         return inner ? inner->QueryInterface(riid, ppv) : E_NOINTERFACE; \
     }},

#define END_COM_MAP()             \
    {                             \
        nullptr, nullptr, nullptr \
    }                             \
    }                             \
    ;                             \
    return _entries;              \
    }                             \
    ULONG AddRef() override = 0;  \
    ULONG Release() override = 0; \
    HRESULT QueryInterface(REFIID, void**) override = 0;

// Creation always holds the count across FinalConstruct; kept for source compatibility.
#define DECLARE_PROTECT_FINAL_CONSTRUCT()
#define DECLARE_GET_CONTROLLING_UNKNOWN()     \
public:                                       \
    virtual IUnknown* GetControllingUnknown() \
    {                                         \
        return GetUnknown();                  \
    }
