#pragma once
// The coclass's type information, from the driver's registered type library (kept apart from the class so that
// the library's identity header stays out of the class's own).

#include <comrt/com.h>
#include <comrt/typeinfo.h>

HRESULT LoadDorvexClassInfo(ITypeInfo** ppTI);
