#include "core/trace/TraceValue.h"

#include <comrt/bstr.h>

#include <charconv>
#include <cstring>

namespace {

std::string RealText(double value)
{
    char buffer[40];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    return std::string(buffer, result.ptr);
}

template <class T>
T Read(const void* p)
{
    T value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

} // namespace

std::string GetTraceTypeName(VARTYPE vt, bool isArray)
{
    const char* name = nullptr;
    switch (vt & ~VT_BYREF) {
    case VT_I2:
        name = "Int16";
        break;
    case VT_I4:
    case VT_INT:
        name = "Int32";
        break;
    case VT_R4:
        name = "Single";
        break;
    case VT_R8:
        name = "Double";
        break;
    case VT_BSTR:
        name = "String";
        break;
    case VT_DISPATCH:
        name = "IDispatch";
        break;
    case VT_BOOL:
        name = "Boolean";
        break;
    case VT_VARIANT:
        name = "VARIANT";
        break;
    case VT_UNKNOWN:
        name = "IUnknown";
        break;
    case VT_I1:
        name = "Char";
        break;
    case VT_UI1:
        name = "Byte";
        break;
    case VT_UI2:
        name = "UInt16";
        break;
    case VT_UI4:
        name = "UInt32";
        break;
    case VT_I8:
        name = "Int64";
        break;
    case VT_UI8:
        name = "UInt64";
        break;
    default:
        return "(unknown)";
    }
    std::string text = name;
    if (isArray)
        text += "[]";
    return text;
}

std::string GetTraceValueText(const VARIANT& value)
{
    const VARTYPE base = value.vt & ~VT_BYREF;
    const void* p = &value.llVal; // every member of the value union starts here
    if (value.vt & VT_BYREF) {
        p = value.byref;
        if (p == nullptr)
            return "(null)";
    }
    switch (base) {
    case VT_EMPTY:
        return "(empty)";
    case VT_NULL:
        return "(null)";
    case VT_I2:
        return GetTraceDecimalText(Read<SHORT>(p));
    case VT_I4:
    case VT_INT:
        return GetTraceDecimalText(Read<LONG>(p));
    case VT_UI4:
        return GetTraceDecimalText(Read<ULONG>(p));
    case VT_R4:
        return RealText(Read<FLOAT>(p));
    case VT_R8:
        return RealText(Read<DOUBLE>(p));
    case VT_BSTR:
        return NarrowFromBstr(Read<BSTR>(p));
    case VT_DISPATCH:
    case VT_UNKNOWN:
        return "(interface)";
    case VT_BOOL:
        return Read<VARIANT_BOOL>(p) != 0 ? "true" : "false";
    case VT_VARIANT:
        return "(variant)";
    case VT_I1:
        return GetTraceDecimalText(Read<signed char>(p));
    case VT_UI1:
        return GetTraceDecimalText(Read<BYTE>(p));
    case VT_UI2:
        return GetTraceDecimalText(Read<USHORT>(p));
    case VT_I8:
        return GetTraceDecimalText(Read<LONGLONG>(p));
    case VT_UI8:
        return GetTraceDecimalText(Read<ULONGLONG>(p));
    default:
        return "(unknown)";
    }
}
