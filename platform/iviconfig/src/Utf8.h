// UTF-8 (as libxml2 hands it out, already validated) to UTF-16 for the store's BSTRs.
#pragma once

#include <string>
#include <string_view>

namespace iviconfig {

// Malformed sequences become U+FFFD.
std::u16string Utf16FromUtf8(std::string_view utf8);

} // namespace iviconfig
