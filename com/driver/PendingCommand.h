#pragma once
// The body of the command members that only send what their wrapper formatted.

#include "core/driver/Node.h"

// Sends the command at the head of the command list (with the status poll when that is on); while the driver
// simulates, nothing is sent and the member succeeds.
inline HRESULT SendPendingCommand(CNode& node)
{
    return node.GetSimulate() ? S_OK : node.SendCommand();
}
