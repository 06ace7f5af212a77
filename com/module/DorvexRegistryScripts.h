#pragma once
// The library's two registry scripts: the AppID script (resource 101) and the coclass script (resource 102).
// Replacements: APPID (every script), MODULE_FILE (the library's file name) in the AppID script; MODULE (the
// library's full path), CLSID and LIBID in the coclass script.

#include "com/module/RegistryScript.h"

#include <span>

std::span<const RegistryScriptRow> DorvexAppIdScript();
std::span<const RegistryScriptRow> DorvexCoclassScript();
