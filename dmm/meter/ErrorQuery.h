#pragma once
// The meter's error query: it answers with the number of its oldest queued error, 0 when none is left, and nothing
// else (a reply with more behind its number is no answer to it).

namespace dorvex_meter {
inline constexpr const char* kErrorQuery = "EER?";
} // namespace dorvex_meter
