#include "c_api/bridge/ComApartment.h"

namespace {

// True once the bridge joined this thread to the multithreaded apartment.
thread_local bool t_joined = false;

} // namespace

HRESULT EnsureComInitialized() noexcept
{
    if (t_joined)
        return S_OK;
    const HRESULT hr = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    if (hr == RPC_E_CHANGED_MODE)
        return S_OK; // a single-threaded apartment stays one; the join is tried again next time
    if (hr == S_FALSE) {
        CoUninitialize(); // already in the multithreaded apartment by someone else's call: balance ours
        return S_OK;
    }
    if (FAILED(hr))
        return hr;
    t_joined = true;
    return S_OK;
}
