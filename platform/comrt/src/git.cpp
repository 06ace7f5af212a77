// The process's global interface table.
#include <comrt/git.h>

#include "inproc_builtin.h"
#include "inproc_object.h"

#include <mutex>
#include <unordered_map>

namespace {

class GlobalInterfaceTable final : public ComRtStaticObject<IGlobalInterfaceTable> {
public:
    HRESULT RegisterInterfaceInGlobal(IUnknown* pUnk, REFIID, DWORD* pdwCookie) override
    {
        if (!pdwCookie)
            return E_INVALIDARG;
        *pdwCookie = 0;
        if (!pUnk)
            return E_INVALIDARG;
        std::lock_guard<std::mutex> lock(mutex_);
        // Cookies count up from 1 and are never reused; the table is full only after 2^32 - 1 registrations.
        if (next_ == 0)
            return E_OUTOFMEMORY;
        DWORD cookie = next_;
        try {
            entries_.emplace(cookie, pUnk);
        } catch (...) {
            return E_OUTOFMEMORY;
        }
        ++next_;
        pUnk->AddRef();
        *pdwCookie = cookie;
        return S_OK;
    }

    HRESULT RevokeInterfaceFromGlobal(DWORD dwCookie) override
    {
        IUnknown* held = nullptr;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            auto it = entries_.find(dwCookie);
            if (it == entries_.end())
                return E_INVALIDARG;
            held = it->second;
            entries_.erase(it);
        }
        held->Release(); // outside the lock: the object's destructor may use the table
        return S_OK;
    }

    HRESULT GetInterfaceFromGlobal(DWORD dwCookie, REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_INVALIDARG;
        *ppv = nullptr;
        IUnknown* held = nullptr;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            auto it = entries_.find(dwCookie);
            if (it == entries_.end())
                return E_INVALIDARG;
            held = it->second;
            held->AddRef(); // keeps it alive against a concurrent revoke while QueryInterface runs
        }
        HRESULT hr = held->QueryInterface(riid, ppv);
        held->Release();
        return hr;
    }

private:
    std::mutex mutex_;
    std::unordered_map<DWORD, IUnknown*> entries_;
    DWORD next_ = 1;
};

} // namespace

IUnknown* ComRtGlobalInterfaceTable()
{
    static auto* table = new GlobalInterfaceTable; // lives until the process ends, as its entries may
    return static_cast<IGlobalInterfaceTable*>(table);
}
