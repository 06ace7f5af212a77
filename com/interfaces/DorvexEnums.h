// The driver's enumerations, as its type library declares them. All are 32-bit with a fixed underlying type, so
// every 32-bit number a client passes is a value of the type; the driver's checks decide what is valid.
//
// Members stand in declaration order, which is also the type library's order; it is not always numeric order.
#pragma once

#include <comrt/guid.h>
#include <comrt/types.h>

// The HRESULTs of the driver's own errors and warnings live with the error reporter that returns them.
#include "com/identity/DorvexErrorCodes.h"
#include "com/interfaces/DorvexEnumLists.h"

// clang-format off
#define DORVEX_DECLARE_ENUMERATOR(member, value) member = value,
#define DORVEX_DECLARE_ENUMERATION(E) enum E : LONG { DORVEX_ENUM_##E(DORVEX_DECLARE_ENUMERATOR) };
DORVEX_ENUMERATIONS(DORVEX_DECLARE_ENUMERATION)
#undef DORVEX_DECLARE_ENUMERATION
#undef DORVEX_DECLARE_ENUMERATOR
// clang-format on

// The enumerations' own identifiers, as the type library records them.
inline constexpr GUID GUID_DorvexIviDmmFunctionEnum = MakeGuid("{C34CB3A9-9DB3-4E6E-817F-C9E09B59E70A}");
inline constexpr GUID GUID_DorvexRangeEnum = MakeGuid("{88D80205-B576-4F0A-B043-C7ADF63EE32F}");
inline constexpr GUID GUID_DorvexReadingRateEnum = MakeGuid("{41AC1EB9-AAE2-45E1-BFD3-02F1ED55EDE5}");
inline constexpr GUID GUID_DorvexSecondaryFunctionEnum = MakeGuid("{289B31FD-355F-444E-8869-3F848946BA0D}");
inline constexpr GUID GUID_DorvexSecondaryRangeEnum = MakeGuid("{E2D71C68-F5BA-4EDB-97AB-D8A773FDA6A8}");
inline constexpr GUID GUID_DorvexRTDSensorTypeEnum = MakeGuid("{F88AE21A-A166-434D-B66D-DABABD1271DD}");
inline constexpr GUID GUID_DorvexTemperatureUnitsEnum = MakeGuid("{93332640-7E40-4D69-9939-1F5889F32464}");
inline constexpr GUID GUID_DorvexErrorCodesEnum = MakeGuid("{9B607B72-22B9-498D-A0D6-70AD78B3D9A6}");
