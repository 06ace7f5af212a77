// Per-thread apartment state for CoInitialize(Ex)/CoUninitialize.
#include <comrt/com_api.h>

namespace {

struct Apartment {
    // Successful initialisations not yet undone; model has meaning only while this is above zero.
    unsigned count = 0;
    DWORD model = COINIT_MULTITHREADED;
};
thread_local Apartment t_apartment;

DWORD ModelOf(DWORD coInit)
{
    return (coInit & COINIT_APARTMENTTHREADED) ? COINIT_APARTMENTTHREADED : COINIT_MULTITHREADED;
}

} // namespace

HRESULT CoInitializeEx(LPVOID pvReserved, DWORD dwCoInit)
{
    if (pvReserved)
        return E_INVALIDARG;
    const DWORD model = ModelOf(dwCoInit);
    Apartment& a = t_apartment;
    if (a.count == 0) {
        a.model = model;
        a.count = 1;
        return S_OK;
    }
    // A refused call leaves the count alone, so it must not be paired with CoUninitialize.
    if (a.model != model)
        return RPC_E_CHANGED_MODE;
    ++a.count;
    return S_FALSE;
}

HRESULT CoInitialize(LPVOID pvReserved)
{
    return CoInitializeEx(pvReserved, COINIT_APARTMENTTHREADED);
}

void CoUninitialize()
{
    // Without the guard an extra call would wrap the unsigned count to its maximum, and the next
    // CoInitializeEx would not see a fresh thread.
    if (t_apartment.count > 0)
        --t_apartment.count;
}
