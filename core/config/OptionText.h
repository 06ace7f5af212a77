#pragma once
// Text rules shared by the option string, DriverSetup and the configuration
// store: white space, case, Booleans and integers as the options spell them.

#include <comrt/ascii.h> // EqualsIgnoringAsciiCase
#include <comrt/types.h>

#include <optional>
#include <string>
#include <string_view>

// Space, tab, line feed, vertical tab, form feed, carriage return.
bool IsOptionSpace(char c);
std::string TrimOptionText(std::string_view text);
// ASCII lower case; other bytes unchanged.
std::string LowerOptionText(std::string_view text);

// "true", "VI_TRUE", "1" -> true; "false", "VI_FALSE", "0" -> false (case ignored); nothing else.
std::optional<bool> ParseOptionBoolean(std::string_view text);

// A decimal integer as strtol(base 10) reads it on a 32-bit long: leading white space and a sign, digits up to the
// first other character, 0 without digits, clamped to the 32-bit range.
LONG ParseOptionInteger(std::string_view text);

// An option string cut at its DriverSetup marker ("DRIVERSETUP=", or "DRIVERSETUP", blanks and "=", in any case).
struct OptionStringParts {
    std::string_view options;                    // before the marker, or the whole string
    std::optional<std::string_view> driverSetup; // after the marker to the end, when there is a marker
};
OptionStringParts SplitDriverSetup(std::string_view optionString);
