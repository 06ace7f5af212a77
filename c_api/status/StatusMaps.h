#pragma once
// The two process-wide maps of the IVI-C layer: the driver's HRESULTs to IVI-C statuses, and IVI-C statuses
// to their texts. Both are built once, on first use, and only read afterwards.

#include <comrt/com.h>
#include <ivicshared/visatype.h>

#include <string_view>

// The status of one of the driver's fifty message HRESULTs (S_OK included); false for any other HRESULT.
bool FindHResultStatus(HRESULT hr, ViStatus& status);

// The mapping rule alone: S_OK gives 0, a mapped HRESULT its status, every other one (S_FALSE and
// E_NOTIMPL included) DORVEX_ERROR_UNMAPPED_HRESULT.
ViStatus MapHResult(HRESULT hr);

// The C layer's text of a status, without prefix; empty for a status that has none.
std::string_view GetStatusMessage(ViStatus status);
