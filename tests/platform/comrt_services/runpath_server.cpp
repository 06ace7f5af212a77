// An in-process server that offers no class: its class object answer comes from the library it loads through its
// run path, so a test sees whether the chain loaded.
#include <comrt/inproc.h>

#include <cstdint>

extern "C" std::int32_t RunPathDepAnswer();

HRESULT DllGetClassObject(REFCLSID, REFIID, LPVOID* ppv)
{
    if (ppv)
        *ppv = nullptr;
    return RunPathDepAnswer();
}

HRESULT DllRegisterServer()
{
    return S_OK;
}

HRESULT DllUnregisterServer()
{
    return S_OK;
}
