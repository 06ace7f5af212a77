#pragma once
// Sending the command that the member's own wrapper formatted and pushed.

#include "core/driver/Driver.h"

namespace dorvex_measure {

// Nothing goes out while simulating; otherwise the head of the command list is sent and the instrument status
// polled when that is enabled.
inline HRESULT SendPendingCommandUnlessSimulating(CDriver& driver)
{
    return driver.GetSimulate() ? S_OK : driver.SendCommand();
}

} // namespace dorvex_measure
