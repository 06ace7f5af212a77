// A plain IUnknown whose reference count the tests can read; it never deletes itself.
#pragma once

#include <comrt/com.h>

struct CountedUnknown : IUnknown {
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        if (riid != IID_IUnknown)
            return E_NOINTERFACE;
        *ppv = this;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
    virtual ~CountedUnknown() = default;
    ULONG refs = 1;
};
