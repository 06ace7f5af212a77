// Umbrella header of the COM runtime stand-in: every COM / OLE Automation / Win32 type and function.
#pragma once

#include <comrt/types.h>
#include <comrt/hresult.h>
#include <comrt/guid.h>
#include <comrt/unknown.h>
#include <comrt/errorinfo.h>
#include <comrt/bstr.h>
#include <comrt/safearray.h>
#include <comrt/variant.h>
#include <comrt/com_api.h>
#include <comrt/win32.h>
#include <comrt/registry.h>
#include <comrt/inproc.h>
#include <comrt/catinfo.h>
#include <comrt/git.h>
#include <comrt/dispatch.h>
#include <comrt/typeinfo.h>
#include <comrt/module.h>
