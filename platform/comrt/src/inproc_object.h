// Reference counting and QueryInterface for the runtime's own COM objects.
#pragma once

#include <comrt/unknown.h>

#include <atomic>
#include <type_traits>

// Objects start with one reference, owned by their creator; the last Release deletes them.
template <class First, class... Rest>
class ComRtObject : public First, public Rest... {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        if (riid == IID_IUnknown) {
            *ppv = static_cast<IUnknown*>(static_cast<First*>(this));
        } else if (!Match<First>(riid, ppv) && !(Match<Rest>(riid, ppv) || ...)) {
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return refs_.fetch_add(1, std::memory_order_relaxed) + 1; }
    ULONG Release() override
    {
        ULONG left = refs_.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (left == 0)
            delete this;
        return left;
    }

protected:
    virtual ~ComRtObject() = default;

private:
    template <class I>
    bool Match(REFIID riid, void** ppv)
    {
        if (riid != uuidof<I>())
            return false;
        *ppv = static_cast<I*>(this);
        return true;
    }
    std::atomic<ULONG> refs_{1};
};

// A process-wide object that lives until the process ends: counting is a no-op.
template <class First, class... Rest>
class ComRtStaticObject : public ComRtObject<First, Rest...> {
public:
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
};
