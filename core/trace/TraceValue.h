// How traced values and their types are written: the "Value" and "DataType" attribute texts.
#pragma once

#include <comrt/variant.h>

#include <charconv>
#include <string>
#include <type_traits>

// An integer as decimal text, whatever the process locale is.
template <class T>
std::string GetTraceDecimalText(T value)
{
    static_assert(std::is_integral_v<T> && !std::is_same_v<T, bool>);
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// The trace's name of a type ("Double", "String", ...); "[]" is appended for arrays. A by-reference type has the
// name of its base type; unknown types are "(unknown)", never with "[]".
std::string GetTraceTypeName(VARTYPE vt, bool isArray);

// The "Value" text of a VARIANT, read through the pointer of a by-reference VARIANT.
std::string GetTraceValueText(const VARIANT& value);
