// Identity of the driver's type library "DorvexLib" and of the types it declares beside the interfaces.
// The LIBID is also the module's LIBID and the TypeLib value of the coclass's registry entry.
#pragma once

#include <comrt/guid.h>
#include <comrt/types.h>

// The coclass's CLSID and ProgIDs are the driver object's; the type library lists the same class.
#include "com/identity/DorvexIds.h"

inline constexpr GUID LIBID_DorvexLib = MakeGuid("{28461A64-9E02-436D-8CB8-D1264AF2B439}");
inline constexpr WORD kDorvexLibMajorVersion = 1;
inline constexpr WORD kDorvexLibMinorVersion = 1;
inline constexpr const char* kDorvexLibName = "DorvexLib";
inline constexpr const char* kDorvexLibHelpString = "IVI Dorvex 1.1 Type Library";
inline constexpr const char* kDorvexHelpFile = "Dorvex.chm";

// The enumerations' own identifiers, as the type library records them.
inline constexpr GUID GUID_DorvexIviDmmFunctionEnum = MakeGuid("{C34CB3A9-9DB3-4E6E-817F-C9E09B59E70A}");
inline constexpr GUID GUID_DorvexRangeEnum = MakeGuid("{88D80205-B576-4F0A-B043-C7ADF63EE32F}");
inline constexpr GUID GUID_DorvexReadingRateEnum = MakeGuid("{41AC1EB9-AAE2-45E1-BFD3-02F1ED55EDE5}");
inline constexpr GUID GUID_DorvexSecondaryFunctionEnum = MakeGuid("{289B31FD-355F-444E-8869-3F848946BA0D}");
inline constexpr GUID GUID_DorvexSecondaryRangeEnum = MakeGuid("{E2D71C68-F5BA-4EDB-97AB-D8A773FDA6A8}");
inline constexpr GUID GUID_DorvexRTDSensorTypeEnum = MakeGuid("{F88AE21A-A166-434D-B66D-DABABD1271DD}");
inline constexpr GUID GUID_DorvexTemperatureUnitsEnum = MakeGuid("{93332640-7E40-4D69-9939-1F5889F32464}");
inline constexpr GUID GUID_DorvexErrorCodesEnum = MakeGuid("{9B607B72-22B9-498D-A0D6-70AD78B3D9A6}");
