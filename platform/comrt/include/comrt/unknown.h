// IUnknown and IClassFactory.
#pragma once

#include <comrt/guid.h>
#include <comrt/hresult.h>

struct IUnknown {
    static constexpr IID iid = MakeGuid("{00000000-0000-0000-C000-000000000046}");
    virtual HRESULT QueryInterface(REFIID riid, void** ppvObject) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

    // Typed form: q->QueryInterface(&p) asks for uuidof<Q>().
    template <class Q>
    HRESULT QueryInterface(Q** pp)
    {
        return QueryInterface(uuidof<Q>(), reinterpret_cast<void**>(pp));
    }

protected:
    // Not virtual: a virtual destructor would take table slots that COM's binary layout does not have. Objects die
    // through Release, which deletes the most-derived type; protected so that nothing deletes an interface.
    ~IUnknown() = default;
};
typedef IUnknown* LPUNKNOWN;
inline constexpr const IID& IID_IUnknown = IUnknown::iid;

struct IClassFactory : IUnknown {
    static constexpr IID iid = MakeGuid("{00000001-0000-0000-C000-000000000046}");
    virtual HRESULT CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppvObject) = 0;
    virtual HRESULT LockServer(BOOL fLock) = 0;
};
typedef IClassFactory* LPCLASSFACTORY;
inline constexpr const IID& IID_IClassFactory = IClassFactory::iid;
