// The library's COM exports. Each reaches the one module object; the registration exports register the library
// file this code lives in, by its SONAME link.

#include "com/module/DorvexModule.h"
#include "com/module/DorvexRegistrar.h"

#include <comrt/inproc.h>
#include <comrt/registry.h>

namespace {

CDorvexRegistrar Registrar()
{
    return CDorvexRegistrar(DorvexModule(), DorvexRegistrationPath());
}

// A registration or unregistration is one change of the registry: a client creating the class meanwhile finds the
// old entries or the new ones, never none, and a second installer waits for the first.
template <class Step>
HRESULT AsOneRegistryChange(Step step)
{
    ComRtRegBeginChange();
    const HRESULT hr = step();
    const LONG written = ComRtRegEndChange();
    return FAILED(hr) || written == ERROR_SUCCESS ? hr : HRESULT_FROM_WIN32(written);
}

} // namespace

extern "C" HRESULT DllCanUnloadNow()
{
    return DorvexModule().GetLockCount() == 0 ? S_OK : S_FALSE;
}

extern "C" HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv)
{
    return DorvexModule().GetClassObject(rclsid, riid, ppv);
}

extern "C" HRESULT DllRegisterServer()
{
    return AsOneRegistryChange([] { return Registrar().RegisterServer(false); });
}

extern "C" HRESULT DllUnregisterServer()
{
    return AsOneRegistryChange([] { return Registrar().UnregisterServer(false); });
}

extern "C" HRESULT DllInstall(BOOL bInstall, LPCWSTR pszCmdLine)
{
    return AsOneRegistryChange([&] { return Registrar().Install(bInstall, pszCmdLine); });
}
