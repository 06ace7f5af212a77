#pragma once
// Reading the parts of the IVI Configuration Store that the driver keeps:
// configurable initial settings, virtual names with their ranges, and
// qualified names. Each returns S_OK or the HRESULT of the first failing store
// call; what was read before a failure stays in the maps.

#include <comlib/comlib.h>
#include <comrt/com.h>
#include <iviconfig/interfaces.h>

#include <string>
#include <unordered_map>

using CConfigNameMap = std::unordered_map<std::string, std::string>;
using CConfigSettingMap = std::unordered_map<std::string, CComVariant>;

// The most names one driver session's virtual names may map to; a store entry
// asking for more is refused rather than filling memory.
inline constexpr long long kMaxVirtualNameCount = 65536;

// The structure "Configurable Initial Settings" among the components, or null
// when it is absent, is no structure, or a store call fails.
CComPtr<IIviStructure> FindConfigurableInitialSettings(IIviDataComponentCollection* components);

// Settings of the four value types by trimmed, lower-cased name (VT_BSTR, VT_I4,
// VT_R8, VT_BOOL); other types are skipped. A component that lacks the
// interface of its Type gives E_POINTER.
HRESULT ReadInitialSettings(IIviStructure* settings, CConfigSettingMap& values);

// Fills both maps (keys lower-cased); a range adds one name per index, the
// index appended to the virtual name and, shifted by the starting physical
// index, to the physical one. A range that would map more than
// kMaxVirtualNameCount names, or whose physical index leaves the 32-bit range,
// gives E_INVALIDARG with the virtual name and the reason in `refusal`.
struct CVirtualNameRefusal {
    std::string name;
    std::string reason; // empty: nothing was refused
};
HRESULT ReadVirtualNames(IIviDriverSession* session, CConfigNameMap& virtualToPhysical,
                         CConfigNameMap& physicalToVirtual, CVirtualNameRefusal& refusal);

// Adds the module's qualified names (exact case) to the map.
HRESULT ReadQualifiedNames(IIviSoftwareModule* module, CConfigNameMap& qualifiedNames);
