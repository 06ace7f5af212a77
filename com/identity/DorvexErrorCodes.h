#pragma once
// The driver's own HRESULTs (DorvexErrorCodesEnum) and the IviDmm class codes
// that the message table carries.

#include <comrt/hresult.h>

#include <cstdint>

enum DorvexErrorCodesEnum : int32_t {
    E_DORVEX_IO_GENERAL = static_cast<int32_t>(0x80044214u),
    E_DORVEX_IO_TIMEOUT = static_cast<int32_t>(0x80044215u),
    E_DORVEX_MODEL_NOT_SUPPORTED = static_cast<int32_t>(0x80044216u),
    S_DORVEX_NO_SECONDARY_FUNCTION_SELECTED = 0x00044001,
    S_DORVEX_DB_MODE_REQUIRES_VOLTS_AC_AS_PRIMARY_MEASUREMENT = 0x00044002,
    S_DORVEX_DB_MODE_REQUIRES_VOLTS_AC_OR_VOLTS_DC_AS_PRIMARY_MEASUREMENT = 0x00044003,
};

// IviDmm class codes of MSG_TRIGGER_NOT_SOFTWARE, MSG_MAX_TIME_EXCEEDED and MSG_OVER_RANGE.
inline constexpr HRESULT kIviDmmTriggerNotSoftware = COMRT_HR(0x80041001);
inline constexpr HRESULT kIviDmmMaxTimeExceeded = COMRT_HR(0x80042003);
inline constexpr HRESULT kIviDmmOverRange = COMRT_HR(0x00042001);
