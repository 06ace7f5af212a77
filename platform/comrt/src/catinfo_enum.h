// The GUID enumerator handed out by the component categories manager.
#pragma once

#include <comrt/catinfo.h>

#include <vector>

// A new enumerator over `guids` (count 1 on success).
HRESULT ComRtCreateGuidEnumerator(std::vector<GUID> guids, IEnumGUID** out);
