#pragma once
// A getter of another interface of the same object: answered in every state of the driver, with one reference
// added (counted by the outer object when aggregated).

#include "com/driver/Dorvex.h"

#define DORVEX_SUB_INTERFACE_GETTER(I, Name, Type) \
    HRESULT Dorvex::I##_get_##Name(Type** val)     \
    {                                              \
        return QuerySelf(val);                     \
    }
