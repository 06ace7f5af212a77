// How traced values and their types are written: the "Value" and "DataType" attribute texts.
#pragma once

#include <comrt/variant.h>

#include <string>

// The trace's name of a type ("Double", "String", ...); "[]" is appended for arrays. A by-reference type has the
// name of its base type; unknown types are "(unknown)", never with "[]".
std::string GetTraceTypeName(VARTYPE vt, bool isArray);

// The "Value" text of a VARIANT, read through the pointer of a by-reference VARIANT.
std::string GetTraceValueText(const VARIANT& value);
