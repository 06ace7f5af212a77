#pragma once
// The class features the instrument lacks: a method refused with MSG_METHOD_NOT_SUPPORTED and its text, a property
// refused with MSG_PROPERTY_NOT_SUPPORTED naming the property and explaining why on a line of its own.

#include "com/driver/Dorvex.h"

HRESULT RefuseClassMethod(Dorvex& driver, const char* method);
HRESULT RefuseClassProperty(Dorvex& driver, const char* property, const char* explanation);

// The get and the put of a property refused outside simulation (the wrapper serves it while simulating), each with
// its own explanation or with one for both.
#define DORVEX_REFUSED_CLASS_PROPERTY_TEXTS(I, Name, Type, getExplanation, putExplanation) \
    HRESULT Dorvex::I##_get_##Name(Type*)                                                  \
    {                                                                                      \
        return RefuseClassProperty(*this, #Name, getExplanation);                          \
    }                                                                                      \
    HRESULT Dorvex::I##_put_##Name(Type)                                                   \
    {                                                                                      \
        return RefuseClassProperty(*this, #Name, putExplanation);                          \
    }

#define DORVEX_REFUSED_CLASS_PROPERTY(I, Name, Type, explanation) \
    DORVEX_REFUSED_CLASS_PROPERTY_TEXTS(I, Name, Type, explanation, explanation)

// The get and the put of a property the driver leaves unimplemented outside simulation.
#define DORVEX_UNIMPLEMENTED_CLASS_PROPERTY(I, Name, Type) \
    HRESULT Dorvex::I##_get_##Name(Type* val)              \
    {                                                      \
        return ReturnNotImplemented(val);                  \
    }                                                      \
    HRESULT Dorvex::I##_put_##Name(Type val)               \
    {                                                      \
        return ReturnNotImplemented(val);                  \
    }
