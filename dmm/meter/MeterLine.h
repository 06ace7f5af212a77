#pragma once
// How the meter talks on its line: the end of its replies, how long the driver waits for one by default, the marker
// that proves the session in step, and the reset it waits for.

namespace dorvex_meter {
// Every reply ends with CR LF; the driver reads up to the LF and hides both.
inline constexpr const char* kReadTerminator = "\r\n";
// The session's I/O time-out until the user sets another.
inline constexpr long kDefaultTimeoutMs = 5000;
// A query the meter answers in order once all before it is done, and its reply.
inline constexpr const char* kMarkerQuery = "*OPC?";
inline constexpr const char* kMarkerReply = "1";
// The reset, and the query behind it that answers once the reset is done.
inline constexpr const char* kResetCommand = "*RST;*OPC?";
} // namespace dorvex_meter
