// A self-registering library that only records which export was called, and how, in the registry
// (HKCU\Software\RegsvrProbe, value "call"). REGSVR_PROBE_RESULT (hex) is the HRESULT every export returns.

#include <comrt/com.h>
#include <comrt/inproc.h>
#include <comrt/registry.h>

#include <cstdlib>
#include <string>

namespace {

HRESULT Record(const std::string& call)
{
    if (ComRtRegSetString(HKEY_CURRENT_USER, "Software\\RegsvrProbe", "call", call) != ERROR_SUCCESS)
        return E_FAIL;
    const char* result = std::getenv("REGSVR_PROBE_RESULT");
    return result != nullptr ? static_cast<HRESULT>(std::strtoul(result, nullptr, 16)) : S_OK;
}

} // namespace

extern "C" HRESULT DllRegisterServer()
{
    return Record("DllRegisterServer");
}

extern "C" HRESULT DllUnregisterServer()
{
    return Record("DllUnregisterServer");
}

extern "C" HRESULT DllInstall(BOOL install, LPCWSTR commandLine)
{
    return Record("DllInstall " + std::to_string(install) + " " +
                  (commandLine != nullptr ? NarrowFromOleStr(commandLine) : std::string("(null)")));
}
