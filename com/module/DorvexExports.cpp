// The library's COM exports. Each reaches the one module object; the registration exports register the library
// file this code lives in.

#include "com/module/DorvexModule.h"
#include "com/module/DorvexRegistrar.h"

#include <comrt/inproc.h>

namespace {

CDorvexRegistrar Registrar()
{
    return CDorvexRegistrar(DorvexModule(), DorvexModulePath());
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
    return Registrar().RegisterServer(false);
}

extern "C" HRESULT DllUnregisterServer()
{
    return Registrar().UnregisterServer(false);
}

extern "C" HRESULT DllInstall(BOOL bInstall, LPCWSTR pszCmdLine)
{
    return Registrar().Install(bInstall, pszCmdLine);
}
