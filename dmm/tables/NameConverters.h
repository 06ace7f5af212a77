#pragma once

// Enumeration values to their type-library member names, for the value texts of error reports. Each is a
// process-wide converter built on first use; never null, never freed by callers.

#include "core/cache/IEnumNameConverter.h"

const IEnumNameConverter* GetFunctionNameConverter();          // DorvexIviDmmFunctionEnum
const IEnumNameConverter* GetSecondaryFunctionNameConverter(); // DorvexSecondaryFunctionEnum
const IEnumNameConverter* GetSecondaryRangeNameConverter();    // DorvexSecondaryRangeEnum
const IEnumNameConverter* GetIviDmmFunctionNameConverter();    // IviDmmFunctionEnum of the IviDmm class
