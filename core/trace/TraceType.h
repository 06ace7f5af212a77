// The type a trace record gives a value. The interface's member table chooses it per parameter: SHORT and
// VARIANT_BOOL are one C++ type, and only the member knows whether a 16-bit value is an integer or a Boolean.
#pragma once

#include <comrt/variant.h>

enum class TraceType {
    Boolean,   // VARIANT_BOOL
    Int16,     // SHORT
    Int32,     // LONG and the 32-bit enumerations
    Int64,     // LONGLONG
    Double,    // DOUBLE
    String,    // BSTR
    Array,     // SAFEARRAY*
    Interface, // an interface pointer, written as "(interface)"
};

// The VARIANT type of a scalar record; VT_EMPTY for an array.
constexpr VARTYPE TraceVarType(TraceType type)
{
    switch (type) {
    case TraceType::Boolean:
        return VT_BOOL;
    case TraceType::Int16:
        return VT_I2;
    case TraceType::Int32:
        return VT_I4;
    case TraceType::Int64:
        return VT_I8;
    case TraceType::Double:
        return VT_R8;
    case TraceType::String:
        return VT_BSTR;
    case TraceType::Interface:
        return VT_UNKNOWN;
    case TraceType::Array:
        break;
    }
    return VT_EMPTY;
}
