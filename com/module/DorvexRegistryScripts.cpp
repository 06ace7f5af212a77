#include "com/module/DorvexRegistryScripts.h"

#include "com/identity/DorvexIds.h"
#include "com/interfaces/DorvexLibrary.h"

namespace {

// clang-format off
constexpr RegistryScriptRow kAppIdScript[] = {
    {.key = "AppID", .removal = KeyRemoval::NoRemove},
    {.key = "AppID\\%APPID%", .defaultValue = DORVEX_LIB_NAME},
    {.key = "AppID\\%MODULE_FILE%", .valueName = "AppID", .value = "%APPID%"},
};

constexpr RegistryScriptRow kCoclassScript[] = {
    {.key = DORVEX_PROG_ID, .defaultValue = DORVEX_CLASS_DESCRIPTION},
    {.key = DORVEX_PROG_ID "\\CLSID", .defaultValue = "%CLSID%"},
    {.key = DORVEX_VERSION_INDEPENDENT_PROG_ID, .defaultValue = DORVEX_CLASS_DESCRIPTION},
    {.key = DORVEX_VERSION_INDEPENDENT_PROG_ID "\\CLSID", .defaultValue = "%CLSID%"},
    {.key = DORVEX_VERSION_INDEPENDENT_PROG_ID "\\CurVer", .defaultValue = DORVEX_PROG_ID},
    {.key = "CLSID", .removal = KeyRemoval::NoRemove},
    {.key = "CLSID\\%CLSID%", .defaultValue = DORVEX_CLASS_DESCRIPTION, .valueName = "AppID", .value = "%APPID%",
     .removal = KeyRemoval::ForceRemove},
    {.key = "CLSID\\%CLSID%\\ProgID", .defaultValue = DORVEX_PROG_ID},
    {.key = "CLSID\\%CLSID%\\VersionIndependentProgID", .defaultValue = DORVEX_VERSION_INDEPENDENT_PROG_ID},
    {.key = "CLSID\\%CLSID%\\InprocServer32", .defaultValue = "%MODULE%", .valueName = "ThreadingModel",
     .value = "Both"},
    {.key = "CLSID\\%CLSID%\\TypeLib", .defaultValue = "%LIBID%"},
};
// clang-format on

} // namespace

std::span<const RegistryScriptRow> DorvexAppIdScript()
{
    return kAppIdScript;
}

std::span<const RegistryScriptRow> DorvexCoclassScript()
{
    return kCoclassScript;
}
