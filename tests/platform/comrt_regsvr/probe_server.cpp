// A self-registering library that only records which export was called, and how, in the registry
// (Software\RegsvrProbe, value "call": in HKLM for a machine-wide call, in HKCU for DllInstall's per-user one).
// REGSVR_PROBE_RESULT (hex) is the HRESULT every export returns.

#include <comrt/com.h>
#include <comrt/inproc.h>
#include <comrt/registry.h>

#include <cstdlib>
#include <string>

namespace {

HRESULT Record(HKEY hive, const std::string& call)
{
    if (LONG s = ComRtRegSetString(hive, "Software\\RegsvrProbe", "call", call); s != ERROR_SUCCESS)
        return HRESULT_FROM_WIN32(s);
    const char* result = std::getenv("REGSVR_PROBE_RESULT");
    return result != nullptr ? static_cast<HRESULT>(std::strtoul(result, nullptr, 16)) : S_OK;
}

} // namespace

extern "C" HRESULT DllRegisterServer()
{
    return Record(HKEY_LOCAL_MACHINE, "DllRegisterServer");
}

extern "C" HRESULT DllUnregisterServer()
{
    return Record(HKEY_LOCAL_MACHINE, "DllUnregisterServer");
}

extern "C" HRESULT DllInstall(BOOL install, LPCWSTR commandLine)
{
    return Record(HKEY_CURRENT_USER, "DllInstall " + std::to_string(install) + " " +
                  (commandLine != nullptr ? NarrowFromOleStr(commandLine) : std::string("(null)")));
}
