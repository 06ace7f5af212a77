#pragma once
// A getter of another class interface of the same object: answered in every state, with one reference added.

#include "com/driver/Dorvex.h"

#define DORVEX_SUB_INTERFACE_GETTER(I, Name, Type) \
    HRESULT Dorvex::I##_get_##Name(Type** val)     \
    {                                              \
        return QuerySelf(val);                     \
    }
