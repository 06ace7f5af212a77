#pragma once
// The meter's error query: it answers with the number of its oldest queued error, 0 when none is left.

namespace dorvex_meter {
inline constexpr const char* kErrorQuery = "EER?";
inline constexpr const char* kErrorQueryReply = "%d";
} // namespace dorvex_meter
