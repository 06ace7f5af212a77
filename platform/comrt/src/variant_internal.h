// Helpers shared by the VARIANT sources.
#pragma once

#include <comrt/variant.h>

namespace comrt_variant {

// True for a type code a VARIANT may carry (base type plus VT_BYREF / VT_ARRAY).
bool IsValidVariantType(VARTYPE vt);

// A non-owning plain view of the value a by-reference variant points at (one level, and through
// VT_VARIANT | VT_BYREF to the variant it names). A non-by-reference source is returned as it is.
HRESULT Dereference(const VARIANT* src, VARIANT& view);

} // namespace comrt_variant
