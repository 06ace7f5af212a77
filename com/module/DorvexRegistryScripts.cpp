#include "com/module/DorvexRegistryScripts.h"

namespace {

// clang-format off
constexpr RegistryScriptRow kAppIdScript[] = {
    {.key = "AppID", .removal = KeyRemoval::NoRemove},
    {.key = "AppID\\%APPID%", .defaultValue = "DorvexLib"},
    {.key = "AppID\\%MODULE_FILE%", .valueName = "AppID", .value = "%APPID%"},
};

constexpr RegistryScriptRow kCoclassScript[] = {
    {.key = "Dorvex.Dorvex.1", .defaultValue = "Dorvex Class"},
    {.key = "Dorvex.Dorvex.1\\CLSID", .defaultValue = "%CLSID%"},
    {.key = "Dorvex.Dorvex", .defaultValue = "Dorvex Class"},
    {.key = "Dorvex.Dorvex\\CLSID", .defaultValue = "%CLSID%"},
    {.key = "Dorvex.Dorvex\\CurVer", .defaultValue = "Dorvex.Dorvex.1"},
    {.key = "CLSID", .removal = KeyRemoval::NoRemove},
    {.key = "CLSID\\%CLSID%", .defaultValue = "Dorvex Class", .valueName = "AppID", .value = "%APPID%",
     .removal = KeyRemoval::ForceRemove},
    {.key = "CLSID\\%CLSID%\\ProgID", .defaultValue = "Dorvex.Dorvex.1"},
    {.key = "CLSID\\%CLSID%\\VersionIndependentProgID", .defaultValue = "Dorvex.Dorvex"},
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
