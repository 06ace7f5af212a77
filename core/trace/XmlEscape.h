// Escaping of narrow text (ISO-8859-1) for a double-quoted XML 1.0 attribute value.
#pragma once

#include <string>
#include <string_view>

// Appends `value` so that a parser reads back the same characters:
// - & < > " become entity references;
// - tab, line feed and carriage return become character references (a parser would turn them into blanks);
// - bytes 0x7F and above become character references of the same code point (ISO-8859-1 is Unicode's first 256);
// - the other control characters, which XML 1.0 cannot carry at all, become references to their visible
//   symbols of the Control Pictures block (U+2400 + byte), so the file stays well-formed.
void AppendXmlAttributeValue(std::string& out, std::string_view value);
