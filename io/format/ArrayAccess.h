#pragma once
// Scoped access to a SAFEARRAY's data: released on every path, and the release's own
// result is available to the caller that wants it.

#include <comrt/com.h>

class CArrayDataAccess {
public:
    CArrayDataAccess() = default;
    CArrayDataAccess(const CArrayDataAccess&) = delete;
    CArrayDataAccess& operator=(const CArrayDataAccess&) = delete;
    ~CArrayDataAccess() { Release(); }

    HRESULT Access(SAFEARRAY* array, void** data)
    {
        HRESULT hr = SafeArrayAccessData(array, data);
        if (SUCCEEDED(hr))
            m_array = array;
        return hr;
    }

    // S_OK when nothing is held.
    HRESULT Release()
    {
        if (!m_array)
            return S_OK;
        SAFEARRAY* array = m_array;
        m_array = nullptr;
        return SafeArrayUnaccessData(array);
    }

    // A failure stays; a success is replaced by the release's result.
    HRESULT ReleaseAfter(HRESULT hr)
    {
        HRESULT released = Release();
        return FAILED(hr) ? hr : released;
    }

private:
    SAFEARRAY* m_array = nullptr;
};
