// The driver's type library, exported for LoadTypeLib on the library's path (the path its registration records).

#include "com/interfaces/DorvexTypeLib.h"

#include <comrt/typeinfo.h>

COMRT_EXPORT_TYPE_LIBRARY(kDorvexTypeLib)
