// Lookups across the type libraries loaded in this process.
#pragma once

#include <comrt/typeinfo.h>

// The description of a type of any loaded library, by GUID.
HRESULT ComRtFindLoadedTypeInfo(REFGUID guid, ITypeInfo** pp);
